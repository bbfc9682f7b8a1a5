// The session lock makes C calls one unit: every call holds it from the
// driver fetch until its member calls have returned, so a thread that takes
// it waits for a call already running, and a raw exchange held under it is
// never split by another thread's call. Against an instrument of the
// tests' own that answers each query after a delay. Every error recorded
// on a session is recorded under its lock, so the holder reads its own;
// the lock belongs to its thread alone, also after that thread ended.
#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "include/vatolbo.h"
#include "platform/ivi_session/ivi_session.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/line_peer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vatolbo::test::LinePeer;

std::string Number(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end) + "\n";
}

// Data points answered `delay` late with their own values; the usual
// answers to anything else.
LinePeer::Answer DataPointsAfter(std::chrono::milliseconds delay) {
  return [delay](std::string_view line) -> std::vector<LinePeer::Piece> {
    if (const double value = LinePeer::DataPointValue(line); value != 0) return {{delay, Number(value)}};
    return LinePeer::Usual(line);
  };
}

class SessionLock : public IvicTest {
 protected:
  // Waits until the peer has received a data point query: the call that
  // sent it is running.
  static void WaitForQuery(const LinePeer& peer) {
    for (;;) {
      for (const std::string& line : peer.lines())
        if (LinePeer::DataPointValue(line) != 0) return;
      std::this_thread::sleep_for(1ms);
    }
  }

  ViSession Open(const LinePeer& peer, ViInt32 timeoutMs) {
    const ViSession vi = OpenSession(peer.resource(), "");
    EXPECT_EQ(vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, timeoutMs), VI_SUCCESS);
    return vi;
  }
};

TEST_F(SessionLock, ALockWaitsForACallAlreadyRunning) {
  LinePeer peer(DataPointsAfter(600ms));
  const ViSession vi = Open(peer, 2000);
  ViReal64 value = 0;
  ViStatus status = -1;
  std::thread caller([&] { status = vatolbo_QueryDataPoint(vi, "Bank4", 500, &value); });
  WaitForQuery(peer);
  const auto asked = Clock::now();
  ViBoolean held = VI_FALSE;
  ASSERT_EQ(vatolbo_LockSession(vi, &held), VI_SUCCESS);
  // The reply comes 600 ms after the query: not before it is read does the
  // call return and the lock become free.
  EXPECT_GT(Clock::now() - asked, 300ms) << "the lock was granted while another thread's call ran";
  EXPECT_EQ(vatolbo_UnlockSession(vi, &held), VI_SUCCESS);
  caller.join();
  EXPECT_EQ(status, VI_SUCCESS);
  EXPECT_EQ(value, 5000500.25);
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// Raw exchanges held under the lock beside formatted calls that do not
// take it: each call reads its own reply, never the other's.
TEST_F(SessionLock, ARawExchangeUnderTheLockIsNeverSplitByAnotherThreadsCall) {
  LinePeer peer(DataPointsAfter(0ms));
  const ViSession vi = Open(peer, 1000);
  std::atomic<int> next{1};
  std::atomic<int> wrong{0};
  std::atomic<int> failed{0};
  const auto deadline = Clock::now() + 2500ms;
  const auto raw = [&] {
    while (Clock::now() < deadline) {
      const int point = next++;
      const std::string command = "WAVE:DATA:POIN? 5," + std::to_string(point) + "\n";
      std::vector<ViByte> bytes(command.begin(), command.end());
      ViByte reply[64];
      ViInt64 count = 0;
      ViBoolean held = VI_FALSE;
      vatolbo_LockSession(vi, &held);
      const ViStatus wrote = vatolbo_viWrite(vi, static_cast<ViInt64>(bytes.size()), bytes.data(), &count);
      const ViStatus read = wrote == VI_SUCCESS ? vatolbo_viRead(vi, sizeof reply, reply, &count) : wrote;
      vatolbo_UnlockSession(vi, &held);
      if (read != VI_SUCCESS) {
        ++failed;
        continue;
      }
      if (std::string(reply, reply + count) != Number(5e6 + point + 0.25)) ++wrong;
    }
  };
  const auto formatted = [&] {
    while (Clock::now() < deadline) {
      const int point = next++;
      ViReal64 value = 0;
      if (vatolbo_QueryDataPoint(vi, "Bank4", point, &value) != VI_SUCCESS) {
        ++failed;
        continue;
      }
      if (value != 5e6 + point + 0.25) ++wrong;
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) threads.emplace_back(raw);
  for (int i = 0; i < 2; ++i) threads.emplace_back(formatted);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(failed.load(), 0);
  EXPECT_GT(next.load(), 50);
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// The holder of the lock calls freely, on every path: attributes by id and
// by name, selectors of several items, methods, the inherent functions.
TEST_F(SessionLock, TheHolderCallsEveryKindOfFunctionWithoutWaiting) {
  const ViSession vi = OpenSimulated();
  ViBoolean held = VI_FALSE;
  ASSERT_EQ(vatolbo_LockSession(vi, &held), VI_SUCCESS);
  std::atomic<bool> otherDone{false};
  std::thread other([&] {
    ViReal64 volts = 0;
    vatolbo_GetAttributeViReal64(vi, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &volts);
    otherDone = true;
  });
  EXPECT_EQ(vatolbo_SetAttributeViReal64(vi, "OutputPhase1-OutputPhase3", VATOLBO_ATTR_VOLTAGE_LEVEL, 120),
            VI_SUCCESS);
  ViReal64 volts = 0;
  EXPECT_EQ(vatolbo_GetAttributeViReal64(vi, "OutputPhase3,OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &volts),
            VI_SUCCESS);
  EXPECT_EQ(volts, 120);
  ViChar text[256];
  ViChar instrument[256];
  EXPECT_EQ(vatolbo_revision_query(vi, text, instrument), VI_SUCCESS);
  EXPECT_EQ(vatolbo_reset(vi), VI_SUCCESS);
  EXPECT_EQ(vatolbo_InvalidateAllAttributes(vi), VI_SUCCESS);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(otherDone.load()) << "another thread's call ran inside the holder's unit";
  EXPECT_EQ(vatolbo_UnlockSession(vi, &held), VI_SUCCESS);
  other.join();
  EXPECT_TRUE(otherDone.load());
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// Close waits for the call that runs, which reads its own reply.
TEST_F(SessionLock, CloseWaitsForTheRunningCall) {
  LinePeer peer(DataPointsAfter(400ms));
  const ViSession vi = Open(peer, 2000);
  ViStatus running = -1;
  ViReal64 value = 0;
  std::thread caller([&] { running = vatolbo_QueryDataPoint(vi, "Bank2", 7, &value); });
  WaitForQuery(peer);
  const auto asked = Clock::now();
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
  EXPECT_GT(Clock::now() - asked, 200ms) << "closed while a call ran";
  caller.join();
  EXPECT_EQ(running, VI_SUCCESS);
  EXPECT_EQ(value, 3000007.25);
}

// A call waiting for the lock of a session that its holder closes fails as
// any call on a closed session does.
TEST_F(SessionLock, ACallWaitingForTheLockOfASessionThatClosesIsRefused) {
  const ViSession vi = OpenSimulated();
  ASSERT_EQ(vatolbo_LockSession(vi, nullptr), VI_SUCCESS);
  ViStatus waited = -1;
  std::thread late([&] {
    ViReal64 volts = 0;
    waited = vatolbo_GetAttributeViReal64(vi, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &volts);
  });
  while (IviSessionLockWaiters(vi) == 0) std::this_thread::yield();
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
  late.join();
  EXPECT_EQ(Hex(waited), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
  ViReal64 volts = 0;
  EXPECT_EQ(Hex(vatolbo_GetAttributeViReal64(vi, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &volts)),
            Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
}

// Another thread's refusal while the lock is held: a refusal by id, type
// or access waits for the holder like any call and is recorded after the
// unit; an unlock by a thread that holds nothing is refused at once and
// leaves the holder's record alone. Inside the unit the holder reads the
// error of its own failing call, and none after its own successful one.
TEST_F(SessionLock, TheHolderReadsOnlyItsOwnErrors) {
  struct Case {
    const char* name;
    std::function<ViStatus(ViSession)> call;
    ViStatus status;
    bool waits;  // for the holder; then recorded after the unit
  };
  const Case cases[] = {
      {"unknown id",
       [](ViSession vi) {
         ViInt32 value = 0;
         return vatolbo_GetAttributeViInt32(vi, "", 42, &value);
       },
       VATOLBO_ERROR_INVALID_ATTRIBUTE, true},
      {"wrong type",
       [](ViSession vi) {
         ViReal64 value = 0;
         return vatolbo_GetAttributeViReal64(vi, "", VATOLBO_ATTR_IO_TIMEOUT, &value);
       },
       VATOLBO_ERROR_TYPES_DO_NOT_MATCH, true},
      {"read-only",
       [](ViSession vi) {
         return vatolbo_SetAttributeViString(vi, "", VATOLBO_ATTR_SPECIFIC_DRIVER_PREFIX, "x");
       },
       VATOLBO_ERROR_ATTR_NOT_WRITABLE, true},
      {"unlock without the lock", [](ViSession vi) { return vatolbo_UnlockSession(vi, VI_NULL); },
       VATOLBO_ERROR_SESSION_NOT_LOCKED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ViSession vi = OpenSimulated();
    ViBoolean held = VI_FALSE;
    ASSERT_EQ(vatolbo_LockSession(vi, &held), VI_SUCCESS);
    ASSERT_EQ(vatolbo_ClearError(vi), VI_SUCCESS);
    std::atomic<bool> done{false};
    ViStatus status = VI_SUCCESS;
    std::thread other([&] {
      status = c.call(vi);
      done = true;
    });
    const auto deadline = Clock::now() + 20s;
    while (!done && IviSessionLockWaiters(vi) == 0 && Clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(done.load(), !c.waits) << (c.waits ? "ran inside the holder's unit" : "waited for the holder");

    EXPECT_EQ(Hex(vatolbo_ConfigureVoltageLevel(vi, "[]", 1.0)), Hex(VATOLBO_ERROR_BADLY_FORMED_SELECTOR));
    EXPECT_EQ(Hex(TakeError(vi).status), Hex(VATOLBO_ERROR_BADLY_FORMED_SELECTOR));
    ViInt32 timeout = 0;
    EXPECT_EQ(vatolbo_GetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, &timeout), VI_SUCCESS);
    EXPECT_EQ(Hex(TakeError(vi).status), Hex(VI_SUCCESS));
    EXPECT_EQ(vatolbo_UnlockSession(vi, &held), VI_SUCCESS);

    other.join();
    EXPECT_EQ(Hex(status), Hex(c.status));
    EXPECT_EQ(Hex(TakeError(vi).status), Hex(c.waits ? c.status : VI_SUCCESS));
    EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
  }
}

// A lock stays with the thread that took it, also after that thread ended:
// no later thread unlocks it (each gets a refusal that records nothing and
// changes nothing), and a later thread's lock waits until the session goes.
// A bare session of the session library, which the lock functions take as
// they take a driver's: one that stays locked cannot be closed.
TEST_F(SessionLock, ALockWhoseThreadEndedStaysHeld) {
  ViSession vi = VI_NULL;
  ASSERT_EQ(IviSession_New(&vi), VI_SUCCESS);
  std::thread([&] { EXPECT_EQ(vatolbo_LockSession(vi, nullptr), VI_SUCCESS); }).join();

  for (int thread = 0; thread < 12; ++thread) {
    SCOPED_TRACE(thread);
    std::thread([&] {
      ViBoolean hasLock = VI_TRUE;
      EXPECT_EQ(Hex(vatolbo_UnlockSession(vi, VI_NULL)), Hex(VATOLBO_ERROR_SESSION_NOT_LOCKED));
      EXPECT_EQ(Hex(vatolbo_UnlockSession(vi, &hasLock)), Hex(VATOLBO_ERROR_SESSION_NOT_LOCKED));
      EXPECT_EQ(hasLock, VI_TRUE);
    }).join();
  }
  EXPECT_EQ(Hex(TakeError(vi).status), Hex(VI_SUCCESS)) << "a refusal was recorded under another's lock";

  std::atomic<bool> locked{false};
  ViStatus waited = VI_SUCCESS;
  std::thread late([&] {
    ViBoolean hasLock = VI_FALSE;
    waited = vatolbo_LockSession(vi, &hasLock);
    locked = true;
  });
  const auto deadline = Clock::now() + 20s;
  while (!locked && IviSessionLockWaiters(vi) == 0 && Clock::now() < deadline) std::this_thread::yield();
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(locked.load()) << "a new thread took the lock of a thread that ended";
  EXPECT_EQ(IviSession_Dispose(vi), VI_SUCCESS);
  late.join();
  EXPECT_EQ(Hex(waited), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
}

}  // namespace
