/*
 * Derives a phase's voltage limits from the range setting, or from constants alone while
 * simulating.
 */
#include "acpwr/voltage_range.h"

#include "core/member_template.h"
#include "session/io_session.h"

namespace {
// 157.5 is exact in binary, so a reply of 157.5 or 157.50 parses to this same double and the
// equality test holds.
constexpr double kLowRangeMax = 157.5;
constexpr double kHighRangeMax = 315.0;
}  // namespace

HRESULT ReadVoltageRangeCapabilities(CNode& node, IIoSession* session, double* minVoltage, double* maxVoltage) {
  // Tested before the session, so a simulating node needs none.
  if (node.GetSimulate()) {
    *minVoltage = 0.0;
    *maxVoltage = kHighRangeMax;
    return S_OK;
  }
  if (session == nullptr) return member_detail::ReportNotInitialized(node);
  double range = 0;
  const HRESULT hr = session->QueryfNoPoll("VOLT:RANG?", "%lf", &range);
  if (FAILED(hr)) return hr;
  *minVoltage = 0.0;
  *maxVoltage = range == kLowRangeMax ? kLowRangeMax : kHighRangeMax;
  return hr;
}
