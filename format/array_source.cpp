/*
 * Checks a SAFEARRAY argument before locking its data, and parses the element count out of a
 * specifier. The array is recorded as a member only once the lock is held, so Unlock has nothing
 * to release after a refused argument.
 */
#include "format/array_source.h"

#include <string>

HRESULT ArraySource::TakeSafeArray(ArgCursor& args, uint32_t elementSize, VARTYPE vt, bool zeroBased) {
  SAFEARRAY* array = nullptr;
  HRESULT hr = args.NextPointer(&array);
  if (FAILED(hr)) return hr;
  if (!array || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != elementSize) return E_INVALIDARG;
  if (vt != VT_EMPTY) {
    VARTYPE actual = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &actual)) || actual != vt) return E_INVALIDARG;
  }
  LONG lower = 0, upper = 0;
  if (FAILED(hr = SafeArrayGetLBound(array, 1, &lower))) return hr;
  if (FAILED(hr = SafeArrayGetUBound(array, 1, &upper))) return hr;
  if (zeroBased && lower != 0) return E_INVALIDARG;
  void* data = nullptr;
  if (FAILED(hr = SafeArrayAccessData(array, &data))) return hr;
  array_ = array;
  data_ = data;
  // Widened before subtracting, so extreme bounds cannot overflow; bounds 0 and -1 give 0
  // elements.
  size_ = static_cast<int64_t>(upper) - lower + 1;
  if (size_ < 0) size_ = 0;
  return S_OK;
}

HRESULT ArraySource::Unlock() {
  if (!array_) return S_OK;
  SAFEARRAY* array = array_;
  array_ = nullptr;
  return SafeArrayUnaccessData(array);
}

HRESULT ReadElementCount(const std::string& specifier, int32_t* count) {
  *count = -1;
  size_t at = specifier.find_first_of("0123456789");
  if (at == std::string::npos) return S_OK;
  int64_t value = 0;
  for (; at < specifier.size() && specifier[at] >= '0' && specifier[at] <= '9'; ++at) {
    value = value * 10 + (specifier[at] - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the run is.
    if (value > INT32_MAX) return E_INVALIDARG;
  }
  *count = static_cast<int32_t>(value);
  return S_OK;
}
