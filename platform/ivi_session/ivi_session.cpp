#include "platform/ivi_session/ivi_session.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/built_at_load.h"
#include "platform/ivi_session/recorded_error.h"
#include "platform/never_destroyed.h"
#include "platform/os/fork_safety.h"
#include "platform/single_threaded.h"
#include "platform/thread_kept.h"

namespace {

// Sleeps while *word holds `seen` (or until woken); spurious returns are
// the caller's to check.
void FutexWait(std::atomic<uint32_t>& word, uint32_t seen) {
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}
void FutexWake(std::atomic<uint32_t>& word, int count) {
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

// The lock is the owner word: taken by one compare-and-swap when free,
// deeper by the holder alone; a thread that must wait sleeps on a wake-up
// count (a futex) until an unlock or the disposal moves it.
struct Session {
  // The owner word of a disposed session: no thread's token.
  static constexpr uint64_t kDisposed = 1;

  std::mutex mutex;                // guards the error
  std::atomic<uint64_t> owner{0};  // the holder's ThreadToken(); 0: nobody
  uint32_t depth = 0;              // touched by the holder only
  std::atomic<uint32_t> waiters{0};
  std::atomic<uint32_t> wakeups{0};  // what sleepers sleep on
  std::atomic<bool> disposed{false};
  std::atomic<void*> data{nullptr};
  RecordedError error;

  bool TryTake(uint64_t self) {
    uint64_t free = 0;
    return single_threaded::CompareExchange(owner, free, self);
  }
  // Sleeps until the lock is free and takes it; false once disposed. The
  // count goes up before the owner is read again: an unlock that frees the
  // lock after that read sees the count and moves the wake-up count, which
  // the sleep then does not wait on.
  [[gnu::noinline]] bool WaitAndTake(uint64_t self) {
    for (;;) {
      if (disposed.load()) return false;
      if (TryTake(self)) return true;
      waiters.fetch_add(1);
      const uint32_t seen = wakeups.load();
      if (owner.load() != 0 && !disposed.load()) FutexWait(wakeups, seen);
      waiters.fetch_sub(1);
    }
  }
  [[gnu::noinline]] void WakeOne() {
    wakeups.fetch_add(1);
    FutexWake(wakeups, 1);
  }
  // Every sleeper wakes and finds the session gone.
  void Dispose() {
    disposed.store(true);
    owner.store(kDisposed);
    wakeups.fetch_add(1);
    FutexWake(wakeups, INT32_MAX);
  }
};
using SessionPtr = std::shared_ptr<Session>;

// A thread's last find; its reference keeps the session alive until the
// thread's next find.
struct LastFound {
  uint32_t vi = 0;
  SessionPtr session;
};

class SessionTable {
 public:
  int32_t Add(uint32_t* vi) {
    auto session = std::make_shared<Session>();
    std::lock_guard hold(mutex_);
    if (last_ == UINT32_MAX) return kIviSessionCannotRecover;
    sessions_.emplace(last_ + 1, std::move(session));
    *vi = ++last_;
    return 0;
  }
  SessionPtr Find(uint32_t vi) {
    std::lock_guard hold(mutex_);
    auto it = sessions_.find(vi);
    return it != sessions_.end() ? it->second : nullptr;
  }
  SessionPtr Remove(uint32_t vi) {
    std::lock_guard hold(mutex_);
    auto it = sessions_.find(vi);
    if (it == sessions_.end()) return nullptr;
    SessionPtr session = std::move(it->second);
    sessions_.erase(it);
    return session;
  }

 private:
  // In a forked child, the one thread: the sessions open at the fork are
  // the parent's, whose connections the child shares and whose locks a
  // thread it does not have may hold. They are taken out as if closed,
  // without closing anything: their drivers stay as they are, unused.
  static void LeaveSessionsToTheParent();

  std::mutex mutex_;
  std::unordered_map<uint32_t, SessionPtr> sessions_;
  uint32_t last_ = 0;
  const fork_safety::Registration mutexGuard_{mutex_, fork_safety::Level::kTable};
  const fork_safety::Registration childGuard_{&LeaveSessionsToTheParent};
};

SessionTable& Sessions() {
  static NeverDestroyed<SessionTable> table;
  (void)BuiltAtLoad<&Sessions>::kCalled;
  return *table;
}

void SessionTable::LeaveSessionsToTheParent() {
  SessionTable& table = Sessions();
  for (auto& [vi, session] : table.sessions_) session->Dispose();
  table.sessions_.clear();
}

// Thread tokens so far; the first is the one after kDisposed.
std::atomic<uint64_t> g_lastToken{Session::kDisposed};

// The calling thread's token and last find, in one thread-local: a call
// looks its thread up once.
struct ThisThread {
  uint64_t token = 0;  // 0 until the thread first asks
  ThreadKept<LastFound> lastFound;
};
constinit thread_local ThisThread t_thread;

[[gnu::noinline]] uint64_t NewThreadToken(ThisThread& thread) {
  return thread.token = g_lastToken.fetch_add(1) + 1;
}

// Names the calling thread: a number given once, on its first call, and to
// no other thread in the life of the process. A lock whose holder ended
// stays held: no later thread has its token.
inline uint64_t ThreadToken(ThisThread& thread = t_thread) {
  const uint64_t token = thread.token;
  return token != 0 ? token : NewThreadToken(thread);
}

// The table's answer, kept as the thread's last find, or in the caller's
// `frame` when the thread cannot keep it.
[[gnu::noinline]] Session* FindSessionInTable(uint32_t vi, SessionPtr& frame) {
  SessionPtr found = Sessions().Find(vi);
  if (!found) return nullptr;
  LastFound* const last = t_thread.lastFound.Get();
  SessionPtr& kept = last != nullptr ? last->session : frame;
  kept = std::move(found);
  if (last != nullptr) last->vi = vi;
  return kept.get();
}

// The thread's last find when it is vi's and not disposed, else null (a
// find is never made for VI_NULL).
inline Session* LastFoundSession(uint32_t vi, ThisThread& thread = t_thread) {
  const LastFound* const last = thread.lastFound.IfMade();
  if (last == nullptr || last->vi != vi) return nullptr;
  Session* const session = last->session.get();
  if (session != nullptr && !session->disposed.load(std::memory_order_acquire)) return session;
  return nullptr;
}

// The session of vi, or null. The thread keeps its last find (the caller's
// frame does when the thread cannot): one per call. Handles are never
// reused, so that find answers again until it is disposed.
inline Session* FindSession(uint32_t vi, SessionPtr& frame) {
  if (vi == 0) return nullptr;
  if (Session* const last = LastFoundSession(vi)) return last;
  return FindSessionInTable(vi, frame);
}

// Errors on VI_NULL, per thread.
constinit thread_local ThreadKept<RecordedError> t_nullSessionError;

// The error on VI_NULL of every thread that cannot keep its own (no key to
// be had): one record they share.
struct SharedNullError {
  std::mutex mutex;
  RecordedError error;
  const fork_safety::Registration forkGuard{mutex, fork_safety::Level::kTable};
};
SharedNullError& UnkeptNullError() {
  static NeverDestroyed<SharedNullError> shared;
  (void)BuiltAtLoad<&UnkeptNullError>::kCalled;
  return *shared;
}

// Runs body(error) on the error record of vi under its session's mutex (on
// VI_NULL: the thread's own, or the shared one under its mutex).
template <class Body>
int32_t WithError(uint32_t vi, Body body) {
  if (vi == 0) {
    if (RecordedError* const kept = t_nullSessionError.Get()) return body(*kept);
    SharedNullError& shared = UnkeptNullError();
    std::lock_guard hold(shared.mutex);
    return body(shared.error);
  }
  SessionPtr frame;
  Session* const session = FindSession(vi, frame);
  if (!session) return kIviSessionInvalidHandle;
  std::lock_guard hold(session->mutex);
  return body(session->error);
}

// The body's status; an exception it lets out becomes kIviSessionCannotRecover.
template <class Body>
int32_t CannotRecoverOnException(Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return kIviSessionCannotRecover;
  }
}

[[gnu::noinline]] int32_t GetDataPtrFindingSession(uint32_t vi, void** data) {
  return CannotRecoverOnException([&] {
    SessionPtr frame;
    Session* const session = FindSession(vi, frame);
    if (!session) return kIviSessionInvalidHandle;
    *data = session->data.load();
    return 0;
  });
}

// Takes the lock, one level deeper when the thread holds it already. While
// another thread holds it, waits when asked to and gives up otherwise;
// false once disposed or given up.
bool TakeLock(Session& session, bool wait) {
  if (session.disposed) return false;
  const uint64_t self = ThreadToken();
  if (session.owner.load(std::memory_order_relaxed) == self) {
    ++session.depth;
    return true;
  }
  if (!session.TryTake(self) && !(wait && session.WaitAndTake(self))) return false;
  session.depth = 1;
  return true;
}

[[gnu::noinline]] int32_t LockFindingSession(uint32_t vi, uint16_t* callerHasLock) {
  return CannotRecoverOnException([&] {
    SessionPtr frame;
    Session* const session = FindSession(vi, frame);
    if (!session) return kIviSessionInvalidHandle;
    if (callerHasLock != nullptr && *callerHasLock != 0) return 0;
    if (!TakeLock(*session, true)) return kIviSessionInvalidHandle;
    if (callerHasLock != nullptr) *callerHasLock = 1;
    return 0;
  });
}

[[gnu::noinline]] int32_t UnlockFindingSession(uint32_t vi, uint16_t* callerHasLock) {
  return CannotRecoverOnException([&] {
    SessionPtr frame;
    Session* const session = FindSession(vi, frame);
    if (!session) return kIviSessionInvalidHandle;
    if (callerHasLock != nullptr && *callerHasLock == 0) return 0;
    if (session->disposed) return kIviSessionInvalidHandle;
    if (session->owner.load(std::memory_order_relaxed) != ThreadToken() || session->depth == 0)
      return kIviSessionNotLocked;
    if (--session->depth == 0) {
      single_threaded::Store<uint64_t>(session->owner, 0);
      if (session->waiters > 0) session->WakeOne();
    }
    if (callerHasLock != nullptr) *callerHasLock = 0;
    return 0;
  });
}

// Wakes a thread waiting for the lock just freed; 0 for the unlock.
[[gnu::noinline]] int32_t WakeOneWaiter(Session* session) {
  session->WakeOne();
  return 0;
}

}  // namespace

extern "C" {

int32_t IviSession_New(uint32_t* vi) {
  if (vi == nullptr) return kIviSessionNullPointer;
  *vi = 0;
  return CannotRecoverOnException([&] { return Sessions().Add(vi); });
}

int32_t IviSession_Dispose(uint32_t vi) {
  return CannotRecoverOnException([&] {
    const SessionPtr session = Sessions().Remove(vi);
    if (!session) return kIviSessionInvalidHandle;
    session->Dispose();
    return 0;
  });
}

int32_t IviSession_SetDataPtr(uint32_t vi, void* data) {
  return CannotRecoverOnException([&] {
    SessionPtr frame;
    Session* const session = FindSession(vi, frame);
    if (!session) return kIviSessionInvalidHandle;
    session->data.store(data);
    return 0;
  });
}

// The three calls around every fetch of a driver: the thread's last find
// answered at once, anything else the way above.
int32_t IviSession_GetDataPtr(uint32_t vi, void** data) {
  if (data == nullptr) return kIviSessionNullPointer;
  *data = nullptr;
  if (Session* const session = LastFoundSession(vi)) {
    *data = session->data.load();
    return 0;
  }
  return GetDataPtrFindingSession(vi, data);
}

int32_t IviSession_Lock(uint32_t vi, uint16_t* callerHasLock) {
  ThisThread& thread = t_thread;
  Session* const session = callerHasLock == nullptr ? LastFoundSession(vi, thread) : nullptr;
  if (session != nullptr) {
    const uint64_t self = ThreadToken(thread);
    const uint64_t owner = session->owner.load(std::memory_order_relaxed);
    if (owner == self) {
      ++session->depth;
      return 0;
    }
    if (owner == 0 && session->TryTake(self)) {
      session->depth = 1;
      return 0;
    }
  }
  return LockFindingSession(vi, callerHasLock);
}

int32_t IviSession_Unlock(uint32_t vi, uint16_t* callerHasLock) {
  ThisThread& thread = t_thread;
  Session* const session = callerHasLock == nullptr ? LastFoundSession(vi, thread) : nullptr;
  if (session != nullptr && session->owner.load(std::memory_order_relaxed) == ThreadToken(thread)) {
    const uint32_t depth = session->depth;
    if (depth > 1) {
      session->depth = depth - 1;
      return 0;
    }
    if (depth == 1) {
      session->depth = 0;
      single_threaded::Store<uint64_t>(session->owner, 0);
      return session->waiters > 0 ? WakeOneWaiter(session) : 0;
    }
  }
  return UnlockFindingSession(vi, callerHasLock);
}

int32_t IviSession_SetError(uint32_t vi, int32_t status, const char* description) {
  return CannotRecoverOnException([&] {
    return WithError(vi, [&](RecordedError& error) {
      error.Record(status, description);
      return 0;
    });
  });
}

int32_t IviSession_GetError(uint32_t vi, int32_t bufferSize, int32_t* status, char* description) {
  return CannotRecoverOnException([&] {
    return WithError(vi,
                     [&](RecordedError& error) { return error.HandOut(bufferSize, status, description); });
  });
}

int32_t IviSession_ClearError(uint32_t vi) {
  return CannotRecoverOnException([&] {
    return WithError(vi, [](RecordedError& error) {
      error.Clear();
      return 0;
    });
  });
}

}  // extern "C"

bool IviSessionTryLock(uint32_t vi) {
  try {
    SessionPtr frame;
    Session* const session = FindSession(vi, frame);
    return session != nullptr && TakeLock(*session, false);
  } catch (...) {
    return false;
  }
}

uint32_t IviSessionLockWaiters(uint32_t vi) {
  SessionPtr frame;
  Session* const session = FindSession(vi, frame);
  if (!session) return 0;
  return session->waiters;
}
