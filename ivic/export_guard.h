// No exception leaves an exported C function: out of memory becomes
// VATOLBO_ERROR_OUT_OF_MEMORY, anything else VATOLBO_ERROR_CANNOT_RECOVER,
// each recorded on the call's session with its table text. A failure the
// body did not record is recorded with its table text as well. The unwind
// of a cancelled thread passes: a call is cancelled only where it waits on
// the instrument, and acts on a cancellation that came elsewhere as it
// returns (platform/os/cancellation.h).
#pragma once

#include <type_traits>

#include "include/vatolbo.h"
#include "ivic/driver_link.h"
#include "platform/os/cancellation.h"

ViStatus StatusOfCurrentException(ViSession vi) noexcept;
// RecordFailure, without exceptions.
ViStatus RecordUnrecordedFailure(ViSession vi, ViStatus status) noexcept;

// The frame a C call's work runs in, under deferred cancellation: whatever
// has a destructor or a catch (the session lock, ExceptionsAsStatus) is in
// here, never inlined into the export. Not noexcept: that would give the
// export a terminate region.
template <class Run>
[[gnu::noinline]] ViStatus RunDeferred(const Run& run) {
  return run();
}

// Closures travel by value through these inlined layers (each capturing
// the one inside by copy) and RunDeferred is given AsCall's own parameter,
// so that no temporary of the export's frame has its address kept across
// the body's call: the address sanitizer gives a temporary's end of life a
// cleanup there.
//
// Runs `run` as one C call: deferred cancellation while it runs, and the
// caller's type given back in plain code once `run` has returned with
// every lock it took released; a cancellation that came meanwhile acts
// there (with `actOnPending`, or at once for a caller with asynchronous
// cancellation). One that comes where the call waits on the instrument
// unwinds it.
//
// Inlined into every export, whose frame thus has nothing to clean up and
// no handler: an asynchronous cancellation that lands in it before the
// type is switched or after it is given back unwinds through it at any
// instruction.
template <class Run>
[[gnu::always_inline]] inline ViStatus AsCall(Run run, bool actOnPending = true) {
  static_assert(std::is_trivially_copyable_v<Run> && std::is_trivially_destructible_v<Run>,
                "the export's frame holds the closure: nothing in it may need destroying");
  const cancellation::CallEntry entry = cancellation::EnterCall();
  const ViStatus status = RunDeferred(run);
  cancellation::LeaveCall(entry, actOnPending);
  return status;
}

// The body's status, with a failure it left unrecorded recorded and an
// exception turned into its status; a cancelled thread's unwind passes.
template <class Body>
ViStatus ExceptionsAsStatus(ViSession vi, Body&& body) {
  try {
    const ViStatus status = body();
    return status < 0 ? RecordUnrecordedFailure(vi, status) : status;
  } catch (...) {
    if (cancellation::Unwinding()) throw;
    return StatusOfCurrentException(vi);
  }
}

// A function that takes no session lock.
template <class Body>
[[gnu::always_inline]] inline ViStatus LocklessExport(ViSession vi, Body body) {
  return AsCall([=] { return ExceptionsAsStatus(vi, body); });
}

// LocklessExport under vi's session lock, from before the driver is fetched
// until its member calls have returned and every record of a failure (the
// body's own, one it left unrecorded, an exception's) is written: a caller
// holding vatolbo_LockSession thus runs several calls as one unit and reads
// its own error, and a call already running keeps another thread's lock
// waiting. body(locked) is given the lock's status: 0, or the session
// library's refusal of a closed or unknown handle (also while the call
// waited for it), with nothing held. VI_NULL has no lock: 0.
template <class Body>
[[gnu::always_inline]] inline ViStatus LockedExport(ViSession vi, Body body) {
  return AsCall([=] {
    const CSessionLockGuard lock(vi);
    return ExceptionsAsStatus(vi, [&] { return body(lock.Status()); });
  });
}

// A function that reaches the session's driver: the lock's refusal, or
// its body under the lock (LockedExport).
template <class Body>
[[gnu::always_inline]] inline ViStatus SessionExport(ViSession vi, Body body) {
  return LockedExport(vi, [=](ViStatus locked) { return locked != VI_SUCCESS ? locked : body(); });
}

// The session lock functions record nothing but their own refusal, under
// the lock when it is free or the caller's. While another thread holds it
// the refusal is only returned: the holder's record stays its own, and a
// lock whose holder ended keeps no refusal waiting.
//
// They run as calls too, but vatolbo_LockSession leaves a cancellation that
// came meanwhile to the thread's next cancellation point
// (`actOnPending` false): acted on as it returns, it would end the thread
// holding the lock it just took, for ever.
template <class Body>
[[gnu::always_inline]] inline ViStatus LockFunctionExport(ViSession vi, Body body, bool actOnPending) {
  return AsCall(
      [=] {
        const ViStatus status = body();
        if (status >= VI_SUCCESS) return status;
        const CSessionLockGuard lock(vi, CSessionLockGuard::kNoWait);
        return lock.Status() == VI_SUCCESS ? RecordUnrecordedFailure(vi, status) : status;
      },
      actOnPending);
}
