#include "platform/os/clock.h"

#include <mutex>

#include "platform/never_destroyed.h"
#include "platform/os/cancellation.h"
#include "platform/os/fork_safety.h"

namespace os {

namespace {

// The C library's local-time code holds a lock of its own; a child forked
// while another thread holds it would wait on it for good. The library runs
// that code only under this lock, which a fork takes first.
constinit std::mutex g_localTime;
// Registered as the library loads, before any thread of it can fork.
const NeverDestroyed<fork_safety::Registration> g_localTimeAcrossFork(g_localTime, fork_safety::Level::kTable);

}  // namespace

bool LocalTimeNow(LocalTime* now) {
  timespec ts{};
  if (::clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
  now->seconds = ts.tv_sec;
  now->milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
  const cancellation::CHeldOff heldOff;
  const std::lock_guard hold(g_localTime);
  return ::localtime_r(&now->seconds, &now->fields) != nullptr;
}

std::time_t CurrentTime() { return std::time(nullptr); }

bool FormatLocalTime(std::time_t time, const char* pattern, std::string* text) {
  std::tm fields{};
  char buffer[128];
  size_t n = 0;
  {
    // strftime may read the time zone too.
    const cancellation::CHeldOff heldOff;
    const std::lock_guard hold(g_localTime);
    if (::localtime_r(&time, &fields) == nullptr) return false;
    n = std::strftime(buffer, sizeof buffer, pattern, &fields);
  }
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
