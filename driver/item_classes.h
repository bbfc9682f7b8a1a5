// The final repeated-capability item classes.
#pragma once

#include "acpwr/phase_members.h"
#include "model/repcap_items.h"
#include "outputphase/output_phase_members.h"
#include "sequence/sequence_members.h"
#include "sequence/waveform_bank_members.h"

// One output phase, assembled from member templates that each take this final class as their
// argument. The implementation is split by interface group over the bases, and Interfaces lists
// what the finished object answers, so a new interface needs both a base that implements it and an
// entry there.
class VarndelTolboOutputPhase : public _OutputPhaseItem<VarndelTolboOutputPhase>,
                                public OutputPhaseMembers<VarndelTolboOutputPhase>,
                                public OutputPhaseStatusMembers<VarndelTolboOutputPhase>,
                                public OutputPhaseStatusOperationMembers<VarndelTolboOutputPhase>,
                                public OutputPhaseStatusQuestionableMembers<VarndelTolboOutputPhase>,
                                public ClassCompliantPhaseMembers<VarndelTolboOutputPhase> {
 public:
  // RegisteredClass reads this for the object map, together with kClassName, which a base
  // supplies. Registration writes it into the registry, so changing it makes the class a different
  // one to COM.
  static constexpr CLSID kClsid = MakeGuid("{8D0C22D0-12BB-41C3-A652-9CAF45FFCA50}");
  using Interfaces = InterfaceList<ISupportErrorInfo, IVarndelTolboOutputPhase, IIviACPwrOutputPhase,
                                   IIviACPwrImpedance, IIviACPwrCurrentProtection, IIviACPwrVoltageProtection,
                                   IIviACPwrDCGeneration, IVarndelTolboOutputPhaseStatus,
                                   IVarndelTolboOutputPhaseStatusOperation,
                                   IVarndelTolboOutputPhaseStatusQuestionable>;

 protected:
  // Protected, so an instance comes into being only as part of a derived class.
  VarndelTolboOutputPhase() = default;
};

// One sequence step. VarndelTolbo names this type as an argument of SequenceRootMembers, and the
// repeated-capability table lists its declaration.
class VarndelTolboStep : public _StepItem<VarndelTolboStep>, public StepItemMembers<VarndelTolboStep> {
 public:
  static constexpr CLSID kClsid = MakeGuid("{15AAB1A7-840F-4C38-9171-2C91D7DF8720}");
  using Interfaces = InterfaceList<ISupportErrorInfo, IVarndelTolboStep>;

 protected:
  VarndelTolboStep() = default;
};

// One waveform bank, built in the same way as the step: an item base for its place in the model
// and a members base for its interface.
class VarndelTolboWaveformBank : public _WaveformBankItem<VarndelTolboWaveformBank>,
                                 public WaveformBankItemMembers<VarndelTolboWaveformBank> {
 public:
  static constexpr CLSID kClsid = MakeGuid("{FCFD869D-5629-4D51-8788-9E936E798C3F}");
  using Interfaces = InterfaceList<ISupportErrorInfo, IVarndelTolboWaveformBank>;

 protected:
  VarndelTolboWaveformBank() = default;
};
