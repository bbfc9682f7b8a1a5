// SAFEARRAY: the automation array descriptor. The bounds are stored last
// dimension first (rgsabound[0] is dimension cDims); elements are laid out
// with the first dimension varying fastest. Index vectors are given in
// dimension order (indices[0] is dimension 1).
#pragma once

#include <cstdint>
#include <utility>

#include "platform/growing_bytes.h"
#include "platform/types.h"
#include "platform/variant.h"

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];  // cDims entries
};
using LPSAFEARRAY = SAFEARRAY*;

constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_EMBEDDED = 0x0004;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_RECORD = 0x0020;
constexpr USHORT FADF_HAVEIID = 0x0040;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;

// Element types: VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT,
// VT_UINT, VT_I8, VT_UI8, VT_R4, VT_R8, VT_DATE, VT_ERROR, VT_BOOL,
// VT_BSTR, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH. Null for anything else, for
// zero dimensions or when the size does not fit in memory.
// rgsabound is given in dimension order (rgsabound[0] is dimension 1).
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// pvExtra: the IID of VT_UNKNOWN/VT_DISPATCH elements (null: IUnknown or
// IDispatch); ignored for other types.
SAFEARRAY* SafeArrayCreateVectorEx(VARTYPE vt, LONG lLbound, ULONG cElements, void* pvExtra);
SAFEARRAY* SafeArrayCreateEx(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound, void* pvExtra);

// A vector of plain numbers (no BSTR, VARIANT or interface elements) whose
// elements are not set, for a reader that fills them before anyone sees
// them; null for other types or without memory.
SAFEARRAY* SafeArrayCreateVectorUnset(VARTYPE vt, ULONG cElements);
// Resizes such a vector (lower bound 0, unlocked); added elements are not
// set. E_INVALIDARG for any other array, E_OUTOFMEMORY keeps it as it was.
HRESULT SafeArrayResizeUnset(SAFEARRAY* psa, ULONG cElements);
// A VT_UI1 vector of the bytes, whose data are their storage, taken over
// without a copy (pages behind the bytes go back); freed, resized and
// copied as any array's. Null for more bytes than a vector counts or
// without memory; the bytes are then left as they were.
SAFEARRAY* SafeArrayCreateVectorOf(GrowingBytes&& bytes);

// The two-step form: a descriptor first, then the caller fills cbElements
// and the bounds and allocates the data.
HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** out);
HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** out);
HRESULT SafeArrayAllocData(SAFEARRAY* psa);
HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa);

// Frees the elements (BSTR, VARIANT, interface references) and the
// descriptor; DISP_E_ARRAYISLOCKED while locked. A null array is S_OK.
// Only descriptors made by these functions may be destroyed.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
// Frees the elements and the data only.
HRESULT SafeArrayDestroyData(SAFEARRAY* psa);

UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
// nDim counts from 1; DISP_E_BADINDEX outside 1..cDims.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* out);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* out);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* out);
HRESULT SafeArrayGetIID(SAFEARRAY* psa, GUID* out);
HRESULT SafeArraySetIID(SAFEARRAY* psa, REFGUID iid);

HRESULT SafeArrayLock(SAFEARRAY* psa);
// E_UNEXPECTED when not locked.
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
// Locks and hands out the data.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// Address of one element (the array should be locked while it is used).
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* indices, void** out);

// Copies one element out: a BSTR is duplicated, a VARIANT deep-copied into
// an uninitialized VARIANT, an interface gets a new reference.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out);
// Copies one element in, freeing the one it replaces. For BSTR elements
// `value` is the BSTR itself; for interfaces the pointer itself; otherwise
// the address of the value.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, const void* value);

// Changes the last dimension (count and lower bound): new elements are
// zero, dropped ones are freed. DISP_E_ARRAYISLOCKED while locked, E_FAIL
// for a fixed-size array.
HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* newBound);
// Deep copy; a null source gives a null copy.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out);
// Copies the elements into an array of the same shape.
HRESULT SafeArrayCopyData(SAFEARRAY* source, SAFEARRAY* target);

// Total number of elements (0 for a null array).
ULONGLONG SafeArrayElementCount(SAFEARRAY* psa);

// Owns one SAFEARRAY.
class SafeArray {
 public:
  SafeArray() = default;
  explicit SafeArray(SAFEARRAY* psa) : psa_(psa) {}
  SafeArray(SafeArray&& o) noexcept : psa_(std::exchange(o.psa_, nullptr)) {}
  SafeArray& operator=(SafeArray&& o) noexcept {
    if (this != &o) Reset(std::exchange(o.psa_, nullptr));
    return *this;
  }
  SafeArray(const SafeArray&) = delete;
  SafeArray& operator=(const SafeArray&) = delete;
  ~SafeArray() { Reset(); }

  SAFEARRAY* Get() const { return psa_; }
  operator SAFEARRAY*() const { return psa_; }
  explicit operator bool() const { return psa_ != nullptr; }
  SAFEARRAY* Detach() { return std::exchange(psa_, nullptr); }
  // Destroys what is held (unlocking it first) and takes psa.
  void Reset(SAFEARRAY* psa = nullptr);
  SAFEARRAY** Receive() {
    Reset();
    return &psa_;
  }

 private:
  SAFEARRAY* psa_ = nullptr;
};

// A vector of plain numbers (no BSTR, VARIANT or interface elements) over
// elements its maker keeps, without a copy: its end frees the descriptor
// only, and leaves the elements as they are. Get() is null for null
// elements, for another element type, for more than a vector counts, or
// without memory.
class BorrowedVector {
 public:
  BorrowedVector(VARTYPE vt, void* elements, uint64_t count);
  ~BorrowedVector();
  BorrowedVector(const BorrowedVector&) = delete;
  BorrowedVector& operator=(const BorrowedVector&) = delete;

  SAFEARRAY* Get() const { return psa_; }

 private:
  SAFEARRAY* psa_ = nullptr;
};

// A VT_UI1 vector over bytes its maker keeps.
class BorrowedByteVector : public BorrowedVector {
 public:
  BorrowedByteVector(void* bytes, uint64_t count) : BorrowedVector(VT_UI1, bytes, count) {}
};

// Keeps an array's data locked for a scope.
class SafeArrayDataLock {
 public:
  explicit SafeArrayDataLock(SAFEARRAY* psa) : psa_(psa) {
    if (FAILED(hr_ = SafeArrayAccessData(psa_, &data_))) psa_ = nullptr;
  }
  ~SafeArrayDataLock() {
    if (psa_) SafeArrayUnaccessData(psa_);
  }
  SafeArrayDataLock(const SafeArrayDataLock&) = delete;
  SafeArrayDataLock& operator=(const SafeArrayDataLock&) = delete;

  HRESULT Status() const { return hr_; }
  template <class T>
  T* Data() const {
    return static_cast<T*>(data_);
  }
  // Unlocks early; returns the unlock's result.
  HRESULT Unlock() {
    if (!psa_) return S_OK;
    return SafeArrayUnaccessData(std::exchange(psa_, nullptr));
  }

 private:
  SAFEARRAY* psa_;
  void* data_ = nullptr;
  HRESULT hr_ = S_OK;
};
