// Wall-clock local time with milliseconds and a monotonic counter.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace os {

struct LocalTime {
  std::time_t seconds = 0;  // seconds since 1970 (C time)
  std::tm fields{};         // broken-down local time
  int milliseconds = 0;
};

// The current local time; false when it cannot be converted.
bool LocalTimeNow(LocalTime* now);

// The current C time in seconds since 1970.
std::time_t CurrentTime();

// Formats a C time as local time with a strftime pattern; false when the
// time cannot be converted.
bool FormatLocalTime(std::time_t time, const char* pattern, std::string* text);

// A monotonic counter and its ticks per second.
uint64_t MonotonicCounter();
uint64_t MonotonicFrequency();

}  // namespace os
