// The deadline of the session operation that runs now: an operation ends
// by its timeout as a whole, however the peer sends, because every
// transfer inside it waits at most for the time that is left.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

class CCallDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  // The timeout for the next transfer: the milliseconds left (0 once the
  // deadline passed), or kKeepTimeout while no operation with a finite
  // timeout runs.
  int32_t TransferTimeout() const;
  // The deadline has passed (false without one).
  bool Passed() const;

 private:
  friend class CTimeoutGuard;
  int depth_ = 0;  // operations running, outermost first
  std::optional<Clock::time_point> deadline_;
};
