// VISA attributes and the I/O protocol of the VISA-COM session. Values
// travel to VISA-COM as VARIANTs; reads are converted with
// VariantChangeType, which refuses a value that does not fit.
#include <string>

#include "platform/bstr.h"
#include "session/visa_code_maps.h"
#include "session/visa_com_refusals.h"
#include "session/visa_com_session.h"

namespace {

constexpr std::string_view kUnsupportedProtocol = "Unsupported VISA I/O protocol.";

// Takes the Variant by value, so a string attached to it belongs to this call and the callers have
// nothing left to free.
HRESULT SendAttribute(IVisaSession* session, int32_t id, Variant value) { return session->SetAttribute(id, value); }

// Keeps the 32 bits and changes only their reading, as VISA-COM is given a signed LONG: 0xFFFFFFFF
// travels as -1.
Variant I4(uint32_t bits) { return Variant::FromI4(static_cast<LONG>(bits)); }

// Reads attribute `id` converted to `vt`; store(converted VARIANT) takes
// the value. A failed conversion is reported naming the id and `kind`.
template <class Store>
HRESULT ReadAttribute(IVisaSession* session, IErrorReporter* reporter, int32_t id, VARTYPE vt,
                      std::string_view kind, Store store) {
  Variant value;
  // A failure of the VISA-COM read goes back unchanged and unreported; only the conversion below
  // adds a report.
  if (const HRESULT hr = session->GetAttribute(id, &value); FAILED(hr)) return hr;
  // Converts in place, so `value` holds type `vt` from here on and store may read the matching
  // union member. A stored 300 asked for as VT_UI1 fails here, since 255 is the largest that fits.
  const HRESULT converted = value.ChangeType(vt);
  if (FAILED(converted)) {
    std::string detail = "GetAttribute could not convert attribute with ID " + std::to_string(id) + " to a ";
    detail.append(kind).append(" value.");
    return reporter->ReportIoError(detail);
  }
  // Reached only after both steps succeeded, so a failed read leaves the caller's variable as it
  // was. `value` still owns any string at this point, so store has to copy what it wants to keep.
  store(value);
  return converted;
}

}  // namespace

HRESULT CVisaComSession::SetProtocol(VisaIoProtocol protocol) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  // Session code 0 becomes VISA value 1 and code 4 becomes 5; other codes are refused before the
  // property is touched.
  const auto visa = VisaIoProtocolOf(protocol);
  if (!visa) return Reporter()->ReportIoError(kUnsupportedProtocol);
  return message_->put_IOProtocol(*visa);
}

HRESULT CVisaComSession::GetProtocol(VisaIoProtocol* protocol) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (protocol == nullptr) return RefuseNullPointer(Reporter(), "GetProtocol", "peProtocol");
  LONG visa = 0;
  if (const HRESULT hr = message_->get_IOProtocol(&visa); FAILED(hr)) return hr;
  // The reverse of the lookup in SetProtocol. A value that VISA-COM reports but the table lacks,
  // such as 6, is refused, and *protocol is left unwritten.
  const auto code = IoProtocolCodeOf(visa);
  if (!code) return Reporter()->ReportIoError(kUnsupportedProtocol);
  *protocol = static_cast<VisaIoProtocol>(*code);
  return S_OK;
}

HRESULT CVisaComSession::SetAttribute(int32_t id, const std::string& value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  BSTR text = SysAllocStringUtf8(value);
  // A null BSTR counts as an empty string in COM, so null means a failed allocation only when
  // there was text to convert.
  if (text == nullptr && !value.empty()) return E_OUTOFMEMORY;
  // The Variant takes over the BSTR, which must not be freed here as well.
  return SendAttribute(visaSession_.Get(), id, Variant::AttachingBstr(text));
}

// Goes through the uint8_t overload and from there to the uint32_t one, so true is sent as the
// integer 1 and not as a VARIANT_BOOL, whose true is -1.
HRESULT CVisaComSession::SetAttribute(int32_t id, bool value) { return SetAttribute(id, uint8_t{value}); }

HRESULT CVisaComSession::SetAttribute(int32_t id, uint64_t value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  Variant wide;
  // The tag and the member have to agree, because the receiver picks the union member by vt. The
  // value travels as a signed 64-bit integer with its bits kept, so UINT64_MAX is sent as -1.
  wide.vt = VT_I8;
  wide.llVal = static_cast<LONGLONG>(value);
  return SendAttribute(visaSession_.Get(), id, std::move(wide));
}

HRESULT CVisaComSession::SetAttribute(int32_t id, uint32_t value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return SendAttribute(visaSession_.Get(), id, I4(value));
}

// Widening to uint32_t selects the overload above, which checks the transport; both narrow forms
// therefore reach VISA-COM as 32-bit integers, 65535 staying 65535.
HRESULT CVisaComSession::SetAttribute(int32_t id, uint16_t value) { return SetAttribute(id, uint32_t{value}); }
HRESULT CVisaComSession::SetAttribute(int32_t id, uint8_t value) { return SetAttribute(id, uint32_t{value}); }

// The output is a reference, so there is no null check; the text is converted to UTF-8 inside
// store, while the VARIANT still holds the BSTR.
HRESULT CVisaComSession::GetAttribute(int32_t id, std::string& value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return ReadAttribute(visaSession_.Get(), Reporter(), id, VT_BSTR, "string",
                       [&](const VARIANT& v) { value = BstrToUtf8(v.bstrVal); });
}

HRESULT CVisaComSession::GetAttribute(int32_t id, bool* value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (value == nullptr) return RefuseNullPointer(Reporter(), "GetAttribute", "pbValue");
  // Conversion to VT_BOOL turns a nonzero number into VARIANT_TRUE, so an attribute stored as the
  // integer 1 reads as true. The comparison with VARIANT_FALSE maps that -1 to a plain bool.
  return ReadAttribute(visaSession_.Get(), Reporter(), id, VT_BOOL, "boolean",
                       [&](const VARIANT& v) { *value = v.boolVal != VARIANT_FALSE; });
}

HRESULT CVisaComSession::GetAttribute(int32_t id, uint64_t* value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  // The null check follows the transport check and precedes the read, so a closed session is
  // reported first and a null pointer costs no VISA-COM call.
  if (value == nullptr) return RefuseNullPointer(Reporter(), "GetAttribute", "pullValue");
  return ReadAttribute(visaSession_.Get(), Reporter(), id, VT_UI8, "UINT64",
                       [&](const VARIANT& v) { *value = v.ullVal; });
}

HRESULT CVisaComSession::GetAttribute(int32_t id, uint32_t* value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (value == nullptr) return RefuseNullPointer(Reporter(), "GetAttribute", "pulValue");
  // The requested VARTYPE and the member read in store belong together: VT_UI4 with ulVal here,
  // VT_UI2 with uiVal and VT_UI1 with bVal below. Changing one without the other would read the
  // wrong part of the union.
  return ReadAttribute(visaSession_.Get(), Reporter(), id, VT_UI4, "UINT32",
                       [&](const VARIANT& v) { *value = v.ulVal; });
}

HRESULT CVisaComSession::GetAttribute(int32_t id, uint16_t* value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (value == nullptr) return RefuseNullPointer(Reporter(), "GetAttribute", "pusValue");
  // The range check comes from the conversion, not from a cast: an attribute of 70000 is reported
  // as not convertible rather than cut to 4464.
  return ReadAttribute(visaSession_.Get(), Reporter(), id, VT_UI2, "UINT16",
                       [&](const VARIANT& v) { *value = v.uiVal; });
}

HRESULT CVisaComSession::GetAttribute(int32_t id, uint8_t* value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (value == nullptr) return RefuseNullPointer(Reporter(), "GetAttribute", "puchValue");
  // Values from 0 to 255 get through; a larger one such as 256 is reported and *value keeps its
  // old content.
  return ReadAttribute(visaSession_.Get(), Reporter(), id, VT_UI1, "UINT8",
                       [&](const VARIANT& v) { *value = v.bVal; });
}
