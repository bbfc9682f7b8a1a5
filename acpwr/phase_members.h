// The class-compliant interfaces of an output-phase item class: the member
// bodies and slots of current protection, voltage protection and impedance,
// with the item class's own slots (the trip flags and the fixed
// over-voltage enable).
#pragma once

#include "acpwr/interfaces.h"
#include "acpwr/protection_trip.h"
#include "core/member_mixin.h"
#include "session/visa_com_session.h"

VATOLBO_MEMBER_MIXIN(ImpedanceMembers, IIviACPwrImpedance);
VATOLBO_MEMBER_MIXIN(CurrentProtectionMembers, IIviACPwrCurrentProtection);
VATOLBO_MEMBER_MIXIN(VoltageProtectionMembers, IIviACPwrVoltageProtection);

template <class Node>
class ClassCompliantPhaseMembers : public ImpedanceMembers<Node>,
                                   public CurrentProtectionMembers<Node>,
                                   public VoltageProtectionMembers<Node> {
 public:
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
