// Thread cancellation around the C functions. A call runs with deferred
// cancellation and is cancelled only where it waits on an instrument: a
// cancellation there unwinds the call (its locks released on the way, the
// line left suspect); one that came at any other moment is acted on as the
// call returns, once the caller's type is back.
//
// A call pays only for what it reaches: at its start it switches to the
// deferred type (nothing to switch for a deferred caller), at its return it
// looks for a pending cancellation. Its waits run in the caller's own state;
// the other system calls that could act on a cancellation (closing a
// socket, a look at one that does not wait, a file's reads and writes) run
// in a CHeldOff scope. A thread that holds cancellation off itself keeps it
// off throughout.
#pragma once

#include <pthread.h>

#include <exception>

namespace cancellation {

// In a catch (...): whether what passes is a cancelled thread's unwind
// (no exception of the language), which must go on with `throw;`.
inline bool Unwinding() { return !std::current_exception(); }

// The caller's cancel type, to give back as a C call returns. Trivially
// destructible: nothing of a call's cancellation runs in a destructor.
struct CallEntry {
  int type;
};

// Starts a C call: deferred cancellation for its run. Switched before
// anything is taken, so an asynchronous cancellation that comes first
// unwinds a call that did nothing.
[[gnu::always_inline]] inline CallEntry EnterCall() {
  int type = PTHREAD_CANCEL_DEFERRED;
  pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &type);
  return CallEntry{type};
}

// Ends a C call in plain code, after every lock it took is released and
// nothing is left to destroy: a cancellation that came meanwhile ends the
// thread here when `actOnPending` and the caller allows it; with
// asynchronous cancellation it acts as the type comes back, whatever
// `actOnPending` says.
[[gnu::always_inline]] inline void LeaveCall(CallEntry entry, bool actOnPending) {
  if (entry.type == PTHREAD_CANCEL_ASYNCHRONOUS) {
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
  } else if (actOnPending) {
    pthread_testcancel();
  }
}

// Holds cancellation off for a scope around system calls that could act on
// it where nothing waits on an instrument. Its end gives the state back
// under a C call's deferred type, where enabling acts on nothing.
class CHeldOff {
 public:
  CHeldOff() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state_); }
  ~CHeldOff() { pthread_setcancelstate(state_, nullptr); }
  CHeldOff(const CHeldOff&) = delete;
  CHeldOff& operator=(const CHeldOff&) = delete;

 private:
  int state_ = PTHREAD_CANCEL_ENABLE;
};

}  // namespace cancellation
