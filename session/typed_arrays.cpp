/*
 * Checks a caller's SAFEARRAY for null, dimensions, lower bound and element type, in that order,
 * and reports the first fault.
 */
#include "session/typed_arrays.h"

namespace typed_io {

HRESULT ValidateSafeArray(SAFEARRAY* psa, VARTYPE expected, IErrorReporter* reporter) {
  if (psa == nullptr)
    return reporter != nullptr ? reporter->ReportCurrentNullPointer("psa", "SAFEARRAY is NULL.") : E_POINTER;
  auto refuse = [reporter](const char* sentence) {
    return reporter != nullptr ? reporter->ReportCurrentInvalidValue("psa", "<Unknown Value>", sentence)
                               : E_INVALIDARG;
  };
  if (SafeArrayGetDim(psa) != 1) return refuse("SAFEARRAY is not one-dimensional.");
  LONG lower = -1;
  // Bounds of 1 to 10 are refused even though they hold ten elements.
  if (FAILED(SafeArrayGetLBound(psa, 1, &lower)) || lower != 0) return refuse("SAFEARRAY is not zero-based.");
  // WithArrayElements passes VT_NULL because it switches on the type itself.
  if (expected == VT_NULL) return S_OK;
  VARTYPE vt = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(psa, &vt)) || vt != expected)
    return refuse("SAFEARRAY was not of the expected type.");
  return S_OK;
}

}  // namespace typed_io
