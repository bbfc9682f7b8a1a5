// A static object that is made once and never destroyed. Threads may still
// call into the library while exit runs the static destructors, so what a
// call can reach must outlive them: a NeverDestroyed is trivially
// destructible, registers nothing to run at exit, and what its object owns
// stays reachable (not a leak) to the end of the process.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class NeverDestroyed {
 public:
  template <class... Args>
  requires std::is_constructible_v<T, Args&&...>
  explicit NeverDestroyed(Args&&... args) {
    static_assert(std::is_trivially_destructible_v<NeverDestroyed>);
    ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
  }
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;

  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  const T& get() const { return *std::launder(reinterpret_cast<const T*>(storage_)); }
  T& operator*() { return get(); }
  const T& operator*() const { return get(); }
  T* operator->() { return &get(); }
  const T* operator->() const { return &get(); }

 private:
  alignas(T) std::byte storage_[sizeof(T)];
};

// The library's static mutexes need no holder: they register nothing to
// run at exit either.
static_assert(std::is_trivially_destructible_v<std::mutex>);
