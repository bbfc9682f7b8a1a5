// The class-compliant interfaces of the driver root class: the class root,
// the phase collection, external synchronisation and arbitrary waveforms,
// with the root's own slots (the phase look-up and the fixed frequency
// ranges).
#pragma once

#include "acpwr/frequency_range.h"
#include "acpwr/interfaces.h"
#include "acpwr/selector_copy.h"
#include "core/member_mixin.h"
#include "model/repcap_collection.h"

VATOLBO_MEMBER_MIXIN(ClassRootMembers, IIviACPwr);
VATOLBO_MEMBER_MIXIN(ClassOutputPhasesMembers, IIviACPwrOutputPhases);
VATOLBO_MEMBER_MIXIN(ExternalSyncMembers, IIviACPwrExternalSync);
VATOLBO_MEMBER_MIXIN(ArbWaveformMembers, IIviACPwrArbWaveform);

// The class-compliant root interfaces of root class Node over its
// output-phase items of class Phase.
template <class Node, class Phase>
class ClassCompliantRootMembers : public ClassRootMembers<Node>,
                                  public ClassOutputPhasesMembers<Node>,
                                  public ExternalSyncMembers<Node>,
                                  public ArbWaveformMembers<Node> {
 public:
  HRESULT IIviACPwrOutputPhases_QueryFrequencyRangeCapabilities(LONG, double* minFrequency,
                                                                double* maxFrequency) override {
    *minFrequency = kFrequencyRangeMin;
    *maxFrequency = kFrequencyRangeMax;
    return S_OK;
  }
  HRESULT IIviACPwrOutputPhases_get_NumFrequencyRanges(LONG* val) override {
    *val = kFrequencyRangeCount;
    return S_OK;
  }
  HRESULT IIviACPwrOutputPhases_get_FrequencyRange(double* val) override {
    *val = kFrequencyRangeMax;
    return S_OK;
  }
  HRESULT IIviACPwrOutputPhases_get_Item(BSTR Name, IIviACPwrOutputPhase** val) override {
    BSTR copy = nullptr;
    if (const HRESULT hr = CopySelector(Name, &copy); FAILED(hr)) return hr;
    return GetRepCapItem<Phase, IIviACPwrOutputPhase>(static_cast<Node&>(*this), copy, val);
  }
};
