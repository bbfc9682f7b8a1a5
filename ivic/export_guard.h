// No exception leaves an exported C function: out of memory becomes
// VATOLBO_ERROR_OUT_OF_MEMORY, anything else VATOLBO_ERROR_CANNOT_RECOVER,
// each recorded on the call's session with its table text. A failure the
// body did not record is recorded with its table text as well.
#pragma once

#include "include/vatolbo.h"
#include "ivic/driver_link.h"

ViStatus StatusOfCurrentException(ViSession vi) noexcept;
// RecordFailure, without exceptions.
ViStatus RecordUnrecordedFailure(ViSession vi, ViStatus status) noexcept;

template <class Body>
ViStatus GuardedExport(ViSession vi, Body&& body) noexcept {
  try {
    const ViStatus status = body();
    return status < 0 ? RecordUnrecordedFailure(vi, status) : status;
  } catch (...) {
    return StatusOfCurrentException(vi);
  }
}

// A function that reaches the session's driver: its body runs under the
// session lock (WithSessionLock).
template <class Body>
ViStatus SessionExport(ViSession vi, Body&& body) noexcept {
  return GuardedExport(vi, [&] { return WithSessionLock(vi, body); });
}
