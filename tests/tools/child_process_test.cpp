// The tests' own tools for work in other processes: a wait for a child
// takes it as hung only when its whole tree stops running, however long it
// runs; and a test past its time limit prints where its threads are
// before it is ended.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "tests/support/child_process.h"
#include "tests/support/test_watchdog.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::ChildEnd;
using vatolbo::test::RunInChild;

constexpr auto kHang = 2s;

// Keeps a processor busy for `time`, then returns 0.
int RunsFor(std::chrono::seconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  volatile unsigned long spins = 0;
  while (std::chrono::steady_clock::now() < until) spins = spins + 1;
  return 0;
}

[[noreturn]] void SleepsForGood() {
  for (;;) ::pause();
}

// A child of the child doing `work`, waited for by a blocking waitpid.
int WaitsForItsOwnChild(const std::function<int()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work());
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(ChildWait, OnlyATreeThatStopsRunningIsHung) {
  struct Case {
    const char* what;
    std::function<int()> body;
    const char* hungIn;  // a frame of its stacks when hung; null when it is not
  };
  const Case cases[] = {
      {"it runs three times the hang limit", [] { return RunsFor(3 * kHang); }, nullptr},
      {"its own child runs three times the hang limit while it waits",
       [] { return WaitsForItsOwnChild([] { return RunsFor(3 * kHang); }); }, nullptr},
      {"it sleeps for good", []() -> int { SleepsForGood(); }, "SleepsForGood"},
      {"it waits for its own child, which sleeps for good",
       [] { return WaitsForItsOwnChild([]() -> int { SleepsForGood(); }); }, "WaitsForItsOwnChild"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildEnd end = RunInChild(c.body, kHang);
    if (c.hungIn != nullptr) {
      EXPECT_FALSE(end.ended);
      EXPECT_NE(end.Describe().find("hung: neither it nor a process under it ran for 2 s"), std::string::npos)
          << end.Describe();
      if (::access("/usr/bin/gdb", X_OK) == 0) {
        EXPECT_NE(end.stacks.find(c.hungIn), std::string::npos) << end.stacks;
      }
    } else {
      EXPECT_TRUE(end.ExitedWith(0)) << end.Describe();
    }
  }
}

// Run by the next test, in a process of its own: it never ends, nor does
// the child it starts.
TEST(TestWatchdog, DISABLED_NeverEnds) {
  if (::fork() == 0) SleepsForGood();
  SleepsForGood();
}

// The output of a shell command and its exit status.
std::pair<std::string, int> Output(const std::string& command) {
  std::string text;
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) return {text, -1};
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  return {text, ::pclose(out)};
}

TEST(TestWatchdog, EndsATestPastItsLimitOnceItPrintedWhereItsThreadsAre) {
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  // A limit of 2 s: the timeout less the stacks' time.
  const auto [text, status] =
      Output("VATOLBO_TEST_TIMEOUT=" + std::to_string(vatolbo::test::kStacksTime.count() + 2) + " " + program +
             " --gtest_also_run_disabled_tests --gtest_filter=TestWatchdog.DISABLED_NeverEnds 2>&1");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << text;
  EXPECT_NE(text.find("TestWatchdog.DISABLED_NeverEnds passed its time limit"), std::string::npos) << text;
  EXPECT_NE(text.find("TestWatchdog.DISABLED_NeverEnds FAILED: ended by its watchdog"), std::string::npos) << text;
  EXPECT_NE(text.find(" under it: " + program), std::string::npos) << text;
  if (::access("/usr/bin/gdb", X_OK) == 0) {
    // The stacks of the test's thread and of its child.
    size_t seen = 0;
    for (size_t at = 0; (at = text.find("SleepsForGood", at)) != std::string::npos; ++at) ++seen;
    EXPECT_GE(seen, 2u) << text;
  }
}

}  // namespace
