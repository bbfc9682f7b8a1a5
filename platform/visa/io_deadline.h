// When an I/O operation must end: a point on the steady clock, in
// microseconds, or none. Taken once where an operation starts and handed
// down, so that the transfers inside it read the clock only to wait.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/types.h"

struct IoDeadline {
  static constexpr int64_t kNone = -1;
  int64_t us = kNone;

  // Microseconds, so that a timeout never ends early by the part of a
  // millisecond a coarser clock would cut off.
  static int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // `timeoutMs` from now; a negative timeout has no end, 0 ends at once
  // (only what is ready).
  static IoDeadline After(LONG timeoutMs) {
    return {timeoutMs < 0 ? kNone : NowUs() + int64_t{timeoutMs} * 1000};
  }
  static IoDeadline At(std::chrono::steady_clock::time_point when) {
    return {std::max<int64_t>(
        0, std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count())};
  }

  bool None() const { return us < 0; }
  bool Passed() const { return !None() && NowUs() >= us; }
  // Microseconds left (0 once passed), -1 without an end.
  int64_t LeftUs() const { return None() ? -1 : std::max<int64_t>(us - NowUs(), 0); }
  // Milliseconds left, rounded up: -1 without an end.
  LONG LeftMs() const {
    return None() ? -1 : static_cast<LONG>(std::min<int64_t>((LeftUs() + 999) / 1000, 0x7FFFFFFF));
  }
};
