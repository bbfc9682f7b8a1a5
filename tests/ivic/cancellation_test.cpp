// Threads cancelled around the C functions: every call gives the caller's
// cancel state and type back, a cancellation that came while a call ran is
// acted on as it returns (vatolbo_LockSession leaves it to the thread's next
// cancellation point), and a thread with asynchronous cancellation that is
// cancelled while it calls ends with the process alive (in a program over
// the library built without the sanitizers).
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "include/vatolbo.h"
#include "platform/ivi_session/ivi_session.h"
#include "tests/ivic/cancel_storm/cancel_storm_callers.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/running_emulator.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::RunningEmulator;

class IvicCancellation : public IvicTest {};

// Runs `body` on a thread of its own; what the thread returned
// (PTHREAD_CANCELED when it was cancelled).
void* RunOnThread(const std::function<void()>& body) {
  pthread_t thread;
  auto start = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  if (pthread_create(&thread, nullptr, start, const_cast<std::function<void()>*>(&body)) != 0) return nullptr;
  void* result = nullptr;
  pthread_join(thread, &result);
  return result;
}

struct CancelSettings {
  int state;
  int type;
};

CancelSettings ReadCancelSettings() {
  CancelSettings now{};
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &now.state);
  pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &now.type);
  pthread_setcanceltype(now.type, nullptr);
  pthread_setcancelstate(now.state, nullptr);
  return now;
}

// A cancellation of the calling thread, pending: it acts at the thread's
// next cancellation point.
void CancelSelfLater() {
  int state = 0;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state);
  pthread_cancel(pthread_self());
  pthread_setcancelstate(state, nullptr);
}

std::string TraceFile(const std::string& name) {
  return ::testing::TempDir() + name + "_" + std::to_string(::getpid()) + ".xml";
}

struct NamedCall {
  const char* name;
  std::function<ViStatus()> call;
};

// Calls that never wait on an instrument, on a simulated session that
// traces each call to a file.
std::vector<NamedCall> CallsThatNeverWait(ViSession vi) {
  return {
      {"set", [vi] { return vatolbo_SetAttributeViReal64(vi, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, 42.5); }},
      {"get",
       [vi] {
         ViReal64 value = 0;
         return vatolbo_GetAttributeViReal64(vi, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &value);
       }},
      {"refused", [vi] { return vatolbo_SetAttributeViInt32(vi, "", 1, 0) == VI_SUCCESS ? -1 : VI_SUCCESS; }},
      {"GetError",
       [vi] {
         ViStatus code = 0;
         ViChar text[256];
         return vatolbo_GetError(vi, &code, sizeof text, text);
       }},
      {"ClearError", [vi] { return vatolbo_ClearError(vi); }},
      {"LockSession and UnlockSession",
       [vi] {
         ViBoolean has = VI_FALSE;
         const ViStatus locked = vatolbo_LockSession(vi, &has);
         const ViStatus unlocked = vatolbo_UnlockSession(vi, &has);
         return locked != VI_SUCCESS ? locked : unlocked;
       }},
      {"error_message",
       [vi] {
         ViChar text[256];
         return vatolbo_error_message(vi, VATOLBO_ERROR_INVALID_ATTRIBUTE, text);
       }},
  };
}

TEST_F(IvicCancellation, EveryCallGivesTheCallersStateAndTypeBack) {
  RunningEmulator emulator;
  const std::string trace = TraceFile("cancel_settings");
  const ViSession simulated = OpenSimulated("Simulate=true, DriverSetup=Trace=true, TraceName=" + trace);
  const ViSession real = OpenSession(emulator.resource(), "Cache=false");
  std::vector<NamedCall> calls = CallsThatNeverWait(simulated);
  calls.push_back({"query", [real] {
                     ViReal64 value = 0;
                     return vatolbo_GetAttributeViReal64(real, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &value);
                   }});
  calls.push_back({"init and close", [] {
                     ViSession vi = VI_NULL;
                     const ViStatus opened = vatolbo_InitWithOptions(const_cast<ViChar*>("GPIB0::1::INSTR"), VI_FALSE,
                                                                     VI_FALSE, "Simulate=true", &vi);
                     return opened != VI_SUCCESS ? opened : vatolbo_close(vi);
                   }});
  for (const int state : {PTHREAD_CANCEL_ENABLE, PTHREAD_CANCEL_DISABLE}) {
    for (const int type : {PTHREAD_CANCEL_DEFERRED, PTHREAD_CANCEL_ASYNCHRONOUS}) {
      for (const NamedCall& named : calls) {
        SCOPED_TRACE(std::string(named.name) + ", state " + std::to_string(state) + ", type " + std::to_string(type));
        ViStatus status = -1;
        CancelSettings after{-1, -1};
        RunOnThread([&] {
          pthread_setcancelstate(state, nullptr);
          pthread_setcanceltype(type, nullptr);
          status = named.call();
          after = ReadCancelSettings();
          pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, nullptr);
        });
        EXPECT_EQ(status, VI_SUCCESS);
        EXPECT_EQ(after.state, state);
        EXPECT_EQ(after.type, type);
      }
    }
  }
  EXPECT_EQ(vatolbo_close(real), VI_SUCCESS);
  EXPECT_EQ(vatolbo_close(simulated), VI_SUCCESS);
  std::remove(trace.c_str());
}

// A cancellation that comes while a call runs neither cuts it short nor
// is lost: the call finishes its work and the thread ends as it returns.
TEST_F(IvicCancellation, ACancellationPendingInACallThatNeverWaitsActsAsItReturns) {
  const std::string trace = TraceFile("cancel_pending");
  const ViSession vi = OpenSimulated("Simulate=true, DriverSetup=Trace=true, TraceName=" + trace);
  for (const NamedCall& named : CallsThatNeverWait(vi)) {
    SCOPED_TRACE(named.name);
    std::atomic<bool> returned{false};
    void* const result = RunOnThread([&] {
      CancelSelfLater();
      named.call();
      returned = true;
    });
    EXPECT_EQ(result, PTHREAD_CANCELED);
    EXPECT_FALSE(returned);
    ASSERT_TRUE(IviSessionTryLock(vi)) << "the cancelled thread let go of the session lock";
    ASSERT_EQ(IviSession_Unlock(vi, nullptr), 0);
  }
  // The set finished before its thread ended, and so did its trace.
  ViReal64 value = 0;
  EXPECT_EQ(vatolbo_GetAttributeViReal64(vi, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &value), VI_SUCCESS);
  EXPECT_EQ(value, 42.5);
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
  std::ifstream file(trace);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("42.5"), std::string::npos) << text.str();
  std::remove(trace.c_str());
}

// vatolbo_LockSession returns with the lock however a cancellation is
// pending; the unlock after it is where the thread ends.
TEST_F(IvicCancellation, LockSessionLeavesAPendingCancellationToTheUnlock) {
  const ViSession vi = OpenSimulated();
  ViStatus locked = -1;
  ViBoolean has = VI_FALSE;
  std::atomic<bool> unlocked{false};
  void* const result = RunOnThread([&] {
    CancelSelfLater();
    locked = vatolbo_LockSession(vi, &has);
    vatolbo_UnlockSession(vi, &has);
    unlocked = true;
  });
  EXPECT_EQ(result, PTHREAD_CANCELED);
  EXPECT_EQ(locked, VI_SUCCESS);
  EXPECT_FALSE(unlocked);
  EXPECT_EQ(has, VI_FALSE) << "the unlock ran to its end";
  EXPECT_TRUE(IviSessionTryLock(vi));
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), 0);
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// The cleanup handler of docs/c-api.md, pushed before the lock: a thread
// cancelled while it holds the lock gives it back as it ends.
struct Held {
  ViSession vi;
  ViBoolean hasLock;
};

void UnlockHeld(void* arg) {
  auto* held = static_cast<Held*>(arg);
  storm_forget_unwound_frames();
  vatolbo_UnlockSession(held->vi, &held->hasLock);
}

TEST_F(IvicCancellation, ACleanupHandlerGivesTheLockBackWhenTheHolderIsCancelled) {
  const ViSession vi = OpenSimulated();
  Held held{vi, VI_FALSE};
  void* const result = RunOnThread([&] {
    pthread_cleanup_push(UnlockHeld, &held);
    vatolbo_LockSession(vi, &held.hasLock);
    CancelSelfLater();
    ViInt32 timeout = 0;
    vatolbo_GetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, &timeout);  // ends the thread as it returns
    vatolbo_UnlockSession(vi, &held.hasLock);
    pthread_cleanup_pop(0);
  });
  EXPECT_EQ(result, PTHREAD_CANCELED);
  EXPECT_EQ(held.hasLock, VI_FALSE);
  EXPECT_TRUE(IviSessionTryLock(vi)) << "the handler gave the lock back";
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), 0);
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// Threads with asynchronous cancellation cancelled while they call: the
// program tests/ivic/cancel_storm/cancel_storm.c, over a build of the library
// without the sanitizers, whose runtimes are not made for asynchronous
// cancellation (a frame a cancellation ended keeps its poisoned stack, and
// one that lands inside the runtime leaves the runtime's lock held). Each
// run is a process of its own, whose exit status says what failed first;
// its watchdog ends it when a step hangs.
vatolbo::test::ChildEnd RunCancelStorm(const char* plan, const char* caller, unsigned seed,
                                       const std::string& resource = {}) {
  std::vector<std::string> argv = {VATOLBO_CANCEL_STORM, plan, caller, std::to_string(seed)};
  if (!resource.empty()) argv.push_back(resource);
  return vatolbo::test::RunProgram(argv);
}

std::string DescribeStormEnd(const vatolbo::test::ChildEnd& end) {
  return end.Describe() +
         " (2 no session, 10 no thread, 11 not cancelled, 12 lock held, 13 no answer, 14 no close, "
         "15 the heap grew, 16 the cancelled thread never ended)";
}

// Not in a sanitizer build made without its release build of the library.
constexpr bool kStormProgramBuilt = sizeof VATOLBO_CANCEL_STORM > 1;

// A thread with asynchronous cancellation calls in a loop and is cancelled
// 1 to 20 ms after it started, eight times over: it ends cancelled, the
// lock of its session is free and the session answers.
TEST_F(IvicCancellation, AThreadWithAsynchronousCancellationCancelledWhileItCallsEndsAndTheProcessLives) {
  if (!kStormProgramBuilt) GTEST_SKIP() << "built without the storm program";
  const vatolbo::test::ChildEnd simulated = RunCancelStorm("spaced", "get_timeout", 1);
  EXPECT_TRUE(simulated.ExitedWith(0)) << "simulated: " << DescribeStormEnd(simulated);
  RunningEmulator emulator;
  const vatolbo::test::ChildEnd onInstrument = RunCancelStorm("spaced", "get", 1, emulator.resource());
  EXPECT_TRUE(onInstrument.ExitedWith(0)) << "queries: " << DescribeStormEnd(onInstrument);
}

// Asynchronous cancellations at every instant of a call, its first and last
// instructions included: a caller of each kind
// (tests/ivic/cancel_storm/cancel_storm_callers.c) on a simulated session
// is cancelled 0 to 200 us after it started, 3000 times, each kind in a
// process of its own and a test of its own. Each ends cancelled, the lock
// of its session is free and the session answers, and the heap does not
// grow; a frame that cannot be unwound from where the cancellation landed
// would end the process with SIGABRT, and a lock a cancelled thread left
// held (the session's, the C library's) would hang it.
struct StormKind {
  const char* name;
  const char* caller;
  unsigned seed;
};
void PrintTo(const StormKind& kind, std::ostream* os) { *os << kind.name; }

class CancelStorm : public IvicCancellation, public testing::WithParamInterface<StormKind> {};

TEST_P(CancelStorm, AsynchronousCancellationsAtAnyInstantOfACallEndTheCallerOnly) {
  if (!kStormProgramBuilt) GTEST_SKIP() << "built without the storm program";
  const vatolbo::test::ChildEnd end = RunCancelStorm("storm", GetParam().caller, GetParam().seed);
  EXPECT_TRUE(end.ExitedWith(0)) << DescribeStormEnd(end);
}

INSTANTIATE_TEST_SUITE_P(Callers, CancelStorm,
                         testing::Values(StormKind{"Set", "set", 1}, StormKind{"Get", "get", 2},
                                         // LockSession, and UnlockSession in the cleanup handler
                                         StormKind{"LockUnlock", "lock_unlock", 3},
                                         // a refused set, then GetError
                                         StormKind{"RefusedSetGetError", "refused_get_error", 4},
                                         StormKind{"ErrorMessage", "error_message", 5},
                                         // simulated init and close
                                         StormKind{"InitClose", "init_close", 6}),
                         [](const testing::TestParamInfo<StormKind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
