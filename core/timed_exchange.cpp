/*
 * Runs one exchange under its own timeout, provided the node's driver has an open session. Without
 * one, the exchange is never called and the not-initialized error is returned.
 */
#include "core/timed_exchange.h"

#include "core/driver.h"
#include "core/node.h"
#include "platform/errorinfo.h"
#include "session/timeout_guard.h"
#include "session/visa_com_session.h"

HRESULT RunWithTimeout(CNode& node, int32_t timeout, const std::function<HRESULT()>& exchange) {
  CDriver* driver = node.GetDriver();
  CVisaComSession* session = driver != nullptr ? driver->GetVisaComSession() : nullptr;
  if (session == nullptr || !session->IsOpen()) {
    IErrorReporter* reporter = node.GetErrorReporter();
    return reporter != nullptr ? reporter->ReportNotInitialized("") : kNotConnected;
  }
  // Clears an error object left by earlier work, so it cannot pass for this exchange's.
  SetErrorInfo(0, nullptr);
  HRESULT result;
  {
    // The session's one deadline mechanism: the timeout for the exchange,
    // and the session's set back after it.
    CTimeoutGuard guard(session, timeout);
    result = exchange();
  }
  // The guard has already ended here, so on success this also removes any error object left while
  // the timeout was set back.
  if (SUCCEEDED(result)) SetErrorInfo(0, nullptr);
  return result;
}

HRESULT WriteCommandWithTimeout(CNode& node, int32_t timeout) {
  return RunWithTimeout(node, timeout, [&node] { return node.WriteCommand(); });
}
