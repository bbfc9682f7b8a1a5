// The elements of an array or block argument: a pointer with a count from
// the format, or a SAFEARRAY whose descriptor is checked before use.
#pragma once

#include <cstdint>

#include "format/arg_cursor.h"
#include "platform/safearray.h"
#include "platform/types.h"

class ArraySource {
 public:
  ArraySource() = default;
  ArraySource(const ArraySource&) = delete;
  ArraySource& operator=(const ArraySource&) = delete;
  ~ArraySource() { Unlock(); }

  // Takes a SAFEARRAY argument: it must be one-dimensional with elements of
  // `elementSize` bytes and, when `vt` is not VT_EMPTY, of that type; with
  // `zeroBased` its lower bound must be 0. The data stays locked until
  // Unlock or destruction. E_INVALIDARG for a null or unsuitable array.
  HRESULT TakeSafeArray(ArgCursor& args, uint32_t elementSize, VARTYPE vt, bool zeroBased);

  // Takes a pointer argument to elements of type T.
  template <class T>
  HRESULT TakePointer(ArgCursor& args) {
    const T* pointer = nullptr;
    HRESULT hr = args.NextPointer(&pointer);
    if (FAILED(hr)) return hr;
    if (!pointer) return E_INVALIDARG;
    data_ = pointer;
    return S_OK;
  }

  // The array's element count (SAFEARRAY form only).
  int64_t Size() const { return size_; }
  template <class T>
  const T* Data() const {
    return static_cast<const T*>(data_);
  }
  // Releases the SAFEARRAY lock; its result, S_OK when none was held.
  HRESULT Unlock();

 private:
  SAFEARRAY* array_ = nullptr;
  const void* data_ = nullptr;
  int64_t size_ = 0;
};

// The element count of a block or raw-binary specifier: the digits that
// start at its first digit (a '-' before them is no sign), or -1 without a
// digit. E_INVALIDARG beyond 32 bits.
HRESULT ReadElementCount(const std::string& specifier, int32_t* count);
