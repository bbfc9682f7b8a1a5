// Session information read from the VISA-COM session's properties.
#include "platform/bstr.h"
#include "session/error_reporting.h"
#include "session/visa_com_session.h"

// Calls whichever string getter it is handed on the open session. `text` changes only on success,
// and a getter's failure goes back as it came, without a report.
HRESULT CVisaComSession::TextProperty(HRESULT (IVisaSession::*getter)(BSTR*), std::string& text) {
  if (!visaSession_) return NotConnected();
  BStr value;
  const HRESULT hr = (visaSession_.Get()->*getter)(value.Receive());
  if (SUCCEEDED(hr)) text = value.ToUtf8();
  return hr;
}

// `method` and `parameter` serve only the null-pointer report; the number itself comes from the
// getter passed in.
HRESULT CVisaComSession::NumberProperty(HRESULT (IVisaSession::*getter)(SHORT*), const char* method,
                                        const char* parameter, uint16_t* value) {
  if (!visaSession_) return NotConnected();
  if (value == nullptr) return Reporter()->ReportNullPointer(method, parameter, "");
  // The getter fills the caller's variable directly. SHORT and uint16_t have the same width, so
  // the bits are kept and only the sign reading changes: -1 from the getter is 65535 to the
  // caller.
  return (visaSession_.Get()->*getter)(reinterpret_cast<SHORT*>(value));
}

HRESULT CVisaComSession::GetResourceName(std::string& text) {
  return TextProperty(&IVisaSession::get_ResourceName, text);
}

HRESULT CVisaComSession::GetInterfaceName(std::string& text) {
  return TextProperty(&IVisaSession::get_HardwareInterfaceName, text);
}

HRESULT CVisaComSession::GetResourceClass(std::string& text) {
  return TextProperty(&IVisaSession::get_ResourceClass, text);
}

HRESULT CVisaComSession::GetManufacturerName(std::string& text) {
  return TextProperty(&IVisaSession::get_ResourceManufacturerName, text);
}

HRESULT CVisaComSession::GetInterfaceNumber(uint16_t* number) {
  return NumberProperty(&IVisaSession::get_HardwareInterfaceNumber, "GetInterfaceNumber", "pusNumber", number);
}

HRESULT CVisaComSession::GetManufacturerId(uint16_t* id) {
  return NumberProperty(&IVisaSession::get_ResourceManufacturerID, "GetManufacturerId", "pusId", id);
}

// Reads into a local first, so `*type` is untouched on failure. Kinds 1 to 7 become enumerators 0
// to 6, for example 4 becomes 3; 0, 8 or a negative number gives VisaInterfaceOther.
HRESULT CVisaComSession::GetInterfaceType(VisaInterfaceType* type) {
  if (!visaSession_) return NotConnected();
  if (type == nullptr) return Reporter()->ReportNullPointer("GetInterfaceType", "peType", "");
  SHORT visaType = 0;
  const HRESULT hr = visaSession_->get_HardwareInterfaceType(&visaType);
  if (FAILED(hr)) return hr;
  // VISA numbers the kinds from 1 in the order of VisaInterfaceType.
  *type = visaType >= 1 && visaType <= 7 ? static_cast<VisaInterfaceType>(visaType - 1) : VisaInterfaceOther;
  return hr;
}
