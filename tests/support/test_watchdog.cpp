#include "tests/support/test_watchdog.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/process_tree.h"

namespace vatolbo::test {
namespace {

using Clock = std::chrono::steady_clock;

// Of the stacks' time: the test's own process first, then those under it.
constexpr int kOwnStacksSeconds = 25;
constexpr int kStacksOfEachSeconds = 10;
constexpr int kProcessesShown = 3;

void Say(const std::string& text) { (void)!::write(STDERR_FILENO, text.data(), text.size()); }

std::string CommandLineOf(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

// Prints where every thread of this process and of the processes under it
// is, then ends them all.
[[noreturn]] void EndOverdue(const std::string& test, long timeoutSeconds) {
  const auto start = Clock::now();
  const auto spent = [&] { return Clock::now() - start; };
  Say("\n" + test + " passed its time limit (ctest ends it " + std::to_string(timeoutSeconds) +
      " s after its start); the threads of its process:\n");
  if (!WriteStacks(::getpid(), STDERR_FILENO, kOwnStacksSeconds)) Say("(no stacks: gdb could not read them)\n");
  int under[256];
  const int count = ProcessesUnder(::getpid(), under, 256);
  for (int i = 0; i < count && i < 256; ++i) {
    Say("process " + std::to_string(under[i]) + " under it: " + CommandLineOf(under[i]) + "\n");
    if (i < kProcessesShown && spent() + std::chrono::seconds(kStacksOfEachSeconds) < kStacksTime)
      WriteStacks(under[i], STDERR_FILENO, kStacksOfEachSeconds);
  }
  for (int i = 0; i < count && i < 256; ++i) ::kill(under[i], SIGKILL);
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
