// No exception leaves an exported C function: out of memory becomes
// VATOLBO_ERROR_OUT_OF_MEMORY, anything else VATOLBO_ERROR_CANNOT_RECOVER,
// each recorded on the call's session with its table text.
#pragma once

#include "include/vatolbo.h"

ViStatus StatusOfCurrentException(ViSession vi) noexcept;

template <class Body>
ViStatus GuardedExport(ViSession vi, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return StatusOfCurrentException(vi);
  }
}
