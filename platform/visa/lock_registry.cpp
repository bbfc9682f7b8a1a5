/*
 * Grants, nests and takes back the locks that sessions hold on resources named by a string. Lock
 * waits on one condition variable, common to all resources, until CanLock agrees, and then adds a
 * level. Unlock takes one level off, ReleaseAll all levels of a session on one resource, and both
 * wake the waiters to test again. The mutex of the single State guards the depths, while `levels`
 * repeats their sum so that LockedAgainst can answer without the mutex when nothing is locked. A
 * change of a depth therefore needs the same change of `levels`.
 */
#include "platform/visa/lock_registry.h"
#include "platform/built_at_load.h"
#include "platform/never_destroyed.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/os/cancellation.h"
#include "platform/os/fork_safety.h"
#include "platform/visa/visa_constants.h"
#include "platform/visa/visa_error.h"

namespace {

// exclusiveOwner counts only while exclusiveDepth is above 0, since giving up the lock leaves the
// id in place. Likewise sharedKey counts only while sharedDepth has an entry.
struct ResourceLocks {
  uint64_t exclusiveOwner = 0;
  int exclusiveDepth = 0;
  std::string sharedKey;
  std::map<uint64_t, int> sharedDepth;  // session -> nesting depth
};

struct State {
  std::mutex mutex;
  std::condition_variable released;
  std::map<std::string, ResourceLocks> resources;
  uint64_t nextKey = 1;
  // Lock levels held on all resources, changed under the mutex: while it
  // is 0, no session is locked out, which I/O asks without the mutex.
  std::atomic<int64_t> levels{0};
  // The registrations refer to the mutex and the condition variable, so they stand after them:
  // members are built in the order of declaration.
  const fork_safety::Registration mutexGuard{mutex, fork_safety::Level::kTable};
  const fork_safety::Registration releasedGuard{released};
  const fork_safety::Registration forgetGuard{&ForgetTheParentsLocks};

  // In a forked child: the locks held are the parent's sessions', which
  // the child does not use; its own sessions find none.
  static void ForgetTheParentsLocks();
};

State& GetState() {
  static NeverDestroyed<State> state;
  (void)BuiltAtLoad<&GetState>::kCalled;
  return *state;
}

void State::ForgetTheParentsLocks() {
  State& state = GetState();
  state.resources.clear();
  state.levels.store(0);
}

bool OthersHoldShared(const ResourceLocks& locks, uint64_t session) {
  for (const auto& [holder, depth] : locks.sharedDepth)
    if (holder != session && depth > 0) return true;
  return false;
}

// Another session's exclusive lock refuses everything. Without other sharers any request passes,
// whatever its key; with them only a shared request with their key does. If sessions 1 and 2
// share, session 1 gets an exclusive lock only after 2 has given up its share.
bool CanLock(const ResourceLocks& locks, uint64_t session, LONG lockType, const std::string& key) {
  if (locks.exclusiveDepth > 0 && locks.exclusiveOwner != session) return false;
  if (!OthersHoldShared(locks, session)) return true;
  return lockType == VISA_SHARED_LOCK && key == locks.sharedKey;
}

}  // namespace

LockRegistry& LockRegistry::Instance() {
  static LockRegistry registry;
  return registry;
}

uint64_t LockRegistry::NewSessionId() {
  // Ids start at 1, so the 0 of a fresh exclusiveOwner matches no session.
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1);
}

HRESULT LockRegistry::Lock(const std::string& resource, uint64_t session, LONG lockType, LONG timeoutMs,
                           std::string& accessKey) {
  if (lockType != VISA_EXCLUSIVE_LOCK && lockType != VISA_SHARED_LOCK)
    return VisaFail(VISA_E_INV_LOCK_TYPE, "invalid lock type");
  State& state = GetState();
  const cancellation::CHeldOff heldOff;  // a condition variable's wait would let it in
  std::unique_lock guard(state.mutex);
  ResourceLocks& locks = state.resources[resource];
  const std::string requested = accessKey;
  auto ready = [&] { return CanLock(locks, session, lockType, requested); };
  // A timeout of 0 takes a lock that is free now and otherwise fails with VISA_E_TMO.
  if (timeoutMs < 0) {
    state.released.wait(guard, ready);
  } else if (!state.released.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready)) {
    return VisaFail(VISA_E_TMO, "timeout waiting for the resource lock");
  }
  state.levels.fetch_add(1, std::memory_order_release);
  if (lockType == VISA_EXCLUSIVE_LOCK) {
    locks.exclusiveOwner = session;
    accessKey.clear();
    return ++locks.exclusiveDepth > 1 ? VISA_S_NESTED_EXCLUSIVE : S_OK;
  }
  // The first sharer fixes the key, its own or a numbered new one. Later levels leave it alone, so
  // a session that already shares gets the key in force back, even if it asked with another.
  if (locks.sharedDepth.empty())
    locks.sharedKey = requested.empty() ? "vatolbo-lock-" + std::to_string(state.nextKey++) : requested;
  accessKey = locks.sharedKey;
  return ++locks.sharedDepth[session] > 1 ? VISA_S_NESTED_SHARED : S_OK;
}

HRESULT LockRegistry::Unlock(const std::string& resource, uint64_t session) {
  State& state = GetState();
  std::lock_guard guard(state.mutex);
  ResourceLocks& locks = state.resources[resource];
  HRESULT result;
  // The exclusive level goes first. After one shared and one exclusive Lock, the first Unlock
  // returns VISA_S_NESTED_SHARED and the second S_OK.
  if (locks.exclusiveDepth > 0 && locks.exclusiveOwner == session) {
    --locks.exclusiveDepth;
    result = locks.exclusiveDepth > 0 ? VISA_S_NESTED_EXCLUSIVE
             : locks.sharedDepth.count(session) ? VISA_S_NESTED_SHARED
                                                : S_OK;
  } else if (const auto it = locks.sharedDepth.find(session); it != locks.sharedDepth.end()) {
    // The entry must go at depth 0, because Lock and LockedAgainst take an entry as a share held.
    if (--it->second == 0) locks.sharedDepth.erase(it);
    result = locks.sharedDepth.count(session) ? VISA_S_NESTED_SHARED : S_OK;
  } else {
    return VisaFail(VISA_E_SESN_NLOCKED, "the session holds no lock on the resource");
  }
  state.levels.fetch_sub(1, std::memory_order_release);
  // Waiters for different resources sleep on the same variable, and several sharers may get in at
  // once, so waking just one could miss those that can go on.
  state.released.notify_all();
  return result;
}

void LockRegistry::ReleaseAll(const std::string& resource, uint64_t session) {
  State& state = GetState();
  std::lock_guard guard(state.mutex);
  const auto it = state.resources.find(resource);
  if (it == state.resources.end()) return;
  ResourceLocks& locks = it->second;
  int64_t released = 0;
  // An owner left over from an earlier lock has depth 0 and adds nothing. A session with exclusive
  // depth 2 and shared depth 1 takes 3 off `levels`.
  if (locks.exclusiveOwner == session) {
    released += locks.exclusiveDepth;
    locks.exclusiveDepth = 0;
  }
  if (const auto shared = locks.sharedDepth.find(session); shared != locks.sharedDepth.end()) {
    released += shared->second;
    locks.sharedDepth.erase(shared);
  }
  state.levels.fetch_sub(released, std::memory_order_release);
  if (locks.exclusiveDepth == 0 && locks.sharedDepth.empty()) state.resources.erase(it);
  state.released.notify_all();
}

bool LockRegistry::LockedAgainst(const std::string& resource, uint64_t session) {
  State& state = GetState();
  if (state.levels.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard guard(state.mutex);
  const auto it = state.resources.find(resource);
  if (it == state.resources.end()) return false;
  const ResourceLocks& locks = it->second;
  // An exclusive lock decides alone: its owner may go on, others may not. With shares only, a
  // session without one is kept out.
  if (locks.exclusiveDepth > 0) return locks.exclusiveOwner != session;
  return !locks.sharedDepth.empty() && !locks.sharedDepth.count(session);
}
