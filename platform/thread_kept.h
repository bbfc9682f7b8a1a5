// Per-thread state that outlives every call its thread can still make. A
// ThreadKept<T> is meant as a constinit thread_local: it is trivially
// destructible, so the thread's thread_local destructors and its key
// destructors, whatever their order, find it as it was. The T inside is
// made on first use and destroyed by a key destructor at the thread's end;
// a later destructor that uses it again makes it anew and arms the key
// again, so that the next round of key destructors destroys it too.
//
// T's destructor must not use its own ThreadKept.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/built_at_load.h"

template <class T>
class ThreadKept {
  static_assert(std::is_nothrow_default_constructible_v<T>);

 public:
  constexpr ThreadKept() = default;

  // The thread's T, made on first use; null when the thread cannot keep one
  // (no key to be had): the caller keeps its own for the call.
  T* Get() { return made_ ? Object() : Make(); }
  // The thread's T when it is made, else null.
  T* IfMade() { return made_ ? Object() : nullptr; }

 private:
  T* Object() { return std::launder(reinterpret_cast<T*>(storage_)); }

  [[gnu::noinline]] T* Make() {
    const Key& key = TheKey();
    if (!key.made || pthread_setspecific(key.key, this) != 0) return nullptr;
    T* const object = ::new (static_cast<void*>(storage_)) T();
    made_ = true;
    return object;
  }

  static void Destroy(void* kept) {
    auto* const self = static_cast<ThreadKept*>(kept);
    std::destroy_at(self->Object());
    self->made_ = false;
  }

  // One key per kind of kept state, made as the library loads and never
  // deleted: a thread may end at any time in the life of the process
  // (libvatolbo.so.1 stays loaded once loaded, so the destructor stays
  // where the key points).
  struct Key {
    pthread_key_t key{};
    bool made = pthread_key_create(&key, &ThreadKept::Destroy) == 0;
  };
  static const Key& TheKey() {
    static const Key key;
    (void)BuiltAtLoad<&ThreadKept::TheKey>::kCalled;
    return key;
  }

  alignas(T) std::byte storage_[sizeof(T)]{};
  bool made_ = false;
};
