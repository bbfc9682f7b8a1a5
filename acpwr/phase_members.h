// The class-compliant interfaces of an output-phase item class: the member
// bodies and slots of the output phase, current protection, voltage
// protection, impedance and DC generation, with the item class's own slots
// (the measurement fetches, the voltage ranges, the trip flags and the fixed
// over-voltage enable).
#pragma once

#include <optional>

#include "acpwr/command_of_member.h"
#include "acpwr/interfaces.h"
#include "acpwr/measurement_types.h"
#include "acpwr/protection_trip.h"
#include "acpwr/single_measurement.h"
#include "acpwr/voltage_range.h"
#include "core/member_mixin.h"
#include "session/visa_com_session.h"

VATOLBO_MEMBER_MIXIN(ClassCompliantOutputPhaseMembers, IIviACPwrOutputPhase);
VATOLBO_MEMBER_MIXIN(ImpedanceMembers, IIviACPwrImpedance);
VATOLBO_MEMBER_MIXIN(CurrentProtectionMembers, IIviACPwrCurrentProtection);
VATOLBO_MEMBER_MIXIN(VoltageProtectionMembers, IIviACPwrVoltageProtection);
VATOLBO_MEMBER_MIXIN(DCGenerationMembers, IIviACPwrDCGeneration);

template <class Node>
class ClassCompliantPhaseMembers : public ClassCompliantOutputPhaseMembers<Node>,
                                   public ImpedanceMembers<Node>,
                                   public CurrentProtectionMembers<Node>,
                                   public VoltageProtectionMembers<Node>,
                                   public DCGenerationMembers<Node> {
  using Rows = MemberRows<IIviACPwrOutputPhase>;
  using PhaseRows = MemberRows<IVarndelTolboOutputPhase>;

 public:
  // The measurement type becomes the per-phase item, fetched through the
  // per-phase slot (an override of it serves both interfaces); a type
  // without an item is refused before anything is sent.
  HRESULT IIviACPwrOutputPhase_FetchMeasurement(IviACPwrMeasurementTypeEnum type, double* measurement) override {
    const std::optional<VarndelTolboMeasItemEnum> item = MeasItemOfType(type);
    if (!item)
      return Self().ReportInvalidInt32(Rows::FetchMeasurement.memberName, Rows::FetchMeasurement.params[0].name,
                                       type);
    SafeArray values;
    const HRESULT hr = RunSlotWithCommandOf<PhaseRows::Fetch>(Self(), &Node::IVarndelTolboOutputPhase_Fetch, *item,
                                                              values.Receive());
    return FAILED(hr) ? hr : TakeSingleMeasurement(Self(), values, measurement);
  }
  HRESULT IIviACPwrOutputPhase_FetchMeasurementArray(IviACPwrMeasurementTypeArrayEnum type,
                                                     SAFEARRAY** measurement) override {
    return RunSlotWithCommandOf<PhaseRows::FetchArray>(Self(), &Node::IVarndelTolboOutputPhase_FetchArray,
                                                       HarmItemOfType(type), measurement);
  }
  HRESULT IIviACPwrOutputPhase_QueryVoltageRangeCapabilities(LONG, BSTR, double* minVoltage,
                                                             double* maxVoltage) override {
    return ReadVoltageRangeCapabilities(Self(), Self().GetVisaComSession(), minVoltage, maxVoltage);
  }
  HRESULT IIviACPwrOutputPhase_get_NumVoltageRanges(LONG* val) override {
    *val = kVoltageRangeCount;
    return S_OK;
  }

  HRESULT IIviACPwrCurrentProtection_get_Tripped(VARIANT_BOOL* val) override {
    return ReadProtectionTripped(Self(), Self().GetVisaComSession(), ProtectionTripBit::Current, val);
  }
  HRESULT IIviACPwrVoltageProtection_get_Tripped(VARIANT_BOOL* val) override {
    return ReadProtectionTripped(Self(), Self().GetVisaComSession(), ProtectionTripBit::Voltage, val);
  }
  HRESULT IIviACPwrVoltageProtection_get_OverEnabled(VARIANT_BOOL* val) override {
    *val = VARIANT_TRUE;
    return S_OK;
  }

 private:
  Node& Self() { return static_cast<Node&>(*this); }
};
