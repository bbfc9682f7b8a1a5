// Locks on resources between the sessions of this process: exclusive locks
// (one session, nestable) and shared locks (every session that presents the
// access key). Waiting for a lock is bounded by the caller's timeout.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

class LockRegistry {
 public:
  static LockRegistry& Instance();

  // lockType VISA_EXCLUSIVE_LOCK or VISA_SHARED_LOCK; timeoutMs -1 waits
  // without end. accessKey: in, the requested shared key (empty: a new one);
  // out, the granted key (empty for an exclusive lock).
  HRESULT Lock(const std::string& resource, uint64_t session, LONG lockType, LONG timeoutMs,
               std::string& accessKey);
  // Gives up the session's newest lock level (exclusive before shared).
  HRESULT Unlock(const std::string& resource, uint64_t session);
  void ReleaseAll(const std::string& resource, uint64_t session);
  // Whether another session's lock keeps this one from I/O.
  bool LockedAgainst(const std::string& resource, uint64_t session);

  static uint64_t NewSessionId();
};
