// What a driver's root and its items share: the one lock of the driver. An
// item keeps it for its whole life, so that a member called on an item a
// caller kept can still take the lock (and then find its root link
// cleared) after the root itself is gone.
#pragma once

#include <mutex>

class CDriverLink {
 public:
  using Lock = std::recursive_mutex;
  Lock& Mutex() { return lock_; }

 private:
  Lock lock_;
};
