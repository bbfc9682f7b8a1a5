// A recursive mutex: the thread that holds it may take it again. Taking it
// again costs a comparison; a first take and a last release that meet no
// other thread cost one atomic operation each, and a waiting thread sleeps
// on the lock word.
#pragma once

#include <atomic>
#include <thread>

class CRecursiveLock {
 public:
  void lock() {
    const std::thread::id me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == me) {
      ++depth_;
      return;
    }
    int free = kFree;
    if (!state_.compare_exchange_strong(free, kHeld, std::memory_order_acquire)) {
      // Marked as waited for, so that the holder's release wakes a sleeper.
      while (state_.exchange(kWaitedFor, std::memory_order_acquire) != kFree) state_.wait(kWaitedFor);
    }
    Own(me);
  }

  bool try_lock() {
    const std::thread::id me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == me) {
      ++depth_;
      return true;
    }
    int free = kFree;
    if (!state_.compare_exchange_strong(free, kHeld, std::memory_order_acquire)) return false;
    Own(me);
    return true;
  }

  void unlock() {
    if (--depth_ != 0) return;
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    if (state_.exchange(kFree, std::memory_order_release) == kWaitedFor) state_.notify_one();
  }

 private:
  static constexpr int kFree = 0;
  static constexpr int kHeld = 1;
  static constexpr int kWaitedFor = 2;

  void Own(std::thread::id me) {
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
  }

  std::atomic<int> state_{kFree};
  // Only the holder stores its id here, so a thread finds its own id only
  // while it holds the lock.
  std::atomic<std::thread::id> owner_{};
  unsigned depth_ = 0;
};
