// The deadline of the session operation that runs now: an operation ends
// by its timeout as a whole, however the peer sends, because every
// transfer inside it waits at most for the time that is left.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/visa/io_deadline.h"

class CCallDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  // The deadline has passed (false without one).
  bool Passed() const;
  // The running operation's deadline for a transfer; null while no
  // operation with a finite timeout runs (the session's own timeout then).
  const IoDeadline* ForTransfer() {
    if (!deadline_) return nullptr;
    transfer_ = IoDeadline::At(*deadline_);
    return &transfer_;
  }

 private:
  friend class CTimeoutGuard;
  int depth_ = 0;  // operations running, outermost first
  std::optional<Clock::time_point> deadline_;
  IoDeadline transfer_;
};
