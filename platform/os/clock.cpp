#include "platform/os/clock.h"

namespace os {

bool LocalTimeNow(LocalTime* now) {
  timespec ts{};
  if (::clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
  now->seconds = ts.tv_sec;
  now->milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
  return ::localtime_r(&now->seconds, &now->fields) != nullptr;
}

std::time_t CurrentTime() { return std::time(nullptr); }

bool FormatLocalTime(std::time_t time, const char* pattern, std::string* text) {
  std::tm fields{};
  if (::localtime_r(&time, &fields) == nullptr) return false;
  char buffer[128];
  const size_t n = std::strftime(buffer, sizeof buffer, pattern, &fields);
  if (n == 0 && pattern[0] != '\0') return false;
  text->assign(buffer, n);
  return true;
}

uint64_t MonotonicCounter() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t MonotonicFrequency() { return 1000000000u; }

}  // namespace os
