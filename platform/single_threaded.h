// Atomic read-modify-writes that are a plain load and store while the
// process has only ever had one thread, as the C library does for its own
// locks and the standard library for its shared pointers. Only that one
// thread can start a second, and starting it ends the plain way for good,
// before the new thread runs.
#pragma once

#include <atomic>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define VATOLBO_KNOWS_SINGLE_THREADED 1
#endif

namespace single_threaded {

inline bool Now() {
#ifdef VATOLBO_KNOWS_SINGLE_THREADED
  return __libc_single_threaded != 0;
#else
  return false;
#endif
}

// value += delta; the value before.
template <class T>
T FetchAdd(std::atomic<T>& value, T delta, std::memory_order order) {
  if (Now()) {
    const T before = value.load(std::memory_order_relaxed);
    value.store(static_cast<T>(before + delta), std::memory_order_relaxed);
    return before;
  }
  return value.fetch_add(delta, order);
}

// value = desired when it holds expected; otherwise expected = value.
template <class T>
bool CompareExchange(std::atomic<T>& value, T& expected, T desired) {
  if (Now()) {
    const T now = value.load(std::memory_order_relaxed);
    if (now != expected) {
      expected = now;
      return false;
    }
    value.store(desired, std::memory_order_relaxed);
    return true;
  }
  return value.compare_exchange_strong(expected, desired);
}

// A sequentially consistent store (a barrier against the loads after it).
template <class T>
void Store(std::atomic<T>& value, T desired) {
  if (Now()) {
    value.store(desired, std::memory_order_relaxed);
    return;
  }
  value.store(desired);
}

}  // namespace single_threaded
