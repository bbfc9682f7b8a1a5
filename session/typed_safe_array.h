// A holder of one SAFEARRAY of a fixed element type that keeps the array
// locked while it holds it (the typed array shape of the register moves).
#pragma once

#include <cstdint>
#include <utility>

#include "platform/safearray.h"

template <class T>
struct SafeArrayElementType;
template <>
struct SafeArrayElementType<uint8_t> {
  static constexpr VARTYPE vt = VT_UI1;
};
template <>
struct SafeArrayElementType<uint16_t> {
  static constexpr VARTYPE vt = VT_UI2;
};
template <>
struct SafeArrayElementType<uint32_t> {
  static constexpr VARTYPE vt = VT_UI4;
};
template <>
struct SafeArrayElementType<uint64_t> {
  static constexpr VARTYPE vt = VT_UI8;
};

template <class T>
class TypedSafeArray {
 public:
  static constexpr VARTYPE kElementType = SafeArrayElementType<T>::vt;

  TypedSafeArray() = default;
  TypedSafeArray(const TypedSafeArray&) = delete;
  TypedSafeArray& operator=(const TypedSafeArray&) = delete;
  ~TypedSafeArray() { Destroy(); }

  SAFEARRAY* Get() const { return psa_; }
  bool Empty() const { return psa_ == nullptr; }

  // Unlocks and destroys the held array; the holder is empty afterwards
  // whatever the result.
  HRESULT Destroy() {
    SAFEARRAY* psa = std::exchange(psa_, nullptr);
    if (psa == nullptr) return S_OK;
    const HRESULT unlocked = SafeArrayUnlock(psa);
    const HRESULT destroyed = SafeArrayDestroy(psa);
    return FAILED(unlocked) ? unlocked : destroyed;
  }

  // Takes psa (one-dimensional or not) and locks it. An absent array or
  // one of another element type is refused with E_INVALIDARG and
  // destroyed; the holder must be empty.
  HRESULT Attach(SAFEARRAY* psa) {
    VARTYPE vt = VT_EMPTY;
    if (psa == nullptr || FAILED(SafeArrayGetVartype(psa, &vt)) || vt != kElementType) {
      SafeArrayDestroy(psa);
      return E_INVALIDARG;
    }
    Destroy();
    psa_ = psa;
    return SafeArrayLock(psa_);
  }

  // Elements while held (the array is locked).
  const T* Data() const { return psa_ ? static_cast<const T*>(psa_->pvData) : nullptr; }
  ULONG Count() const { return static_cast<ULONG>(SafeArrayElementCount(psa_)); }

 private:
  SAFEARRAY* psa_ = nullptr;
};
