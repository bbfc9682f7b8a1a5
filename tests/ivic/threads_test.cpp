// The C API from several threads: the session lock, calls racing close,
// handles that outlive their session, the tables' first use, calls made as
// a thread ends, and a thread cancelled inside a call.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "core/ivi_interfaces.h"
#include "ivic/attribute_rows.h"
#include "ivic/driver_link.h"
#include "ivic/status_tables.h"
#include "ivic/status_translation.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/ivi_session/ivi_session.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::kEventLimit;
using vatolbo::test::RunningEmulator;
namespace fault = vatolbo::emulator::fault;

class IvicThreads : public IvicTest {};

// Where a thread's last call runs: in a thread_local's destructor, in a key
// destructor, or in a key destructor's second round, after every key
// destructor of the first (the library's own among them).
enum class ThreadEnd { kThreadLocal, kKey, kLaterKeyRound };
constexpr ThreadEnd kThreadEnds[] = {ThreadEnd::kThreadLocal, ThreadEnd::kKey, ThreadEnd::kLaterKeyRound};

const char* Name(ThreadEnd where) {
  switch (where) {
    case ThreadEnd::kThreadLocal:
      return "thread_local destructor";
    case ThreadEnd::kKey:
      return "key destructor";
    case ThreadEnd::kLaterKeyRound:
      return "key destructor, second round";
  }
  return "";
}

struct EndCall {
  std::function<void()> call;
  pthread_key_t key{};
  int rounds = 1;  // key destructor rounds until the call
};

// Made on the thread before the library's own state, so destroyed after it.
struct CallOnDestruction {
  EndCall* end = nullptr;
  ~CallOnDestruction() {
    if (end != nullptr) end->call();
  }
};
thread_local CallOnDestruction t_callOnDestruction;

void CallFromKey(void* value) {
  auto* end = static_cast<EndCall*>(value);
  if (--end->rounds > 0 && pthread_setspecific(end->key, end) == 0) return;
  end->call();
}

// Runs `body` on a new thread and `atEnd` on that thread as it ends. The
// calls at the end report through the caller's variables: the test's own
// per-thread state may be gone by then.
void RunThenAtThreadEnd(ThreadEnd where, const std::function<void()>& body, std::function<void()> atEnd) {
  EndCall end{std::move(atEnd)};
  end.rounds = where == ThreadEnd::kLaterKeyRound ? 2 : 1;
  ASSERT_EQ(pthread_key_create(&end.key, CallFromKey), 0);
  std::thread([&] {
    if (where == ThreadEnd::kThreadLocal) t_callOnDestruction.end = &end;
    body();
    if (where != ThreadEnd::kThreadLocal) pthread_setspecific(end.key, &end);
  }).join();
  pthread_key_delete(end.key);
}

ViStatus GetTimeout(ViSession vi) {
  ViInt32 timeout = 0;
  return vatolbo_GetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, &timeout);
}

TEST_F(IvicThreads, ACallOnAnotherSessionAtAThreadsEndLeavesBothSessionsWhole) {
  for (const ThreadEnd where : kThreadEnds) {
    SCOPED_TRACE(Name(where));
    const ViSession a = OpenSimulated();
    const ViSession b = OpenSimulated();
    ViStatus atEnd = -1;
    RunThenAtThreadEnd(
        where, [&] { EXPECT_EQ(GetTimeout(a), VI_SUCCESS); },
        [&] {
          ViStatus code = -1;
          ViChar text[256];
          atEnd = vatolbo_GetError(b, &code, sizeof text, text);
        });
    EXPECT_EQ(atEnd, VI_SUCCESS);
    EXPECT_EQ(GetTimeout(a), VI_SUCCESS);
    EXPECT_EQ(GetTimeout(b), VI_SUCCESS);
    EXPECT_EQ(vatolbo_close(a), VI_SUCCESS);
    EXPECT_EQ(vatolbo_close(b), VI_SUCCESS);
  }
}

TEST_F(IvicThreads, AThreadClosesItsOwnSessionAsItEnds) {
  for (const ThreadEnd where : kThreadEnds) {
    SCOPED_TRACE(Name(where));
    const ViSession vi = OpenSimulated();
    // This thread's last find is another session: only the table and the
    // ending thread hold vi.
    const ViSession other = OpenSimulated();
    ViStatus closed = -1;
    ViStatus afterwards = -1;
    RunThenAtThreadEnd(
        where, [&] { EXPECT_EQ(GetTimeout(vi), VI_SUCCESS); },
        [&] {
          closed = vatolbo_close(vi);
          afterwards = GetTimeout(vi);
        });
    EXPECT_EQ(closed, VI_SUCCESS);
    EXPECT_EQ(Hex(afterwards), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
    EXPECT_EQ(Hex(GetTimeout(vi)), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
    EXPECT_EQ(vatolbo_close(other), VI_SUCCESS);
  }
}

// The thread's record on VI_NULL, made before its end or first at its end,
// is read at the end and leaves nothing behind (the leak check runs at
// exit).
TEST_F(IvicThreads, AnErrorOnVINullAtAThreadsEndIsRecordedAndFreed) {
  const auto unknownAttribute = [] {
    ViInt32 value = 0;
    return vatolbo_GetAttributeViInt32(VI_NULL, "", 999, &value);
  };
  for (const bool recordedBefore : {true, false}) {
    for (const ThreadEnd where : kThreadEnds) {
      SCOPED_TRACE(std::string(Name(where)) + (recordedBefore ? ", recorded before" : ", first at the end"));
      ViStatus failed = 0;
      RecordedError read;
      RunThenAtThreadEnd(
          where, [&] { EXPECT_EQ(recordedBefore ? unknownAttribute() : VATOLBO_ERROR_INVALID_ATTRIBUTE,
                                 VATOLBO_ERROR_INVALID_ATTRIBUTE); },
          [&] {
            failed = unknownAttribute();
            read = TakeError(VI_NULL);
          });
      EXPECT_EQ(Hex(failed), Hex(VATOLBO_ERROR_INVALID_ATTRIBUTE));
      EXPECT_EQ(Hex(read.status), Hex(VATOLBO_ERROR_INVALID_ATTRIBUTE));
      EXPECT_FALSE(read.text.empty());
    }
  }
}

// Cancelled while it waits for ever on a reply that never comes: the
// thread ends, the lock it held is free, and the next command is answered
// on a new connection.
TEST_F(IvicThreads, AThreadCancelledInABlockingReadEndsAndLeavesTheSessionUsable) {
  RunningEmulator emulator;
  const ViSession vi = OpenSession(emulator.resource(), "");
  ASSERT_EQ(vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, -1), VI_SUCCESS);
  emulator->add_fault(fault::no_reply("VOLT?"));
  emulator->clear_received();
  struct Reader {
    ViSession vi;
    std::atomic<bool> reading{false};
    ViStatus read = 0;  // stays 0: the read never returns
  } reader{vi};
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, nullptr,
                [](void* arg) -> void* {
                  auto* r = static_cast<Reader*>(arg);
                  ViByte command[] = {'V', 'O', 'L', 'T', '?', '\n'};
                  ViInt64 count = 0;
                  if (vatolbo_viWrite(r->vi, sizeof command, command, &count) != VI_SUCCESS) return nullptr;
                  r->reading = true;
                  ViByte reply[64];
                  r->read = vatolbo_viRead(r->vi, sizeof reply, reply, &count);
                  return nullptr;
                },
                &reader),
            0);
  // A cancellation that comes before the read waits is acted on where it
  // waits.
  ASSERT_TRUE(emulator->wait_for_received(1, kEventLimit));
  const auto deadline = std::chrono::steady_clock::now() + kEventLimit;
  while (!reader.reading && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(reader.reading);
  ASSERT_EQ(pthread_cancel(thread), 0);
  void* result = nullptr;
  ASSERT_EQ(pthread_join(thread, &result), 0);
  EXPECT_EQ(result, PTHREAD_CANCELED);
  EXPECT_EQ(reader.read, 0);

  ASSERT_TRUE(IviSessionTryLock(vi)) << "the cancelled call let go of the session lock";
  ASSERT_EQ(IviSession_Unlock(vi, nullptr), 0);
  ASSERT_EQ(vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, 5000), VI_SUCCESS);
  ViInt16 result16 = -1;
  ViChar message[256];
  EXPECT_EQ(vatolbo_self_test(vi, &result16, message), VI_SUCCESS) << TakeError(vi).text;
  EXPECT_EQ(result16, 0);
  EXPECT_TRUE(emulator->wait_for_open_connections(1, kEventLimit));
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

TEST_F(IvicThreads, ALockHolderKeepsAnotherThreadsCallWaiting) {
  RunningEmulator emulator;
  const ViSession vi = OpenSession(emulator.resource(), "");
  emulator->clear_received();

  ViBoolean hasLock = VI_FALSE;
  ASSERT_EQ(vatolbo_LockSession(vi, &hasLock), VI_SUCCESS);
  ViStatus waited = -1;
  std::thread other([&] { waited = vatolbo_reset(vi); });
  while (IviSessionLockWaiters(vi) == 0) std::this_thread::yield();

  // The holder's own calls take the lock again and go first.
  ViInt16 result = 0;
  ViChar message[256];
  EXPECT_EQ(vatolbo_self_test(vi, &result, message), VI_SUCCESS);
  EXPECT_EQ(vatolbo_LockSession(vi, &hasLock), VI_SUCCESS) << "already held: nothing to do";
  EXPECT_EQ(vatolbo_UnlockSession(vi, &hasLock), VI_SUCCESS);
  EXPECT_EQ(hasLock, VI_FALSE);
  other.join();

  EXPECT_EQ(waited, VI_SUCCESS);
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{"*TST?", "*RST;*OPC?"}));
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

TEST_F(IvicThreads, UnlockByAThreadThatDoesNotHoldTheLockIsRefused) {
  const ViSession vi = OpenSimulated();
  ASSERT_EQ(vatolbo_LockSession(vi, nullptr), VI_SUCCESS);
  ViStatus refused = 0;
  ViBoolean otherHasLock = VI_TRUE;
  std::thread([&] { refused = vatolbo_UnlockSession(vi, &otherHasLock); }).join();
  EXPECT_EQ(Hex(refused), Hex(VATOLBO_ERROR_SESSION_NOT_LOCKED));
  EXPECT_EQ(otherHasLock, VI_TRUE);
  EXPECT_EQ(vatolbo_UnlockSession(vi, nullptr), VI_SUCCESS) << "the refusal took nothing away";
  EXPECT_EQ(vatolbo_UnlockSession(vi, nullptr), VATOLBO_ERROR_SESSION_NOT_LOCKED);
  // A refusal is recorded on the session only while no other thread holds
  // the lock: the other thread's was not, the last one is.
  const RecordedError recorded = TakeError(vi);
  EXPECT_EQ(Hex(recorded.status), Hex(VATOLBO_ERROR_SESSION_NOT_LOCKED));
  EXPECT_EQ(recorded.text, "The calling thread does not hold the session lock.");
  ViChar text[VATOLBO_TEXT_BUFFER_SIZE];
  EXPECT_EQ(vatolbo_error_message(VI_NULL, VATOLBO_ERROR_SESSION_NOT_LOCKED, text), VI_SUCCESS);
  EXPECT_STREQ(text, recorded.text.c_str());
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

TEST_F(IvicThreads, CallsRacingCloseFailCleanly) {
  const std::set<ViStatus> allowed = {VI_SUCCESS, VATOLBO_ERROR_NOT_INITIALIZED,
                                      VATOLBO_ERROR_INVALID_SESSION_HANDLE};
  for (int round = 0; round < 10; ++round) {
    const ViSession vi = OpenSimulated();
    constexpr int kThreads = 4;
    std::atomic<int> started{0};
    std::vector<std::set<ViStatus>> seen(kThreads);
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
      callers.emplace_back([&, t] {
        ViChar a[256];
        ViChar b[256];
        ViInt16 result = 0;
        ViStatus status = VI_SUCCESS;
        for (int i = 0; status != VATOLBO_ERROR_INVALID_SESSION_HANDLE; ++i) {
          switch (i % 3) {
            case 0: status = vatolbo_reset(vi); break;
            case 1: status = vatolbo_self_test(vi, &result, a); break;
            default: status = vatolbo_revision_query(vi, a, b); break;
          }
          seen[t].insert(status);
          if (i == 0) ++started;
        }
      });
    }
    while (started.load() < kThreads) std::this_thread::yield();
    EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
    for (std::thread& c : callers) c.join();
    for (const std::set<ViStatus>& statuses : seen)
      for (ViStatus status : statuses) EXPECT_TRUE(allowed.count(status)) << Hex(status);
  }
}

// Selector calls from several threads on two sessions, while the driver of
// one is closed and initialised again behind it and then the session is
// closed: the other session answers every call, the first only as its
// driver's state allows.
TEST_F(IvicThreads, SelectorCallsRacingReinitializeAndClose) {
  const ViSession changing = OpenSimulated();
  const ViSession steady = OpenSimulated();
  const char* const selectors[] = {"OutputPhase1", "OutputPhase2", "OutputPhase1-OutputPhase3",
                                   "OutputPhase3,OutputPhase1"};
  constexpr int kThreads = 4;
  std::atomic<bool> stop{false};
  std::atomic<int> started{0};
  std::vector<std::set<ViStatus>> seen(kThreads), seenSteady(kThreads);
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; !stop.load(); ++i) {
        const char* selector = selectors[(i + t) % 4];
        ViReal64 level = 0;
        seen[t].insert(vatolbo_SetAttributeViReal64(changing, selector, VATOLBO_ATTR_VOLTAGE_LEVEL, i));
        seen[t].insert(
            vatolbo_GetAttributeViReal64(changing, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &level));
        seenSteady[t].insert(vatolbo_SetAttributeViReal64(steady, selector, VATOLBO_ATTR_VOLTAGE_LEVEL, i));
        seenSteady[t].insert(
            vatolbo_GetAttributeViReal64(steady, "OutputPhase2", VATOLBO_ATTR_VOLTAGE_LEVEL, &level));
        if (i == 0) ++started;
      }
    });
  }
  while (started.load() < kThreads) std::this_thread::yield();
  {
    ComPtr<IUnknown> object;
    ASSERT_EQ(GetDriverFromSession(changing, object.ReleaseAndGetAddressOf()), VI_SUCCESS);
    ComPtr<IIviDriver> driver;
    ASSERT_TRUE(SUCCEEDED(object.As(&driver)));
    const BStr resource = BStr::FromUtf8("GPIB0::1::INSTR");
    const BStr options = BStr::FromUtf8("Simulate=true");
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(driver->Close(), S_OK);
      std::this_thread::yield();
      EXPECT_EQ(driver->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options), S_OK);
    }
  }
  EXPECT_EQ(vatolbo_close(changing), VI_SUCCESS);
  stop = true;
  for (std::thread& c : callers) c.join();
  EXPECT_EQ(vatolbo_close(steady), VI_SUCCESS);

  const std::set<ViStatus> allowed = {VI_SUCCESS, VATOLBO_ERROR_NOT_INITIALIZED,
                                      VATOLBO_ERROR_INVALID_SESSION_HANDLE};
  for (int t = 0; t < kThreads; ++t) {
    for (ViStatus status : seen[t]) EXPECT_TRUE(allowed.count(status)) << Hex(status);
    EXPECT_EQ(seenSteady[t], std::set<ViStatus>{VI_SUCCESS});
  }
}

TEST_F(IvicThreads, AnOldHandleNeverReachesANewSession) {
  constexpr int kThreads = 4;
  constexpr int kSessions = 8;
  std::vector<std::vector<ViSession>> handles(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int s = 0; s < kSessions; ++s) {
        const ViSession vi = OpenSimulated();
        EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
        handles[t].push_back(vi);
        for (ViSession old : handles[t]) EXPECT_EQ(vatolbo_reset(old), VATOLBO_ERROR_INVALID_SESSION_HANDLE);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<ViSession> unique;
  for (const auto& list : handles) unique.insert(list.begin(), list.end());
  EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kSessions));
}

TEST_F(IvicThreads, TablesAreBuiltOnceUnderConcurrentFirstUse) {
  constexpr int kThreads = 8;
  std::barrier start(kThreads);
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (const StatusMapRow& row : StatusMapRows())
        if (HResultToViStatus(VI_NULL, row.hr) != row.status) ++mismatches[t];
      for (const StatusTextRow& row : StatusTextRows()) {
        ViChar text[256];
        if (vatolbo_error_message(VI_NULL, row.status, text) != VI_SUCCESS || row.text != text) ++mismatches[t];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

TEST_F(IvicThreads, TheAttributeTableIsBuiltOnceUnderConcurrentFirstUse) {
  constexpr int kThreads = 8;
  std::barrier start(kThreads);
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      // Each id reaches its own row: a typed function of another type is
      // refused for the type, not for an unknown id.
      for (const AttributeRow& row : AttributeRows()) {
        const ViStatus status = row.type == AttributeType::Real64
                                    ? vatolbo_SetAttributeViInt64(VI_NULL, "", row.id, 0)
                                    : vatolbo_SetAttributeViReal64(VI_NULL, "", row.id, 0);
        if (status != VATOLBO_ERROR_TYPES_DO_NOT_MATCH) ++mismatches[t];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

}  // namespace
