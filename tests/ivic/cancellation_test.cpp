// Threads cancelled around the C functions: every call gives the caller's
// cancel state and type back, a cancellation that came while a call ran is
// acted on as it returns (vatolbo_LockSession leaves it to the thread's next
// cancellation point), and a thread with asynchronous cancellation that is
// cancelled while it calls ends with the process alive.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "include/vatolbo.h"
#include "platform/ivi_session/ivi_session.h"
#include "tests/ivic/cancel_storm_callers.h"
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

// A thread with asynchronous cancellation calls in a loop and is cancelled
// after a while, several times over, in a child process (where a crash
// ends only the child): it ends cancelled, the lock of its session is free
// and the session answers. Each failure is an exit status of its own.
void CancelAsynchronousCallers(const std::function<ViSession()>& open, const std::function<ViStatus(ViSession)>& call) {
  const ViSession vi = open();
  for (int round = 0; round < 8; ++round) {
    struct Caller {
      ViSession vi;
      const std::function<ViStatus(ViSession)>* call;
      std::atomic<int> calls{0};
    } caller{vi, &call};
    pthread_t thread;
    if (pthread_create(
            &thread, nullptr,
            [](void* arg) -> void* {
              auto* c = static_cast<Caller*>(arg);
              pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
              for (;;) {
                (*c->call)(c->vi);
                c->calls.fetch_add(1, std::memory_order_relaxed);
              }
            },
            &caller) != 0)
      _exit(10);
    // Cancelled once it is in its loop, 1 to 20 ms later.
    while (caller.calls.load() < 2) std::this_thread::sleep_for(100us);
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + round * 19 / 7));
    pthread_cancel(thread);
    void* result = nullptr;
    pthread_join(thread, &result);
    if (result != PTHREAD_CANCELED) _exit(11);
    if (!IviSessionTryLock(vi)) _exit(12);
    IviSession_Unlock(vi, nullptr);
    if (call(vi) != VI_SUCCESS) _exit(13);
  }
  if (vatolbo_close(vi) != VI_SUCCESS) _exit(14);
}

TEST_F(IvicCancellation, AThreadWithAsynchronousCancellationCancelledWhileItCallsEndsAndTheProcessLives) {
  const vatolbo::test::ChildEnd simulated = vatolbo::test::RunInChild(
      []() -> int {
        CancelAsynchronousCallers([] { return OpenSimulated(); },
                                  [](ViSession vi) {
                                    ViInt32 timeout = 0;
                                    return vatolbo_GetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, &timeout);
                                  });
        std::exit(0);  // not _exit: the leak check runs as the child ends
      },
      120s);
  EXPECT_TRUE(simulated.ExitedWith(0)) << simulated.Describe();
  const vatolbo::test::ChildEnd onInstrument = vatolbo::test::RunInChild(
      []() -> int {
        {
          RunningEmulator emulator;
          CancelAsynchronousCallers([&] { return OpenSession(emulator.resource(), "Cache=false"); },
                                    [](ViSession vi) {
                                      ViReal64 value = 0;
                                      return vatolbo_GetAttributeViReal64(vi, "OutputPhase1",
                                                                          VATOLBO_ATTR_VOLTAGE_LEVEL, &value);
                                    });
        }
        std::exit(0);
      },
      120s);
  EXPECT_TRUE(onInstrument.ExitedWith(0)) << onInstrument.Describe();
}

// Asynchronous cancellations at every instant of a call, its first and last
// instructions included: a caller of each kind (tests/ivic/cancel_storm_callers.c)
// is cancelled 0 to 200 µs after it started, thousands of times, each kind
// in a child process. Each ends cancelled, the lock of its session is free
// and the session answers; a frame that cannot be unwound from where the
// cancellation landed would end the child with SIGABRT.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kStormRounds = 1000;  // threads start slowly under the sanitizers
#else
constexpr int kStormRounds = 3000;
#endif

int CancelStorm(void* (*caller)(void*), unsigned seed) {
  const ViSession vi = OpenSimulated();
  std::minstd_rand random(seed);
  std::uniform_int_distribution<int> delayNs(0, 200'000);
  for (int round = 0; round < kStormRounds; ++round) {
    storm_caller c{vi, 0};
    pthread_t thread;
    if (pthread_create(&thread, nullptr, caller, &c) != 0) return 10;
    while (std::atomic_ref<int>(c.started).load(std::memory_order_acquire) == 0) std::this_thread::yield();
    const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(delayNs(random));
    while (std::chrono::steady_clock::now() < until) {
    }
    pthread_cancel(thread);
    void* result = nullptr;
    pthread_join(thread, &result);
    if (result != PTHREAD_CANCELED) return 11;
    if (!IviSessionTryLock(vi)) return 12;
    IviSession_Unlock(vi, nullptr);
    ViReal64 value = 0;
    if (vatolbo_GetAttributeViReal64(vi, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &value) != VI_SUCCESS)
      return 13;
  }
  return vatolbo_close(vi) == VI_SUCCESS ? 0 : 14;
}

TEST_F(IvicCancellation, AsynchronousCancellationsAtAnyInstantOfACallEndTheCallerOnly) {
  const struct {
    const char* name;
    void* (*caller)(void*);
  } kinds[] = {
      {"set", storm_set},
      {"get", storm_get},
      {"LockSession and UnlockSession in the cleanup handler", storm_lock_unlock},
      {"refused set and GetError", storm_refused_get_error},
      {"error_message", storm_error_message},
      {"simulated init and close", storm_init_close},
  };
  unsigned seed = 1;
  for (const auto& kind : kinds) {
    const vatolbo::test::ChildEnd end = vatolbo::test::RunInChild(
        [&]() -> int {
          const int code = CancelStorm(kind.caller, seed);
          if (code != 0) _exit(code);
          std::exit(0);  // not _exit: the leak check runs as the child ends
        },
        300s);
    EXPECT_TRUE(end.ExitedWith(0))
        << kind.name << ": " << end.Describe()
        << " (10 no thread, 11 not cancelled, 12 lock held, 13 no answer, 14 no close)";
    ++seed;
  }
}

}  // namespace
