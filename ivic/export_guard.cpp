/*
 * Turns exceptions and unrecorded failures into statuses, swallowing whatever the recording itself
 * throws.
 */
#include "ivic/export_guard.h"

#include <new>
#include <string>

#include "ivic/status_tables.h"
#include "ivic/status_translation.h"

ViStatus StatusOfCurrentException(ViSession vi) noexcept {
  ViStatus status = VATOLBO_ERROR_CANNOT_RECOVER;
  try {
    // Rethrows the exception being handled to learn its type; with none being handled, this calls
    // std::terminate.
    throw;
  } catch (const std::bad_alloc&) {
    status = VATOLBO_ERROR_OUT_OF_MEMORY;
  } catch (...) {
  }
  try {
    SetSessionError(vi, status, std::string(GetStatusMessage(status)).c_str());
  } catch (...) {
  }
  return status;
}

ViStatus RecordUnrecordedFailure(ViSession vi, ViStatus status) noexcept {
  try {
    RecordFailure(vi, status);
  } catch (...) {
  }
  return status;
}
