#include "session/timeout_guard.h"

CTimeoutGuard::CTimeoutGuard(IIoSession* session, int32_t timeout) : session_(session) {
  if (timeout <= kKeepTimeout) return;
  int32_t current = kKeepTimeout;
  if (FAILED(session_->GetTimeout(&current))) {
    saved_ = kKeepTimeout;
    return;
  }
  saved_ = current;
  session_->SetTimeout(timeout);
}

CTimeoutGuard::~CTimeoutGuard() {
  if (saved_ != kKeepTimeout) session_->SetTimeout(saved_);
}
