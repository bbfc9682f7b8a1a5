// Thread cancellation around the C functions. A call holds cancellation off
// while it runs and lets it in only where it waits on an instrument: a
// cancellation there unwinds the call (its locks released on the way, the
// line left suspect), and one that came at any other moment is acted on as
// the call returns. A thread that holds cancellation off itself keeps it
// off throughout.
#pragma once

#include <exception>

namespace cancellation {

// In a catch (...): whether what passes is a cancelled thread's unwind
// (no exception of the language), which must go on with `throw;`.
inline bool Unwinding() { return !std::current_exception(); }

// Holds cancellation off for a scope; ActOnPending, after the scope, ends
// the thread when a cancellation came meanwhile and the thread allows it.
class CHeldOff {
 public:
  CHeldOff();
  ~CHeldOff();
  CHeldOff(const CHeldOff&) = delete;
  CHeldOff& operator=(const CHeldOff&) = delete;

  static void ActOnPending();

 private:
  int state_;
  bool outerWaitsCancellable_;
};

// A wait on an instrument: cancellation is let in for its scope when a
// held-off call of a thread that allows it runs around it.
class CWaitPoint {
 public:
  CWaitPoint();
  ~CWaitPoint();
  CWaitPoint(const CWaitPoint&) = delete;
  CWaitPoint& operator=(const CWaitPoint&) = delete;

 private:
  int state_ = -1;  // the state to go back to; -1: nothing changed
};

}  // namespace cancellation
