// The driver root object: one instance is one driver. QueryInterface answers
// the interfaces of `Interfaces` in that order and IUnknown with the first,
// ISupportErrorInfo: that pointer is the object's identity.
// The class root IIviACPwr and the entry interface IVarndelTolbo derive
// from IIviDriver, so the object holds several IIviDriver bases: IIviDriver
// is answered with the root's own, and a caller converts the object to
// IIviDriver through that base or by QueryInterface.
#pragma once

#include "acpwr/root_members.h"
#include "core/varndeltolbo_root.h"
#include "driver/item_classes.h"
#include "model/model_vocabulary.h"
#include "outputphase/all_phases_members.h"
#include "status/entry_interface.h"
#include "status/status_members.h"
#include "sequence/sequence_members.h"
#include "sequence/simulation_members.h"

class VarndelTolbo : public _VarndelTolboRoot<VarndelTolbo>,
                     public OutputPhasesMembers<VarndelTolbo, VarndelTolboOutputPhase>,
                     public OutputPhasesImpedanceMembers<VarndelTolbo>,
                     public OutputPhasesPhaseControlMembers<VarndelTolbo>,
                     public OutputPhasesSoftStartMembers<VarndelTolbo>,
                     public StatusAndSystemMembers<VarndelTolbo>,
                     public SequenceRootMembers<VarndelTolbo, VarndelTolboStep>,
                     public SimulationRootMembers<VarndelTolbo>,
                     public WaveformBanksRootMembers<VarndelTolbo, VarndelTolboWaveformBank>,
                     public ClassCompliantRootMembers<VarndelTolbo, VarndelTolboOutputPhase>,
                     public EntryMembers<VarndelTolbo> {
 public:
  using Interfaces = InterfaceList<ISupportErrorInfo, RootIviInherentInterfaces<VarndelTolbo>,
                                   IVarndelTolboOutputPhases,
                                   IVarndelTolboOutputPhasesImpedance, IVarndelTolboOutputPhasesPhaseControl,
                                   IVarndelTolboOutputPhasesSoftStart, IVarndelTolboProgram,
                                   IVarndelTolboSteps, SimulationInterfaces, StatusAndSystemInterfaces, IIviACPwr,
                                   IIviACPwrOutputPhases, IIviACPwrExternalSync, IIviACPwrArbWaveform,
                                   IVarndelTolboWaveformBanks, IVarndelTolbo>;

  // Output phases, steps and waveform banks, in this order.
  const CRepCapInfo* const* GetRepCapTable() override;

 protected:
  VarndelTolbo() { SetModelVocabulary(&DriverModelVocabulary()); }
};

// The root's repeated-capability declarations, ended by a null pointer.
const CRepCapInfo* const* GetDriverRepCapTable();
