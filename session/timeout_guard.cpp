#include "session/timeout_guard.h"

#include <algorithm>

#include "session/io_session_core.h"

bool CCallDeadline::Passed() const { return deadline_ && Clock::now() >= *deadline_; }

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
    call.deadline_.reset();
    if (bound <= kKeepTimeout && (!session_->IsOpen() || FAILED(session_->GetTimeout(&bound)))) bound = -1;
  }
  if (bound >= 0) {
    const auto deadline = CCallDeadline::Clock::now() + std::chrono::milliseconds(bound);
    call.deadline_ = call.deadline_ ? std::min(*call.deadline_, deadline) : deadline;
  }
}

CTimeoutGuard::~CTimeoutGuard() {
  if (saved_ != kKeepTimeout) session_->SetTimeout(saved_);
  CCallDeadline& call = session_->CallDeadline();
  call.deadline_ = savedDeadline_;
  --call.depth_;
}
