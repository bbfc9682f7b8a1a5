// The IVI-C session library: handles, data pointers, recorded errors and
// the per-thread recursive lock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ivi_session/ivi_session.h"

namespace {

// If creation fails the test goes on with 0, which is never a session's handle.
uint32_t NewSession() {
  uint32_t vi = 0;
  EXPECT_EQ(IviSession_New(&vi), 0);
  return vi;
}

// Here status and text are what the session had recorded, while result is what the
// IviSession_GetError call itself returned.
struct Recorded {
  int32_t status = 0;
  std::string text;
  int32_t result = 0;
};

// A read with a real buffer also removes the error. The buffer is filled with 'x', so the text is
// right only if the call wrote it and ended it with a null character.
Recorded TakeError(uint32_t vi, int32_t bufferSize = 256) {
  Recorded r;
  std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 1, 'x');
  r.result = IviSession_GetError(vi, bufferSize, &r.status, buffer.data());
  r.text.assign(buffer.data());
  return r;
}

// Spins until a thread waits for vi's lock.
void AwaitWaiter(uint32_t vi) {
  while (IviSessionLockWaiters(vi) == 0) std::this_thread::yield();
}

// With handles n and n + 1 issued and n disposed, the next is n + 2. An old handle therefore
// cannot come to mean a newer session.
TEST(SessionLibrary, HandlesCountUpAndAreNeverIssuedAgain) {
  const uint32_t first = NewSession();
  const uint32_t second = NewSession();
  EXPECT_NE(first, 0u);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(IviSession_Dispose(first), 0);
  const uint32_t third = NewSession();
  EXPECT_EQ(third, second + 1);
  // Points at itself merely to be non-null, so the null below must have been written by the
  // failing call.
  void* data = &data;
  EXPECT_EQ(IviSession_GetDataPtr(first, &data), kIviSessionInvalidHandle);
  EXPECT_EQ(data, nullptr);
  IviSession_Dispose(second);
  IviSession_Dispose(third);
}

TEST(SessionLibrary, NullUnknownAndDisposedHandlesAreInvalidForEveryCall) {
  const uint32_t disposed = NewSession();
  IviSession_Dispose(disposed);
  // Wrapped to one signature so that every call meets every bad handle.
  const std::function<int32_t(uint32_t)> calls[] = {
      [](uint32_t vi) { return IviSession_Dispose(vi); },
      [](uint32_t vi) { return IviSession_SetDataPtr(vi, nullptr); },
      [](uint32_t vi) {
        void* data = nullptr;
        return IviSession_GetDataPtr(vi, &data);
      },
      [](uint32_t vi) { return IviSession_Lock(vi, nullptr); },
      [](uint32_t vi) { return IviSession_Unlock(vi, nullptr); },
  };
  // The handle 1000 further on has not been issued, since handles rise by one.
  for (uint32_t vi : {0u, disposed, disposed + 1000})
    for (const auto& call : calls) EXPECT_EQ(call(vi), kIviSessionInvalidHandle) << vi;
  // 0 is left out because the error functions accept it: there it means the calling thread's own
  // record.
  for (uint32_t vi : {disposed, disposed + 1000}) {
    EXPECT_EQ(IviSession_SetError(vi, -1, "x"), kIviSessionInvalidHandle);
    EXPECT_EQ(IviSession_ClearError(vi), kIviSessionInvalidHandle);
    int32_t status = 0;
    EXPECT_EQ(IviSession_GetError(vi, 0, &status, nullptr), kIviSessionInvalidHandle);
  }
}

TEST(SessionLibraryThreads, AHandleInUseIsInvalidOnEveryThreadOnceAnotherDisposesIt) {
  const uint32_t vi = NewSession();
  int marker = 0;
  ASSERT_EQ(IviSession_SetDataPtr(vi, &marker), 0);
  auto readData = [vi] {
    void* data = nullptr;
    return IviSession_GetDataPtr(vi, &data) == 0 ? data : nullptr;
  };
  // Both threads have found the session before it goes away.
  EXPECT_EQ(readData(), &marker);
  void* seenBefore = nullptr;
  int32_t afterDispose = 0;
  // This thread reads the pointer, waits for another thread to dispose the session, then reads
  // again. Anything it remembered from its first lookup would show as a false success. The joins
  // fix the order, so no timing is involved.
  std::thread user([&] {
    seenBefore = readData();
    std::thread([vi] { EXPECT_EQ(IviSession_Dispose(vi), 0); }).join();
    void* data = &data;
    afterDispose = IviSession_GetDataPtr(vi, &data);
  });
  user.join();
  EXPECT_EQ(seenBefore, &marker);
  EXPECT_EQ(afterDispose, kIviSessionInvalidHandle);
  // The main thread looked the session up before as well, so it is checked in the same way.
  void* data = &data;
  EXPECT_EQ(IviSession_GetDataPtr(vi, &data), kIviSessionInvalidHandle);
  EXPECT_EQ(IviSession_Lock(vi, nullptr), kIviSessionInvalidHandle);
  EXPECT_EQ(IviSession_SetError(vi, -1, "x"), kIviSessionInvalidHandle);
}

TEST(SessionLibrary, KeepsTheDataPointer) {
  const uint32_t vi = NewSession();
  void* data = &data;
  // A new session succeeds with a null pointer, which differs from the failure for a bad handle.
  EXPECT_EQ(IviSession_GetDataPtr(vi, &data), 0);
  EXPECT_EQ(data, nullptr);
  int cookie = 0;
  EXPECT_EQ(IviSession_SetDataPtr(vi, &cookie), 0);
  EXPECT_EQ(IviSession_GetDataPtr(vi, &data), 0);
  EXPECT_EQ(data, &cookie);
  EXPECT_EQ(IviSession_GetDataPtr(vi, nullptr), kIviSessionNullPointer);
  IviSession_Dispose(vi);
}

TEST(SessionLibrary, HandsOutTheFirstErrorOnceAndAWarningGivesWayToAnError) {
  const uint32_t vi = NewSession();
  // Negative codes are errors, positive ones warnings, and 0 records nothing. With 5, -3, -4 the
  // warning 5 is kept first, -3 replaces it, and -4 is ignored because an error is already held.
  const struct {
    std::vector<std::pair<int32_t, const char*>> recorded;
    int32_t status;
    const char* text;
  } cases[] = {
      {{}, 0, ""},
      {{{-2, "first"}, {-3, "second"}}, -2, "first"},
      {{{5, "warning"}, {7, "later warning"}}, 5, "warning"},
      {{{5, "warning"}, {-3, "error"}, {-4, "later error"}}, -3, "error"},
      {{{-3, "error"}, {5, "warning"}}, -3, "error"},
      {{{0, "no error"}, {6, "warning"}}, 6, "warning"},
      {{{-1, nullptr}}, -1, ""},
  };
  // All rows share one session, so each relies on the row before having emptied the record.
  for (const auto& c : cases) {
    for (const auto& [status, text] : c.recorded) EXPECT_EQ(IviSession_SetError(vi, status, text), 0);
    const Recorded r = TakeError(vi);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.result, 0);
    // A second read finds status 0, which also prepares the next row.
    EXPECT_EQ(TakeError(vi).status, 0) << "handed out once";
  }
  IviSession_SetError(vi, -9, "cleared");
  EXPECT_EQ(IviSession_ClearError(vi), 0);
  EXPECT_EQ(TakeError(vi).status, 0);
  IviSession_Dispose(vi);
}

TEST(SessionLibrary, SizeQueriesKeepTheErrorAndShortBuffersGetTheSizeNeeded) {
  const uint32_t vi = NewSession();
  IviSession_SetError(vi, -7, "0123456789");
  int32_t status = 0;
  // Size 0 asks only for the space needed: ten characters and the terminator make 11. The error
  // stays for the next read.
  EXPECT_EQ(IviSession_GetError(vi, 0, &status, nullptr), 11);
  EXPECT_EQ(status, -7);
  EXPECT_EQ(IviSession_GetError(vi, 0, nullptr, nullptr), 11);
  // Five bytes hold four characters and the terminator. The call still returns 11, and the second
  // read below shows that even a cut-off read uses up the error.
  const Recorded shortRead = TakeError(vi, 5);
  EXPECT_EQ(shortRead.result, 11);
  EXPECT_EQ(shortRead.text, "0123");
  EXPECT_EQ(shortRead.status, -7);
  EXPECT_EQ(TakeError(vi).status, 0);
  IviSession_Dispose(vi);
}

TEST(SessionLibrary, ErrorsOnVINullBelongToTheThread) {
  // Removes anything an earlier test left on this thread, since the first error recorded would
  // win.
  IviSession_ClearError(0);
  IviSession_SetError(0, -5, "this thread's");
  Recorded other;
  std::thread([&] {
    IviSession_SetError(0, -6, "other thread's");
    // Reads on the same worker thread. After the join its record could not be reached from here.
    other = TakeError(0);
  }).join();
  EXPECT_EQ(other.status, -6);
  EXPECT_EQ(other.text, "other thread's");
  const Recorded mine = TakeError(0);
  EXPECT_EQ(mine.status, -5);
  EXPECT_EQ(mine.text, "this thread's");
}

TEST(SessionLibrary, LockIsRecursiveAndFollowsCallerHasLock) {
  const uint32_t vi = NewSession();
  // Tells the calls whether the caller holds the lock: Lock sets it to 1 and is skipped while it
  // is 1, Unlock does the reverse. The depth runs 1, 1, 2, 1, 0 through the calls that follow.
  uint16_t has = 0;
  EXPECT_EQ(IviSession_Lock(vi, &has), 0);
  EXPECT_EQ(has, 1);
  EXPECT_EQ(IviSession_Lock(vi, &has), 0) << "already held by the flag: skipped";
  EXPECT_EQ(IviSession_Lock(vi, nullptr), 0);  // depth 2
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), 0);
  EXPECT_EQ(IviSession_Unlock(vi, &has), 0);
  EXPECT_EQ(has, 0);
  EXPECT_EQ(IviSession_Unlock(vi, &has), 0) << "flag false: skipped";
  // Without a flag nothing is skipped, so an unlock at depth 0 is reported.
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), kIviSessionNotLocked);
  IviSession_Dispose(vi);
}

TEST(SessionLibraryThreads, UnlockByAnotherThreadChangesNothing) {
  const uint32_t vi = NewSession();
  ASSERT_EQ(IviSession_Lock(vi, nullptr), 0);
  ASSERT_EQ(IviSession_Lock(vi, nullptr), 0);
  int32_t foreign = 0;
  // Set to 1 so that the unlock is not skipped by the flag and reaches the check of the owner. The
  // refusal leaves the flag as it was.
  uint16_t foreignHas = 1;
  std::thread([&] { foreign = IviSession_Unlock(vi, &foreignHas); }).join();
  EXPECT_EQ(foreign, kIviSessionNotLocked);
  EXPECT_EQ(foreignHas, 1);
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), 0);
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), 0) << "the other thread took nothing away";
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), kIviSessionNotLocked);
  IviSession_Dispose(vi);
}

// The lock without the wait: taken when free or the caller's, never from
// another thread, and a lock whose thread ended is nobody else's.
TEST(SessionLibraryThreads, TryLockTakesOnlyAFreeLockOrTheCallersOwn) {
  const uint32_t vi = NewSession();
  EXPECT_FALSE(IviSessionTryLock(0));
  EXPECT_FALSE(IviSessionTryLock(vi + 1000));
  ASSERT_TRUE(IviSessionTryLock(vi));
  ASSERT_TRUE(IviSessionTryLock(vi)) << "again, as the holder";
  // Starts as true, so the false below must come from the call.
  bool other = true;
  std::thread([&] { other = IviSessionTryLock(vi); }).join();
  EXPECT_FALSE(other);
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), 0);
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), 0);
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), kIviSessionNotLocked);

  // This thread ends while it still holds the lock.
  std::thread([&] { EXPECT_TRUE(IviSessionTryLock(vi)); }).join();
  // A system may give a new thread the id of one that has ended. Several are tried, because
  // recognising the owner by such an id would let one of them inherit the lock.
  for (int thread = 0; thread < 8; ++thread)
    std::thread([&] {
      EXPECT_FALSE(IviSessionTryLock(vi));
      EXPECT_EQ(IviSession_Unlock(vi, nullptr), kIviSessionNotLocked);
    }).join();
  EXPECT_FALSE(IviSessionTryLock(vi));
  IviSession_Dispose(vi);
  // A disposed handle gives false, just like a lock held elsewhere.
  EXPECT_FALSE(IviSessionTryLock(vi));
}

TEST(SessionLibraryThreads, AWaiterGetsTheLockWhenTheHolderLetsGo) {
  const uint32_t vi = NewSession();
  ASSERT_EQ(IviSession_Lock(vi, nullptr), 0);
  // Guarded by the session lock alone: the holder adds its entry before unlocking, the waiter
  // after locking.
  std::vector<std::string> order;
  std::thread waiter([&] {
    EXPECT_EQ(IviSession_Lock(vi, nullptr), 0);
    order.push_back("waiter");
    IviSession_Unlock(vi, nullptr);
  });
  // Makes sure the waiter is really blocked, so the test covers a wake-up and not a lock that was
  // free.
  AwaitWaiter(vi);
  order.push_back("holder");
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), 0);
  waiter.join();
  EXPECT_EQ(order, (std::vector<std::string>{"holder", "waiter"}));
  IviSession_Dispose(vi);
}

TEST(SessionLibraryThreads, HoldersExcludeEachOtherUnderContention) {
  // Plain counters guarded by the lock alone: a lost update or a waiter
  // never woken shows here (and ThreadSanitizer sees any overlap).
  const uint32_t vi = NewSession();
  constexpr int kThreads = 4;
  constexpr int kRounds = 3000;
  long count = 0;
  // Stays at 1 while a thread is inside. A 2 means that two threads held the lock at once.
  int inside = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(IviSession_Lock(vi, nullptr), 0);
        // Taken twice so that the first unlock must not let another thread in.
        ASSERT_EQ(IviSession_Lock(vi, nullptr), 0);  // again, as the holder
        EXPECT_EQ(++inside, 1);
        ++count;
        --inside;
        ASSERT_EQ(IviSession_Unlock(vi, nullptr), 0);
        ASSERT_EQ(IviSession_Unlock(vi, nullptr), 0);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // Four threads of 3000 rounds must add up to 12000.
  EXPECT_EQ(count, long{kThreads} * kRounds);
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), kIviSessionNotLocked);
  IviSession_Dispose(vi);
}

TEST(SessionLibraryThreads, DisposeWakesWaitersWithTheInvalidHandle) {
  const uint32_t vi = NewSession();
  ASSERT_EQ(IviSession_Lock(vi, nullptr), 0);
  // Sized before the threads start, because each keeps a reference to its element and growth would
  // move them.
  std::vector<int32_t> results(3, 0);
  std::vector<std::thread> waiters;
  for (int32_t& result : results) waiters.emplace_back([&result, vi] { result = IviSession_Lock(vi, nullptr); });
  while (IviSessionLockWaiters(vi) < results.size()) std::this_thread::yield();
  // Disposal needs no unlock first. The joins below return only if it wakes all three waiters.
  EXPECT_EQ(IviSession_Dispose(vi), 0);
  for (std::thread& t : waiters) t.join();
  for (int32_t result : results) EXPECT_EQ(result, kIviSessionInvalidHandle);
  EXPECT_EQ(IviSession_Unlock(vi, nullptr), kIviSessionInvalidHandle) << "the holder's lock went with the session";
}

}  // namespace
