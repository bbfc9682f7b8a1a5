// A one-dimensional SAFEARRAY built while a reply is read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "format/read_handlers.h"
#include "platform/safearray.h"

namespace formatted_read {

// A one-dimensional array of T that grows as bytes arrive. Its elements
// are set only by the bytes read into them: the room ahead of the data is
// left unset and cut off before the array is handed over.
template <class T>
class ArrayBuilder {
 public:
  ArrayBuilder() = default;
  ArrayBuilder(const ArrayBuilder&) = delete;
  ArrayBuilder& operator=(const ArrayBuilder&) = delete;
  ~ArrayBuilder() { SafeArrayDestroy(array_); }

  // Room for at least `bytes` bytes, growing by at least half.
  HRESULT Reserve(int64_t bytes) { return Grow(bytes, true); }
  // Room for exactly `bytes` bytes when there is less: the caller sets the
  // steps.
  HRESULT ReserveExactly(int64_t bytes) { return Grow(bytes, false); }
  uint8_t* Bytes() const { return array_ ? static_cast<uint8_t*>(array_->pvData) : nullptr; }
  int64_t Capacity() const { return capacity_; }

  // The array cut to `elements`, handed over to the caller.
  HRESULT Finish(int64_t elements, SAFEARRAY** out) {
    if (array_ == nullptr) {
      array_ = SafeArrayCreateVector(kVarTypeOf<T>, 0, static_cast<ULONG>(elements));
      if (array_ == nullptr) return E_OUTOFMEMORY;
    } else if (elements != capacity_ && FAILED(SafeArrayResizeUnset(array_, static_cast<ULONG>(elements)))) {
      return E_OUTOFMEMORY;
    }
    *out = array_;
    array_ = nullptr;
    capacity_ = 0;
    return S_OK;
  }

 private:
  HRESULT Grow(int64_t bytes, bool byHalf) {
    const int64_t needed = (bytes + static_cast<int64_t>(sizeof(T)) - 1) / static_cast<int64_t>(sizeof(T));
    if (needed <= capacity_) return S_OK;
    const int64_t grown = byHalf ? std::max(needed, capacity_ + capacity_ / 2) : needed;
    if (grown > std::numeric_limits<int32_t>::max()) return E_OUTOFMEMORY;
    if (array_ == nullptr) {
      array_ = SafeArrayCreateVectorUnset(kVarTypeOf<T>, static_cast<ULONG>(grown));
      if (array_ == nullptr) return E_OUTOFMEMORY;
    } else if (FAILED(SafeArrayResizeUnset(array_, static_cast<ULONG>(grown)))) {
      return E_OUTOFMEMORY;
    }
    capacity_ = grown;
    return S_OK;
  }

  SAFEARRAY* array_ = nullptr;
  int64_t capacity_ = 0;
};

}  // namespace formatted_read
