// The driver's recursive lock: re-entry by its holder, exclusion of other
// threads, and waiters woken by the last release.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/recursive_lock.h"

namespace {

TEST(RecursiveLockThreads, TheHolderReentersAndOthersWaitForTheLastRelease) {
  CRecursiveLock lock;
  lock.lock();
  lock.lock();
  EXPECT_TRUE(lock.try_lock());
  std::atomic<bool> otherGotIt{false};
  std::thread other([&] {
    EXPECT_FALSE(lock.try_lock());
    lock.lock();  // sleeps until the three takes are released
    otherGotIt = true;
    lock.unlock();
  });
  lock.unlock();
  lock.unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(otherGotIt);  // one take is still held
  lock.unlock();
  other.join();
  EXPECT_TRUE(otherGotIt);
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
}

TEST(RecursiveLockThreads, NestedTakesOnManyThreadsExcludeEachOther) {
  CRecursiveLock lock;
  int64_t counter = 0;  // guarded by the lock only
  constexpr int kThreads = 6, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        std::lock_guard outer(lock);
        const int64_t seen = counter;
        {
          std::lock_guard inner(lock);
          counter = seen + 1;
        }
        EXPECT_EQ(counter, seen + 1);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, int64_t{kThreads} * kRounds);
}

}  // namespace
