// Thread cancellation around the C functions. A call runs with deferred
// cancellation and is cancelled only where it waits on an instrument: a
// cancellation there unwinds the call (its locks released on the way, the
// line left suspect); one that came at any other moment is acted on as the
// call returns, once the caller's state and type are back.
//
// A call pays only for what it reaches: it switches to the deferred type
// (nothing to switch for a deferred caller) and, at its return, looks for a
// pending cancellation. Cancellation is held off only by the first of the
// call's system calls that could act on it outside a wait (HoldOff), and
// let in again around the waits (CWaitPoint). A thread that holds
// cancellation off itself keeps it off throughout.
#pragma once

#include <exception>

namespace cancellation {

// In a catch (...): whether what passes is a cancelled thread's unwind
// (no exception of the language), which must go on with `throw;`.
inline bool Unwinding() { return !std::current_exception(); }

struct CallState;

// What a C call changed of its thread's cancellation, to give back at its
// return. Trivially destructible: nothing of it runs in a destructor.
struct CallEntry {
  int type;          // the caller's cancel type
  CallState* state;  // the thread's calls
};

// Starts a C call: deferred cancellation for its run.
CallEntry EnterCall();

// Ends a C call in plain code, after every lock it took is released and
// nothing is left to destroy: the caller's state and type come back, and a
// cancellation that came meanwhile ends the thread here when `actOnPending`
// and the caller allows it (with asynchronous cancellation it acts as the
// type comes back, whatever `actOnPending` says).
void LeaveCall(CallEntry entry, bool actOnPending);

// Forgets a call that a cancellation unwinds: runs in its unwind, without
// touching the thread's cancellation (the thread is ending).
class CCallUnwind {
 public:
  CCallUnwind() = default;
  ~CCallUnwind();
  CCallUnwind(const CCallUnwind&) = delete;
  CCallUnwind& operator=(const CCallUnwind&) = delete;
  void Returned() { returned_ = true; }

 private:
  bool returned_ = false;
};

// Before a system call that could act on a cancellation (close, a file's
// reads and writes, a look at a socket that does not wait): inside a C
// call, cancellation is held off from here to the call's return. Outside
// one it changes nothing.
void HoldOff();

// A wait on an instrument: inside a C call, cancellation is let in for its
// scope when the caller allows it.
class CWaitPoint {
 public:
  CWaitPoint();
  ~CWaitPoint();
  CWaitPoint(const CWaitPoint&) = delete;
  CWaitPoint& operator=(const CWaitPoint&) = delete;

 private:
  bool letIn_ = false;  // enabled for the wait, to be held off again after it
};

}  // namespace cancellation
