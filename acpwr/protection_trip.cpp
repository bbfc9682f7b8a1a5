/*
 * One register query serves both trip flags, with the enum value itself as the mask: a reply of 2
 * trips the current flag but not the voltage one.
 */
#include "acpwr/protection_trip.h"

#include "core/member_template.h"
#include "session/io_session.h"

HRESULT ReadProtectionTripped(CNode& node, IIoSession* session, ProtectionTripBit bit, VARIANT_BOOL* tripped) {
  if (session == nullptr) return member_detail::ReportNotInitialized(node);
  int16_t condition = 0;
  const HRESULT hr = session->QueryfNoPoll(":STAT:QUES:COND?", "%hd", &condition);
  if (FAILED(hr)) return hr;
  *tripped = (condition & static_cast<int16_t>(bit)) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return hr;
}
