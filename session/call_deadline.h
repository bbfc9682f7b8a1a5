// The deadline of the session operation that runs now: an operation ends
// by its timeout as a whole, however the peer sends, because every
// transfer inside it waits at most for the time that is left.
#pragma once

#include "platform/visa/io_deadline.h"

class CCallDeadline {
 public:
  // The deadline has passed (false without one).
  bool Passed() const { return deadline_.Passed(); }
  // The running operation's deadline for a transfer; null while no
  // operation with a finite timeout runs (the session's own timeout then).
  const IoDeadline* ForTransfer() const { return deadline_.None() ? nullptr : &deadline_; }

 private:
  friend class CTimeoutGuard;
  int depth_ = 0;  // operations running, outermost first
  IoDeadline deadline_;
};
