// Direct I/O and the I/O timeout of the system interface: straight to the
// root's VISA-COM session.
#include <string_view>

#include "core/driver.h"
#include "core/error_reporter.h"
#include "core/message_ids.h"
#include "core/node.h"
#include "session/visa_com_session.h"
#include "status/system_slots.h"

namespace {

// The insert of the I/O error: "I/O error: <reason>."
constexpr std::string_view kNotWhileSimulating = "direct I/O operations are not available in simulation mode";

// The root's session for direct I/O, or the refusal while simulating.
HRESULT DirectIoOf(CNode& root, IVisaComDirectIo** direct) {
  // Callers use the pointer on any result that is not a failure, so a refusal has to be a failure
  // code; `*direct` is then left unset.
  if (root.GetSimulate()) {
    IErrorReporter* reporter = root.GetErrorReporter();
    return reporter != nullptr ? reporter->Report(msg::kIoError, {kNotWhileSimulating}) : E_FAIL;
  }
  CDriver* driver = root.GetDriver();
  CVisaComSession* session = driver != nullptr ? driver->GetVisaComSession() : nullptr;
  // Unlike the simulation refusal, a missing driver or session is returned without a report.
  if (session == nullptr) return E_UNEXPECTED;
  *direct = session->GetDirectIo();
  return S_OK;
}

}  // namespace

// On a refusal `*val` is not written; the other reads behave the same.
HRESULT DirectReadBytes(CNode& root, SAFEARRAY** val) {
  IVisaComDirectIo* direct = nullptr;
  const HRESULT hr = DirectIoOf(root, &direct);
  return FAILED(hr) ? hr : direct->ReadBytes(val);
}

HRESULT DirectReadUpTo(CNode& root, LONG count, SAFEARRAY** val) {
  IVisaComDirectIo* direct = nullptr;
  const HRESULT hr = DirectIoOf(root, &direct);
  return FAILED(hr) ? hr : direct->ReadUpTo(count, val);
}

// The BSTR overload polls the status after the read, which the byte reads do not.
HRESULT DirectReadString(CNode& root, BSTR* val) {
  IVisaComDirectIo* direct = nullptr;
  const HRESULT hr = DirectIoOf(root, &direct);
  return FAILED(hr) ? hr : direct->ReadString(val);
}

HRESULT DirectWriteBytes(CNode& root, SAFEARRAY** buffer, LONGLONG* val) {
  IVisaComDirectIo* direct = nullptr;
  HRESULT hr = DirectIoOf(root, &direct);
  // A refusal leaves `*val` untouched; once the write is attempted, `*val` is set whatever its
  // result.
  if (FAILED(hr)) return hr;
  // Starts at 0 so that a write that stores no count reports 0 bytes; if 4 of 10 bytes go out
  // before a failure, the caller gets 4 together with the error.
  int32_t written = 0;
  hr = direct->WriteBytes(buffer, &written);
  *val = written;  // what went out, a failed write's included
  return hr;
}

HRESULT DirectWriteString(CNode& root, BSTR data) {
  IVisaComDirectIo* direct = nullptr;
  const HRESULT hr = DirectIoOf(root, &direct);
  return FAILED(hr) ? hr : direct->WriteString(data);
}

// S_FALSE is not a failure code, so the session's answer for no formatted I/O object reaches the
// caller unchanged, with a null pointer.
HRESULT DirectFormattedIo(CNode& root, IFormattedIO488** val) {
  IVisaComDirectIo* direct = nullptr;
  const HRESULT hr = DirectIoOf(root, &direct);
  return FAILED(hr) ? hr : direct->GetIFormattedIO488Pointer(val);
}

// Goes through the root's general session instead of DirectIoOf, so there is no simulation check
// here or in the setter; only a null session is refused.
HRESULT GetSessionTimeout(CNode& root, LONG* val) {
  IIoSession* session = root.GetIoSession();
  return session != nullptr ? session->GetTimeout(val) : E_UNEXPECTED;
}

HRESULT SetSessionTimeout(CNode& root, LONG val) {
  IIoSession* session = root.GetIoSession();
  return session != nullptr ? session->SetTimeout(val) : E_UNEXPECTED;
}
