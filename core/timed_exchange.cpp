#include "core/timed_exchange.h"

#include "core/driver.h"
#include "core/node.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "session/visa_com_session.h"

namespace {

// The thread's error object, taken off the thread.
ComPtr<IErrorInfo> TakeErrorObject() {
  ComPtr<IErrorInfo> info;
  GetErrorInfo(0, info.ReleaseAndGetAddressOf());
  return info;
}

}  // namespace

HRESULT RunWithTimeout(CNode& node, int32_t timeout, const std::function<HRESULT()>& exchange) {
  CDriver* driver = node.GetDriver();
  CVisaComSession* session = driver != nullptr ? driver->GetVisaComSession() : nullptr;
  if (session == nullptr || !session->IsOpen()) {
    IErrorReporter* reporter = node.GetErrorReporter();
    return reporter != nullptr ? reporter->ReportNotInitialized("") : kNotConnected;
  }
  int32_t saved = 0;
  const bool keep = SUCCEEDED(session->GetTimeout(&saved));
  if (keep) session->SetTimeout(timeout);
  SetErrorInfo(0, nullptr);
  const HRESULT result = exchange();
  if (!keep) return result;
  ComPtr<IErrorInfo> exchangeError = TakeErrorObject();
  const HRESULT restored = session->SetTimeout(saved);
  if (FAILED(result)) {
    SetErrorInfo(0, exchangeError.Get());
    return result;
  }
  if (SUCCEEDED(restored)) SetErrorInfo(0, nullptr);
  return restored;
}

HRESULT WriteCommandWithTimeout(CNode& node, int32_t timeout) {
  return RunWithTimeout(node, timeout, [&node] { return node.WriteCommand(); });
}
