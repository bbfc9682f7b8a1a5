/*
 * Builds the error texts for method arguments that fail their checks. Some functions record the
 * error on the session and return its status; the array-output ones only return the text, for the
 * caller to record.
 */
#include <string>

#include "ivic/method_families.h"

namespace method_detail {

ViStatus NullPointer(ViSession vi, const char* name) {
  const std::string text = std::string("Parameter ") + name + " is VI_NULL.";
  return SetSessionError(vi, VATOLBO_ERROR_NULL_POINTER, text.c_str());
}

std::string NullArrayText(const char* name) {
  return std::string("Parameter ") + name + " is VI_NULL: the result could not be handed out.";
}

std::string UncopiedArrayText(const char* name) {
  return std::string("The result could not be copied into parameter ") + name + ".";
}

// The value is int64_t so that counts of different integer types fit. A size of -1 reads "Invalid
// value '-1' for function ...".
ViStatus InvalidSize(ViSession vi, const char* function, const char* name, int64_t value) {
  const std::string text = "Invalid value '" + std::to_string(value) + "' for function '" + function +
                           "', parameter '" + name + "'.";
  return SetSessionError(vi, VATOLBO_ERROR_INVALID_VALUE, text.c_str());
}

ViStatus SelectsNothing(ViSession vi) {
  return SetSessionError(vi, VATOLBO_ERROR_BADLY_FORMED_SELECTOR, "The repeated capability selector is badly-formed.");
}

}  // namespace method_detail
