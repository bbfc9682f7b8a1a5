// The sequence interfaces as the final classes take them: the program and
// steps collection of the driver root, and the step interface of each step
// item, each with its hand-written slots.
#pragma once

#include "core/member_mixin.h"
#include "model/repcap_collection.h"
#include "sequence/interfaces.h"
#include "sequence/sequence_slots.h"

VATOLBO_MEMBER_MIXIN(ProgramMembers, IVarndelTolboProgram);
VATOLBO_MEMBER_MIXIN(StepsMembers, IVarndelTolboSteps);
VATOLBO_MEMBER_MIXIN(StepMembers, IVarndelTolboStep);

// The root's program and steps collection; Step is the step item class.
template <class Node, class Step>
class SequenceRootMembers : public ProgramMembers<Node>, public StepsMembers<Node> {
 public:
  HRESULT IVarndelTolboProgram_Clear() override { return ClearProgram(Root()); }
  HRESULT IVarndelTolboProgram_QueryExecutionState(VarndelTolboProgramStateEnum* State, double* ElapsedStepTime,
                                                   LONG* RepetitionNumber, LONG* StepNumber) override {
    return QueryProgramExecutionState(Root(), State, ElapsedStepTime, RepetitionNumber, StepNumber);
  }
  HRESULT IVarndelTolboSteps_get_Count(LONG* val) override { return GetRepCapCount<Step>(Root(), val); }
  HRESULT IVarndelTolboSteps_get_Name(LONG Index, BSTR* val) override {
    return GetRepCapName<Step>(Root(), Index, val);
  }
  HRESULT IVarndelTolboSteps_get_Item(BSTR Name, IVarndelTolboStep** val) override {
    return GetRepCapItem<Step, IVarndelTolboStep>(Root(), CopyName(Name), val);
  }

 private:
  CNode& Root() { return static_cast<Node&>(*this); }
};

// A step item's step interface.
template <class Node>
class StepItemMembers : public StepMembers<Node> {
 public:
  HRESULT IVarndelTolboStep_QueryEditJump(VARIANT_BOOL* Enable, LONGLONG* JumpStep, LONGLONG* Count) override {
    Node& step = static_cast<Node&>(*this);
    return QueryStepJump(step, step.CommandNumber(), Enable, JumpStep, Count);
  }
};
