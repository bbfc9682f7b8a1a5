#include "tests/support/test_watchdog.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/process_tree.h"

namespace vatolbo::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProcessesShown = 3;

void Say(const std::string& text) { (void)!::write(STDERR_FILENO, text.data(), text.size()); }

// Prints where every thread of this process and of the processes under it
// is, then ends them all.
[[noreturn]] void EndOverdue(const std::string& test, long timeoutSeconds) {
  Say("\n" + test + " passed its time limit (ctest ends it " + std::to_string(timeoutSeconds) +
      " s after its start); the threads of its process:\n");
  // Each look by gdb may run 2 s past its own time before it is killed.
  if (!WriteTreeStacks(::getpid(), STDERR_FILENO, static_cast<int>(kStacksTime.count()) - 10, kProcessesShown))
    Say("(no stacks: gdb could not read them)\n");
  KillProcessesUnder(::getpid());
  Say("\n" + test + " FAILED: ended by its watchdog\n");
  std::_Exit(1);
}

// What the process runs: its gtest filter, one test's name under ctest.
std::string TestsOf(int argc, char** argv) {
  constexpr std::string_view kFilter = "--gtest_filter=";
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with(kFilter)) return std::string(argv[i] + kFilter.size());
  return "the tests of " + std::string(argc > 0 ? argv[0] : "this program");
}

}  // namespace

void WatchThisProcess(int argc, char** argv) {
  const char* timeout = std::getenv("VATOLBO_TEST_TIMEOUT");
  if (timeout == nullptr) return;
  const long seconds = std::strtol(timeout, nullptr, 10);
  if (seconds <= kStacksTime.count()) return;
  const auto deadline = Clock::now() + std::chrono::seconds(seconds) - kStacksTime;
  // Returns once the thread sleeps: what starting a thread takes (the
  // sanitizer's allocator among it) is done before any test can fork.
  static std::atomic<bool> asleep{false};
  std::thread([deadline, seconds, tests = TestsOf(argc, argv)] {
    asleep = true;
    asleep.notify_one();
    std::this_thread::sleep_until(deadline);
    EndOverdue(tests, seconds);
  }).detach();
  asleep.wait(false);
}

}  // namespace vatolbo::test
