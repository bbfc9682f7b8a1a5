// The line abnormality simulation and trigger interfaces as the root class
// takes them: derive from SimulationRootMembers and list
// SimulationInterfaces in the root's Interfaces.
#pragma once

#include "core/member_mixin.h"
#include "sequence/simulation_interfaces.h"
#include "sequence/simulation_slots.h"

VATOLBO_MEMBER_MIXIN(SimulationMembers, IVarndelTolboSimulation);
VATOLBO_MEMBER_MIXIN(TriggerMembers, IVarndelTolboTrigger);

template <class Node>
class SimulationRootMembers : public SimulationMembers<Node>, public TriggerMembers<Node> {
 public:
  HRESULT IVarndelTolboSimulation_QueryExecutionState(VarndelTolboSimulationStateEnum* State,
                                                      LONG* Loop) override {
    return QuerySimulationExecutionState(static_cast<Node&>(*this), State, Loop);
  }
};

using SimulationInterfaces = InterfaceList<IVarndelTolboSimulation, IVarndelTolboTrigger>;
