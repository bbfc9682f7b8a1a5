// A process forked while other threads open, read and close sessions: in
// the child a fresh session works, and the sessions open at the fork are
// the parent's, refused as if closed. Forks are made by a runner process
// of their own, so a hang or crash ends only that runner. Fork handlers the
// program registers after the library's may call it in all three roles.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "include/vatolbo.h"
#include "tests/support/child_process.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::ChildEnd;
using vatolbo::test::RunInChild;
using vatolbo::test::RunProgram;
using vatolbo::test::WaitForChild;

// Fewer under the sanitizers, whose children start slowly.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kForks = 60;
#else
constexpr int kForks = 100;
#endif
constexpr int kCallingThreads = 3;

ViSession OpenSimulated() {
  ViSession vi = VI_NULL;
  if (vatolbo_InitWithOptions(const_cast<ViChar*>("GPIB0::1::INSTR"), VI_FALSE, VI_FALSE, "Simulate=true",
                              &vi) != VI_SUCCESS)
    return VI_NULL;
  return vi;
}

bool ReadsAnAttribute(ViSession vi) {
  ViInt32 timeout = 0;
  return vatolbo_GetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, &timeout) == VI_SUCCESS;
}

// What a forked child does; its exit status.
int InTheChild(ViSession inherited) {
  ViInt32 timeout = 0;
  if (vatolbo_GetAttributeViInt32(inherited, "", VATOLBO_ATTR_IO_TIMEOUT, &timeout) !=
          VATOLBO_ERROR_INVALID_SESSION_HANDLE ||
      vatolbo_close(inherited) != VATOLBO_ERROR_INVALID_SESSION_HANDLE)
    return 10;
  const ViSession vi = OpenSimulated();
  if (vi == VI_NULL) return 11;
  if (!ReadsAnAttribute(vi)) return 12;
  if (vatolbo_ConfigureVoltageLevel(vi, "OutputPhase1", 5.0) != VI_SUCCESS) return 13;
  if (vatolbo_close(vi) != VI_SUCCESS) return 14;
  return 0;
}

// The runner: threads that call while the main thread forks kForks times.
// 0 when every child ended well; a child the sanitizer's runtime left
// waiting (its allocator is not safe across fork) proves nothing and is
// not counted, but most must count.
int ForkWhileThreadsCall() {
  // The library's one-time state is made before any thread runs.
  const ViSession first = OpenSimulated();
  if (first == VI_NULL || !ReadsAnAttribute(first) || vatolbo_close(first) != VI_SUCCESS) return 2;
  const ViSession inherited = OpenSimulated();
  if (inherited == VI_NULL) return 2;

  std::atomic<bool> stop{false};
  std::atomic<int> failedCalls{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kCallingThreads; ++i)
    threads.emplace_back([&] {
      while (!stop) {
        const ViSession vi = OpenSimulated();
        if (vi == VI_NULL || !ReadsAnAttribute(vi) || vatolbo_close(vi) != VI_SUCCESS) ++failedCalls;
        ReadsAnAttribute(inherited);
      }
    });

  std::minstd_rand random(12345);
  int counted = 0;
  int result = 0;
  for (int i = 0; i < kForks && result == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    const ChildEnd end = RunInChild([&] { return InTheChild(inherited); });
    if (end.sanitizerLocked) continue;
    ++counted;
    if (!end.ExitedWith(0)) {
      std::fprintf(stderr, "fork %d: the child's end: %s\n", i, end.Describe().c_str());
      result = 1;
    }
  }
  stop = true;
  for (std::thread& thread : threads) thread.join();
  if (vatolbo_close(inherited) != VI_SUCCESS || failedCalls > 0) return 3;
  std::fprintf(stderr, "%d of %d forks counted\n", counted, kForks);
  if (result == 0 && counted < kForks / 2) return 4;
  return result;
}

TEST(Fork, AFreshSessionWorksInAChildForkedWhileOtherThreadsCall) {
  if (!vatolbo::test::SanitizerWaitsRecognised())
    GTEST_SKIP() << "a child left waiting by the sanitizer's runtime would count as hung";
  const ChildEnd end = RunInChild(ForkWhileThreadsCall);
  EXPECT_TRUE(end.ExitedWith(0)) << end.Describe()
                                 << " (1: a child failed; 2, 3: the runner's own calls failed; 4: too few forks counted)";
}

// A thread of the library held inside the C library's local-time code (on
// its first read of the time zone) as another thread forks: the fork waits
// for it, and the child's traced calls, which take the local time too, go
// through.
TEST(Fork, AChildForkedWhileALibraryThreadIsInTheLocalTimeCodeTracesItsCalls) {
  std::string pattern = (std::filesystem::temp_directory_path() / "fork-zone-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string folder = pattern;
  const std::string fifo = folder + "/zone";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const ChildEnd end = RunProgram({VATOLBO_FORK_IN_LOCAL_TIME, fifo, folder});
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(end.ExitedWith(0))
      << end.Describe() << " (3: the child hung; 4: its calls failed; 5: the thread was not held there)";
}

// Handlers registered after the library's (whose initializers ran before
// main): prepare runs before the library takes its locks, parent and child
// after it gave them back. Each calls the library; what they got.
struct HandlerCalls {
  ViSession inherited = VI_NULL;
  ViStatus prepare = -1;
  ViStatus parent = -1;
};
HandlerCalls g_handlerCalls;

ViStatus ReadTimeout(ViSession vi) {
  ViInt32 timeout = 0;
  return vatolbo_GetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, &timeout);
}

void PrepareCalls() { g_handlerCalls.prepare = ReadTimeout(g_handlerCalls.inherited); }
void ParentCalls() { g_handlerCalls.parent = ReadTimeout(g_handlerCalls.inherited); }
// The child's handler ends the child: 0 when the parent's session is
// refused and a fresh one works.
void ChildCalls() {
  if (ReadTimeout(g_handlerCalls.inherited) != VATOLBO_ERROR_INVALID_SESSION_HANDLE) _exit(20);
  const ViSession vi = OpenSimulated();
  if (vi == VI_NULL || ReadTimeout(vi) != VI_SUCCESS || vatolbo_close(vi) != VI_SUCCESS) _exit(21);
  _exit(0);
}

int ForkWithHandlersThatCall() {
  g_handlerCalls.inherited = OpenSimulated();
  if (g_handlerCalls.inherited == VI_NULL) return 2;
  if (pthread_atfork(PrepareCalls, ParentCalls, ChildCalls) != 0) return 3;
  const ChildEnd child = WaitForChild(fork());
  if (!child.ExitedWith(0)) {
    std::fprintf(stderr, "the child: %s\n", child.Describe().c_str());
    return 4;
  }
  if (g_handlerCalls.prepare != VI_SUCCESS || g_handlerCalls.parent != VI_SUCCESS) return 5;
  return vatolbo_close(g_handlerCalls.inherited) == VI_SUCCESS ? 0 : 6;
}

TEST(Fork, HandlersRegisteredAfterTheLibraryMayCallIt) {
  const ChildEnd end = RunInChild(ForkWithHandlersThatCall);
  EXPECT_TRUE(end.ExitedWith(0))
      << end.Describe()
      << " (4: the child or its handler failed or hung; 5: prepare or parent failed; "
         "no end: the fork hung)";
}

}  // namespace
