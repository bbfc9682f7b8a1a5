/*
 * Error exits shared by the attribute callback templates: each records its error on the session
 * and returns the resulting status for the callback to pass on.
 */
#include "ivic/attribute_callbacks.h"

#include <string>

#include "ivic/status_translation.h"

namespace attribute_detail {

ViStatus NullValuePointer(ViSession vi) {
  return SetSessionError(vi, VATOLBO_ERROR_NULL_POINTER, "Parameter AttributeValue is VI_NULL.");
}

ViStatus SelectsNothing(ViSession vi) {
  return SetSessionError(vi, VATOLBO_ERROR_BADLY_FORMED_SELECTOR, "The repeated capability selector is badly-formed.");
}

// ToCom calls this before any interface is fetched, so nothing is written: 70000 exceeds 65535,
// the highest a 16-bit property takes.
ViStatus ValueDoesNotFit(const AttributeRow& row, ViSession vi, ViInt32 value, int bits) {
  const std::string text = "Invalid value '" + std::to_string(value) + "' for attribute '" + std::to_string(row.id) +
                           "': it holds " + std::to_string(bits) + " bits.";
  return SetSessionError(vi, VATOLBO_ERROR_INVALID_VALUE, text.c_str());
}

}  // namespace attribute_detail
