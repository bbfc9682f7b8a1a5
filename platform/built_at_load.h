// Builds a function-local static as the library loads. A static built on
// first use is guarded by the C++ runtime's one-time lock; a thread that
// forks while another is inside that first use leaves the child the lock
// taken for good. An accessor that names BuiltAtLoad<&Accessor>::kCalled in
// its body is called once by the library's static initialization, so its
// statics are built before any thread of the library can fork.
//
// The static stays function-local: what needs it earlier during the load
// (the load's order is unspecified) builds it on demand. A build that fails
// at load (it throws) is left to the first call, as before.
#pragma once

#include "platform/os/cancellation.h"

template <auto Accessor>
class BuiltAtLoad {
 public:
  // Named (costs nothing at run time) in the accessor's body.
  static inline const bool kCalled = [] {
    try {
      Accessor();
    } catch (...) {
      if (cancellation::Unwinding()) throw;
    }
    return true;
  }();
};
