// Reset, self-test, error query and the other utility operations.
#include "core/driver.h"
#include "platform/ascii.h"
#include "platform/bstr.h"

namespace {

// Error-queue text without the white space and the double quotes around it.
std::string_view CleanErrorText(std::string_view text) {
  // Blanks are trimmed on both sides of the quotes, since the second trim reaches those that stood
  // inside them: a quoted " No error " comes out as No error.
  text = ascii::Trim(text);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  return ascii::Trim(text);
}

// Returns E_OUTOFMEMORY for a failed allocation and leaves the target null; on success the string
// belongs to the caller.
HRESULT NewBstr(std::string_view text, BSTR* out) {
  *out = SysAllocStringUtf8(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The "*OPC?" reply arrives once the reset is complete, so reading it waits for the instrument, up
// to resetTimeout_. Node states and cached values are dropped even when the query fails, because
// the instrument may have been reset although its reply was lost.
HRESULT CDriver::Reset() {
  HRESULT hr = S_OK;
  if (!flags_.simulate) {
    int32_t complete = 0;
    hr = GetIoSession()->QueryNumber(std::string("*RST;*OPC?"), &complete, true, resetTimeout_);
    // The instrument started over: nothing of a message the caller's raw
    // writes left cut can matter now.
    if (SUCCEEDED(hr)) GetIoSession()->EndCut();
  }
  ResetNodeStates();
  if (GetRootNode() != nullptr) GetRootNode()->InvalidateCacheTree();
  return hr;
}

HRESULT CDriver::ResetWithDefaults() {
  // The qualified name runs this class's Reset even where a derived class overrides it.
  const HRESULT hr = CDriver::Reset();
  if (FAILED(hr)) return hr;
  return ApplyInitialOperationFlags();
}

// Sends the same command as Reset under its own time limit, and does not touch the node states.
HRESULT CDriver::Disable() {
  if (flags_.simulate) return S_OK;
  int32_t complete = 0;
  return GetIoSession()->QueryNumber(std::string("*RST;*OPC?"), &complete, true, disableTimeout_);
}

// Both targets get a defined value before the instrument is asked. A failed self-test is not a
// failed call: a result of 1 gives "Selftest failed" with the success code of the query.
HRESULT CDriver::SelfTest(LONG* testResult, BSTR* testMessage) {
  if (testMessage == nullptr)
    return GetErrorReporter()->ReportNullPointer("SelfTest", "TestMessage", "");
  *testMessage = nullptr;
  if (testResult == nullptr)
    return GetErrorReporter()->ReportNullPointer("SelfTest", "TestResult", "");
  *testResult = 0;
  if (flags_.simulate) return NewBstr("Selftest passed", testMessage);
  const HRESULT hr =
      GetIoSession()->QueryNumber(std::string("*TST?"), testResult, true, selfTestTimeout_);
  if (FAILED(hr)) return hr;
  const HRESULT made = NewBstr(*testResult == 0 ? "Selftest passed" : "Selftest failed", testMessage);
  return FAILED(made) ? made : hr;
}

HRESULT CDriver::ErrorQuery(LONG* errorCode, BSTR* errorMessage) {
  if (errorMessage == nullptr)
    return GetErrorReporter()->ReportNullPointer("ErrorQuery", "ErrorMessage", "");
  *errorMessage = nullptr;
  if (errorCode == nullptr)
    return GetErrorReporter()->ReportNullPointer("ErrorQuery", "ErrorCode", "");
  *errorCode = 0;
  if (flags_.simulate) return NewBstr("No error.", errorMessage);

  // No status poll after the query: it would send "*ESR?" after the reply.
  const bool poll = flags_.queryInstrumentStatus;
  flags_.queryInstrumentStatus = false;
  std::string text;
  HRESULT hr = S_OK;
  // The polling flag must come back on every path; without this handler an exception from the
  // query would leave polling off for the rest of the session.
  try {
    // A reply of -113,"Undefined header" gives the code -113 and the rest as text, from which
    // CleanErrorText takes the quotes.
    hr = GetIoSession()->Queryf(":SYST:ERR?", "%d,%$Ct", errorCode, &text);
  } catch (...) {
    flags_.queryInstrumentStatus = poll;
    throw;
  }
  flags_.queryInstrumentStatus = poll;
  // Any failure of the query, a timeout included, is reported as an unexpected response, which
  // replaces the error object set further down.
  if (FAILED(hr)) return GetErrorReporter()->ReportUnexpectedResponse("");
  const HRESULT made = NewBstr(CleanErrorText(text), errorMessage);
  return FAILED(made) ? made : hr;
}

HRESULT CDriver::LockObject() { return GetErrorReporter()->ReportMethodNotSupported("LockObject", ""); }

HRESULT CDriver::UnlockObject() {
  return GetErrorReporter()->ReportMethodNotSupported("UnlockObject", "");
}
