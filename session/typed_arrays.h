// SAFEARRAY arguments of the typed operations: the shape check, the
// element-type dispatch of arrays whose type the caller chose, and the
// element codes of the array reads.
#pragma once

#include <cstdint>
#include <string>

#include "platform/safearray.h"
#include "session/error_reporting.h"
#include "session/typed_elements.h"

namespace typed_io {

// S_OK for a one-dimensional zero-based array of `expected` elements (VT_NULL:
// any type). Otherwise the report's HRESULT (null array: message 22; other
// faults: message 8), or E_POINTER / E_INVALIDARG without a reporter.
HRESULT ValidateSafeArray(SAFEARRAY* psa, VARTYPE expected, IErrorReporter* reporter);

// Calls `use(const T* data, int32_t count)` with the locked data of a valid
// array of one of the five element types; other types are refused with an
// invalid-value report for "pszValues" whose detail is `unknownTypeDetail`.
template <class Use>
HRESULT WithArrayElements(SAFEARRAY* psa, IErrorReporter& reporter, std::string_view unknownTypeDetail,
                          Use&& use) {
  HRESULT hr = ValidateSafeArray(psa, VT_NULL, &reporter);
  if (FAILED(hr)) return hr;
  VARTYPE vt = VT_EMPTY;
  if (FAILED(hr = SafeArrayGetVartype(psa, &vt))) return hr;
  const ULONGLONG count = SafeArrayElementCount(psa);
  if (count > static_cast<ULONGLONG>(INT32_MAX))
    return reporter.ReportCurrentInvalidValue("pszValues", "<Unknown Array Size>", "The array is too long.");
  void* data = nullptr;
  if (FAILED(hr = SafeArrayAccessData(psa, &data))) return hr;
  const auto n = static_cast<int32_t>(count);
  switch (vt) {
    case VT_UI1: hr = use(static_cast<const uint8_t*>(data), n); break;
    case VT_I2: hr = use(static_cast<const int16_t*>(data), n); break;
    case VT_I4: hr = use(static_cast<const int32_t*>(data), n); break;
    case VT_R4: hr = use(static_cast<const float*>(data), n); break;
    case VT_R8: hr = use(static_cast<const double*>(data), n); break;
    default: hr = reporter.ReportCurrentInvalidValue("pszValues", "<Unknown Array Type>", unknownTypeDetail);
  }
  const HRESULT unlocked = SafeArrayUnaccessData(psa);
  return SUCCEEDED(hr) && FAILED(unlocked) ? unlocked : hr;
}

// Calls `use(T{})` for the numeric element code `type`; false for any other
// code (strings are the caller's own case).
template <class Use>
bool ForElementCode(IoElementType type, HRESULT* result, Use&& use) {
  switch (type) {
    case IoElementByte: *result = use(uint8_t{}); return true;
    case IoElementInt16: *result = use(int16_t{}); return true;
    case IoElementInt32: *result = use(int32_t{}); return true;
    case IoElementReal32: *result = use(float{}); return true;
    case IoElementReal64: *result = use(double{}); return true;
    default: return false;
  }
}

// The codes of IoElementType: the five numeric types and strings.
inline bool IsElementCode(IoElementType type) {
  HRESULT unused;
  return type == IoElementString || ForElementCode(type, &unused, [](auto) { return S_OK; });
}

// The refusal of an element code: message 8 for "eType".
inline HRESULT ReportBadElementCode(IErrorReporter& reporter, IoElementType type) {
  return reporter.ReportCurrentInvalidValueString("eType", std::to_string(static_cast<int32_t>(type)), "");
}

}  // namespace typed_io
