/*
 * Checks dimension, element type and count before reading, because SafeArrayGetElement writes
 * whatever element type the array holds into the caller's double.
 */
#include "acpwr/single_measurement.h"

#include "core/node.h"

HRESULT TakeSingleMeasurement(CNode& node, SAFEARRAY* values, double* measurement) {
  VARTYPE type = VT_EMPTY;
  if (values == nullptr || SafeArrayGetDim(values) != 1 || FAILED(SafeArrayGetVartype(values, &type)) ||
      type != VT_R8 || SafeArrayElementCount(values) == 0)
    return node.ReportErrorDetail(msg::kUnexpectedResponse, "The reply holds no measurement.");
  // The lower bound comes from the array because it need not be 0.
  LONG first = 0;
  HRESULT hr = SafeArrayGetLBound(values, 1, &first);
  if (SUCCEEDED(hr)) hr = SafeArrayGetElement(values, &first, measurement);
  return hr;
}
