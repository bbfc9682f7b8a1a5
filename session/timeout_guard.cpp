/*
 * Puts an operation's timeout and deadline in force on construction and restores the saved ones on
 * destruction, so nested guards must end in reverse order.
 */
#include "session/timeout_guard.h"

#include <algorithm>

#include "session/io_session_core.h"

CTimeoutGuard::CTimeoutGuard(CIoSession* session, int32_t timeout) : session_(session) {
  CCallDeadline& call = session_->CallDeadline();
  savedDeadline_ = call.deadline_;
  const bool outermost = call.depth_++ == 0;
  if (timeout > kKeepTimeout) {
    int32_t current = kKeepTimeout;
    if (SUCCEEDED(session_->GetTimeout(&current))) {
      saved_ = current;
      session_->SetTimeout(timeout);
    }
  }
  // The timeout that bounds this guard's extent: its own, or for the
  // outermost guard the session's.
  int32_t bound = timeout;
  if (outermost) {
    call.deadline_ = IoDeadline{};
    // A negative bound, from -1 or an unreadable timeout, leaves the outermost guard without a
    // deadline.
    if (bound <= kKeepTimeout && (!session_->IsOpen() || FAILED(session_->GetTimeout(&bound)))) bound = -1;
  }
  if (bound >= 0) {
    const IoDeadline deadline = IoDeadline::After(bound);
    // An outer deadline at 5000 us stays against a nested 8000 but yields to 3000.
    call.deadline_ = call.deadline_.None() ? deadline : IoDeadline{std::min(call.deadline_.us, deadline.us)};
  }
}

CTimeoutGuard::~CTimeoutGuard() {
  if (saved_ != kKeepTimeout) session_->SetTimeout(saved_);
  CCallDeadline& call = session_->CallDeadline();
  call.deadline_ = savedDeadline_;
  --call.depth_;
}
