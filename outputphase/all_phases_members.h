// The all-phase interfaces of the driver root class: the all-phase settings
// with the phase collection, impedance, phase control and soft start.
#pragma once

#include "core/member_mixin.h"
#include "model/repcap_collection.h"
#include "outputphase/interfaces.h"
#include "platform/bstr.h"

VATOLBO_MEMBER_MIXIN(OutputPhasesImpedanceMembers, IVarndelTolboOutputPhasesImpedance);
VATOLBO_MEMBER_MIXIN(OutputPhasesPhaseControlMembers, IVarndelTolboOutputPhasesPhaseControl);
VATOLBO_MEMBER_MIXIN(OutputPhasesSoftStartMembers, IVarndelTolboOutputPhasesSoftStart);
VATOLBO_MEMBER_MIXIN(OutputPhasesSettingsMembers, IVarndelTolboOutputPhases);

// The all-phase settings of root class Node with its collection slots over
// the root's output-phase items of class Phase.
template <class Node, class Phase>
class OutputPhasesMembers : public OutputPhasesSettingsMembers<Node> {
 public:
  HRESULT IVarndelTolboOutputPhases_get_Count(LONG* val) override { return GetRepCapCount<Phase>(Root(), val); }

  // The look-up owns and frees the name it is given, so it gets a copy; a
  // null name is the empty name.
  HRESULT IVarndelTolboOutputPhases_get_Item(BSTR Name, IVarndelTolboOutputPhase** val) override {
    BSTR copy = nullptr;
    if (Name != nullptr) {
      copy = SysAllocStringByteLen(reinterpret_cast<const char*>(Name), SysStringByteLen(Name));
      if (copy == nullptr) return E_OUTOFMEMORY;
    }
    return GetRepCapItem<Phase, IVarndelTolboOutputPhase>(Root(), copy, val);
  }

  HRESULT IVarndelTolboOutputPhases_get_Name(LONG Index, BSTR* val) override {
    return GetRepCapName<Phase>(Root(), Index, val);
  }

 private:
  CNode& Root() { return static_cast<Node&>(*this); }
};
