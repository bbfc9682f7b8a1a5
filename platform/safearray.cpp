/*
 * Creates, resizes, copies, locks and frees automation arrays, each a descriptor with a hidden
 * prefix in front and its elements in a separate block. Creation runs through NewDescriptor,
 * SetType and a data allocation; the feature flags SetType leaves then steer how ClearCells and
 * CopyCell release or duplicate elements. The prefix's mapped size travels with pvData, since
 * freeing and resizing need both. Bounds are stored last dimension first, so dimension n sits at
 * index cDims - n. A nonzero lock count makes resizing and destruction refuse, as a pointer
 * already handed out would go stale.
 */
#include "platform/safearray.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/bstr.h"
#include "platform/dispatch.h"
#include "platform/growing_bytes.h"

namespace {

// Hidden data kept in front of every descriptor we allocate.
struct Prefix {
  GUID iid;
  VARTYPE vt;
  std::size_t mapped;  // data on pages of their own: the bytes mapped; 0: on the heap
};
constexpr std::size_t kPrefixSize = 32;
static_assert(sizeof(Prefix) <= kPrefixSize);

// Upper limit of one array's data, far below what could overflow.
constexpr uint64_t kMaxDataBytes = uint64_t{1} << 40;
constexpr ULONG kMaxLocks = 0xFFFF;

// Steps back over the prefix, so psa must come from NewDescriptor; nothing of ours lies in front
// of any other descriptor.
Prefix* PrefixOf(SAFEARRAY* psa) {
  return reinterpret_cast<Prefix*>(reinterpret_cast<char*>(psa) - kPrefixSize);
}

SAFEARRAYBOUND* Bounds(SAFEARRAY* psa) { return psa->rgsabound; }

// The struct already declares one bound, so counting from the offset of rgsabound avoids paying
// for it twice: three dimensions take that offset plus 3 * 8 bytes.
std::size_t DescriptorBytes(UINT cDims) {
  return offsetof(SAFEARRAY, rgsabound) + std::size_t{cDims} * sizeof(SAFEARRAYBOUND);
}

ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
      return 8;
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(IUnknown*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// Interface types get FADF_HAVEIID rather than FADF_HAVEVARTYPE, so SafeArrayGetVartype works
// their type out from the flags and not from the prefix.
USHORT FeaturesOf(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_UNKNOWN:
      return FADF_UNKNOWN | FADF_HAVEIID;
    case VT_DISPATCH:
      return FADF_DISPATCH | FADF_HAVEIID;
    case VT_VARIANT:
      return FADF_VARIANT | FADF_HAVEVARTYPE;
    default:
      return FADF_HAVEVARTYPE;
  }
}

// Element count of all dimensions (or of all but the last when
// skipLast), saturated above kMaxDataBytes.
uint64_t CellCount(SAFEARRAY* psa, bool skipLast = false) {
  uint64_t cells = 1;
  // rgsabound[0] is the last dimension, so starting at 1 leaves it out; for a one-dimensional
  // array the count is then 1.
  for (UINT i = skipLast ? 1 : 0; i < psa->cDims; ++i) {
    cells *= Bounds(psa)[i].cElements;
    if (cells > kMaxDataBytes) return kMaxDataBytes + 1;
  }
  return cells;
}

bool DataBytes(SAFEARRAY* psa, uint64_t cells, std::size_t* bytes) {
  const uint64_t total = cells * psa->cbElements;  // both below 2^40 and 2^32
  if (cells > kMaxDataBytes || total > kMaxDataBytes) return false;
  *bytes = static_cast<std::size_t>(total);
  return true;
}

bool OwnsData(SAFEARRAY* psa) { return !(psa->fFeatures & (FADF_AUTO | FADF_STATIC | FADF_EMBEDDED)); }

// The data an array owns: from malloc, or the storage of growing bytes
// (platform/growing_bytes.h), which may be pages of their own.
void FreeData(SAFEARRAY* psa) {
  GrowingBytes::FreeStorage(static_cast<char*>(psa->pvData), PrefixOf(psa)->mapped);
  psa->pvData = nullptr;
  PrefixOf(psa)->mapped = 0;
}
bool ResizeData(SAFEARRAY* psa, std::size_t bytes) {
  auto* data = static_cast<char*>(psa->pvData);
  if (!GrowingBytes::ResizeStorage(&data, &PrefixOf(psa)->mapped, bytes)) return false;
  psa->pvData = data;
  return true;
}

char* Cell(SAFEARRAY* psa, uint64_t index) { return static_cast<char*>(psa->pvData) + index * psa->cbElements; }

// Frees what the elements [from, to) own and zeroes them.
// Releases what the cells hold and, unless their memory is about to be freed,
// zeroes them. Plain element types hold nothing, so only the zeroing remains.
void ClearCells(SAFEARRAY* psa, uint64_t from, uint64_t to, bool zero = true) {
  if (!psa->pvData) return;
  const bool holdsResources = psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT);
  for (uint64_t i = from; holdsResources && i < to; ++i) {
    char* cell = Cell(psa, i);
    if (psa->fFeatures & FADF_BSTR) {
      SysFreeString(*reinterpret_cast<BSTR*>(cell));
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
      if (auto* unk = *reinterpret_cast<IUnknown**>(cell)) unk->Release();
    } else if (psa->fFeatures & FADF_VARIANT) {
      VariantClear(reinterpret_cast<VARIANT*>(cell));
    }
  }
  // Cells that stay in the array must not keep the pointers just released, or a later clear would
  // release them twice.
  if (zero && to > from) std::memset(Cell(psa, from), 0, (to - from) * psa->cbElements);
}

// Copies one element into an empty (zeroed or uninitialized) target cell.
HRESULT CopyCell(SAFEARRAY* psa, const void* source, void* target) {
  if (psa->fFeatures & FADF_BSTR) {
    const BSTR s = *static_cast<const BSTR*>(source);
    // Copies by byte length, so embedded nulls and an odd byte count survive; a null string stays
    // null and is no failure.
    BSTR copy = s ? SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s)) : nullptr;
    if (s && !copy) return E_OUTOFMEMORY;
    *static_cast<BSTR*>(target) = copy;
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* unk = *static_cast<IUnknown* const*>(source);
    if (unk) unk->AddRef();
    *static_cast<IUnknown**>(target) = unk;
  } else if (psa->fFeatures & FADF_VARIANT) {
    auto* v = static_cast<VARIANT*>(target);
    // VariantCopy clears its destination first, so an uninitialized target has to become an empty
    // VARIANT before the call.
    VariantInit(v);
    return VariantCopy(v, static_cast<const VARIANT*>(source));
  } else {
    std::memcpy(target, source, psa->cbElements);
  }
  return S_OK;
}

// Turns one index per dimension into a cell number, dimension 1 varying fastest. With 3 by 4
// elements and lower bounds 0, indices {2, 1} give 2 * 1 + 1 * 3 = 5. On failure index is not
// written.
HRESULT CellIndex(SAFEARRAY* psa, const LONG* indices, uint64_t* index) {
  if (!psa || !indices) return E_INVALIDARG;
  uint64_t cell = 0, stride = 1;
  for (UINT k = 0; k < psa->cDims; ++k) {
    const SAFEARRAYBOUND& b = Bounds(psa)[psa->cDims - 1 - k];
    const int64_t offset = int64_t{indices[k]} - b.lLbound;
    if (offset < 0 || offset >= int64_t{b.cElements}) return DISP_E_BADINDEX;
    cell += uint64_t(offset) * stride;
    stride *= b.cElements;
  }
  *index = cell;
  return S_OK;
}

// calloc zeroes prefix and descriptor together, so a new array starts unlocked, without data and
// with mapped 0. cDims is limited to what its USHORT field holds.
SAFEARRAY* NewDescriptor(UINT cDims) {
  if (cDims == 0 || cDims > 0xFFFF) return nullptr;
  auto* block = static_cast<char*>(std::calloc(1, kPrefixSize + DescriptorBytes(cDims)));
  if (!block) return nullptr;
  auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefixSize);
  psa->cDims = static_cast<USHORT>(cDims);
  return psa;
}

void FreeDescriptor(SAFEARRAY* psa) { std::free(reinterpret_cast<char*>(psa) - kPrefixSize); }

// Adds to the flags instead of replacing them. extra is read only for interface types and, when
// given, must point at a GUID.
void SetType(SAFEARRAY* psa, VARTYPE vt, const void* extra) {
  psa->fFeatures = static_cast<USHORT>(psa->fFeatures | FeaturesOf(vt));
  psa->cbElements = ElementSize(vt);
  Prefix* prefix = PrefixOf(psa);
  prefix->vt = vt;
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH)
    prefix->iid = extra ? *static_cast<const GUID*>(extra) : (vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch);
}

std::atomic_ref<ULONG> LockCount(SAFEARRAY* psa) { return std::atomic_ref<ULONG>(psa->cLocks); }

}  // namespace

HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (cDims == 0 || cDims > 0xFFFF) return E_INVALIDARG;
  *out = NewDescriptor(cDims);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** out) {
  if (ElementSize(vt) == 0) {
    if (out) *out = nullptr;
    return E_INVALIDARG;
  }
  const HRESULT hr = SafeArrayAllocDescriptor(cDims, out);
  if (SUCCEEDED(hr)) SetType(*out, vt, nullptr);
  return hr;
}

// Expects cbElements and the bounds to be set and no data to be present, since pvData is
// overwritten. Zeroed cells are valid empty elements (null BSTR, null interface, VT_EMPTY), so the
// array can be destroyed before it is filled.
HRESULT SafeArrayAllocData(SAFEARRAY* psa) {
  if (!psa || psa->cbElements == 0) return E_INVALIDARG;
  std::size_t bytes;
  if (!DataBytes(psa, CellCount(psa), &bytes)) return E_OUTOFMEMORY;
  // An empty array still gets one byte: calloc(1, 0) may return null, which would look like lack
  // of memory.
  void* data = std::calloc(1, bytes ? bytes : 1);
  if (!data) return E_OUTOFMEMORY;
  psa->pvData = data;
  PrefixOf(psa)->mapped = 0;
  return S_OK;
}

HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  FreeDescriptor(psa);
  return S_OK;
}

SAFEARRAY* SafeArrayCreateEx(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound, void* pvExtra) {
  if (!rgsabound || ElementSize(vt) == 0) return nullptr;
  SAFEARRAY* psa = NewDescriptor(cDims);
  if (!psa) return nullptr;
  SetType(psa, vt, pvExtra);
  // Reverses the caller's order into the stored one: bounds for 3 and 4 elements are stored as 4,
  // then 3.
  for (UINT i = 0; i < cDims; ++i) Bounds(psa)[cDims - 1 - i] = rgsabound[i];
  if (FAILED(SafeArrayAllocData(psa))) {
    FreeDescriptor(psa);
    return nullptr;
  }
  return psa;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound) {
  return SafeArrayCreateEx(vt, cDims, rgsabound, nullptr);
}

SAFEARRAY* SafeArrayCreateVectorEx(VARTYPE vt, LONG lLbound, ULONG cElements, void* pvExtra) {
  const SAFEARRAYBOUND bound{cElements, lLbound};
  return SafeArrayCreateEx(vt, 1, &bound, pvExtra);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  return SafeArrayCreateVectorEx(vt, lLbound, cElements, nullptr);
}

namespace {

bool HoldsNumbers(SAFEARRAY* psa) {
  return !(psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT));
}

// No BSTR, VARIANT or interface elements: nothing to free or copy deeply.
bool IsPlainNumberType(VARTYPE vt) {
  return ElementSize(vt) != 0 && (FeaturesOf(vt) & ~FADF_HAVEVARTYPE) == 0;
}

}  // namespace

SAFEARRAY* SafeArrayCreateVectorUnset(VARTYPE vt, ULONG cElements) {
  if (!IsPlainNumberType(vt)) return nullptr;
  SAFEARRAY* psa = NewDescriptor(1);
  if (!psa) return nullptr;
  SetType(psa, vt, nullptr);
  Bounds(psa)[0] = SAFEARRAYBOUND{cElements, 0};
  std::size_t bytes;
  // malloc leaves the elements unset, which only plain numbers allow: ClearCells would try to free
  // a garbage BSTR or interface pointer. mapped is still 0 from NewDescriptor, marking a heap
  // block.
  void* data = DataBytes(psa, cElements, &bytes) ? std::malloc(bytes ? bytes : 1) : nullptr;
  if (!data) {
    FreeDescriptor(psa);
    return nullptr;
  }
  psa->pvData = data;
  return psa;
}

HRESULT SafeArrayResizeUnset(SAFEARRAY* psa, ULONG cElements) {
  // Shrinking releases no cells and growing zeroes none, so elements that own something are
  // refused, as are locked, fixed-size and borrowed arrays.
  if (!psa || psa->cDims != 1 || Bounds(psa)[0].lLbound != 0 || !HoldsNumbers(psa) || !OwnsData(psa) ||
      (psa->fFeatures & FADF_FIXEDSIZE) || psa->cLocks)
    return E_INVALIDARG;
  std::size_t bytes;
  if (!DataBytes(psa, cElements, &bytes) || !ResizeData(psa, bytes)) return E_OUTOFMEMORY;
  Bounds(psa)[0].cElements = cElements;
  return S_OK;
}

SAFEARRAY* SafeArrayCreateVectorOf(GrowingBytes&& bytes) {
  if (bytes.Size() > std::numeric_limits<ULONG>::max()) return nullptr;
  const auto count = static_cast<ULONG>(bytes.Size());
  if (count == 0) return SafeArrayCreateVectorUnset(VT_UI1, 0);
  SAFEARRAY* psa = NewDescriptor(1);
  if (!psa) return nullptr;
  SetType(psa, VT_UI1, nullptr);
  Bounds(psa)[0] = SAFEARRAYBOUND{count, 0};
  bytes.Trim(count);  // pages behind the bytes go back
  // The descriptor exists by now, so no later step can fail and lose the storage. mapped is filled
  // in along with the pointer because FreeData needs the pair.
  psa->pvData = bytes.TakeStorage(&PrefixOf(psa)->mapped);
  return psa;
}

BorrowedVector::BorrowedVector(VARTYPE vt, void* elements, uint64_t count) {
  if (elements == nullptr || !IsPlainNumberType(vt) || count > std::numeric_limits<ULONG>::max()) return;
  psa_ = NewDescriptor(1);
  if (!psa_) return;
  SetType(psa_, vt, nullptr);
  // FADF_AUTO makes OwnsData false, so the maker's memory is neither freed nor resized through
  // this descriptor; FADF_FIXEDSIZE rules out resizing by itself.
  psa_->fFeatures |= FADF_AUTO | FADF_FIXEDSIZE;
  Bounds(psa_)[0] = SAFEARRAYBOUND{static_cast<ULONG>(count), 0};
  psa_->pvData = elements;
}

BorrowedVector::~BorrowedVector() {
  if (!psa_) return;
  psa_->pvData = nullptr;  // the elements are not ours to clear
  FreeDescriptor(psa_);
}

HRESULT SafeArrayDestroyData(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  // Memory that is not ours outlives this call, so its cells are zeroed to leave no released
  // pointers behind; owned memory is freed next and needs no zeroing.
  ClearCells(psa, 0, CellCount(psa), /*zero=*/!OwnsData(psa));
  if (OwnsData(psa)) FreeData(psa);
  return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  const HRESULT hr = SafeArrayDestroyData(psa);
  if (FAILED(hr)) return hr;
  FreeDescriptor(psa);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* out) {
  if (!psa || !out) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *out = Bounds(psa)[psa->cDims - nDim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* out) {
  if (!psa || !out) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  // An empty dimension ends one below its lower bound: lower bound 0 with 0 elements gives -1,
  // while lower bound 1 with 3 elements gives 3.
  const SAFEARRAYBOUND& b = Bounds(psa)[psa->cDims - nDim];
  *out = static_cast<LONG>(int64_t{b.lLbound} + int64_t{b.cElements} - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* out) {
  if (!psa || !out) return E_INVALIDARG;
  // The order matters: a dispatch array made here also carries FADF_HAVEIID, so FADF_DISPATCH is
  // tested before the branch that answers VT_UNKNOWN.
  if (psa->fFeatures & FADF_HAVEVARTYPE)
    *out = PrefixOf(psa)->vt;
  else if (psa->fFeatures & FADF_BSTR)
    *out = VT_BSTR;
  else if (psa->fFeatures & FADF_DISPATCH)
    *out = VT_DISPATCH;
  else if (psa->fFeatures & (FADF_UNKNOWN | FADF_HAVEIID))
    *out = VT_UNKNOWN;
  else if (psa->fFeatures & FADF_VARIANT)
    *out = VT_VARIANT;
  else
    return DISP_E_BADVARTYPE;
  return S_OK;
}

HRESULT SafeArrayGetIID(SAFEARRAY* psa, GUID* out) {
  if (!psa || !out) return E_INVALIDARG;
  if (!(psa->fFeatures & FADF_HAVEIID)) return E_INVALIDARG;
  *out = PrefixOf(psa)->iid;
  return S_OK;
}

HRESULT SafeArraySetIID(SAFEARRAY* psa, REFGUID iid) {
  if (!psa || !(psa->fFeatures & FADF_HAVEIID)) return E_INVALIDARG;
  PrefixOf(psa)->iid = iid;
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // Adds first and takes it back at the limit, so the settled count never passes kMaxLocks: with
  // 65535 locks held the next call fails.
  if (LockCount(psa).fetch_add(1) >= kMaxLocks) {
    LockCount(psa).fetch_sub(1);
    return E_UNEXPECTED;
  }
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  ULONG locks = LockCount(psa).load();
  // A failed exchange reloads locks, so the zero test runs again on the fresh value and racing
  // unlocks cannot take the count below 0.
  do {
    if (locks == 0) return E_UNEXPECTED;
  } while (!LockCount(psa).compare_exchange_weak(locks, locks - 1));
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
  if (!psa || !data) return E_INVALIDARG;
  *data = nullptr;
  const HRESULT hr = SafeArrayLock(psa);
  if (SUCCEEDED(hr)) *data = psa->pvData;
  return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* indices, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  uint64_t index;
  const HRESULT hr = CellIndex(psa, indices, &index);
  if (FAILED(hr)) return hr;
  if (!psa->pvData) return E_UNEXPECTED;
  *out = Cell(psa, index);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out) {
  if (!out) return E_INVALIDARG;
  void* cell;
  HRESULT hr = SafeArrayPtrOfIndex(psa, indices, &cell);
  if (FAILED(hr)) return hr;
  if (psa->fFeatures & FADF_RECORD) return E_NOTIMPL;
  // The lock makes resizing and destruction refuse during the copy. out is overwritten without
  // being freed, so it must not own anything.
  if (FAILED(hr = SafeArrayLock(psa))) return hr;
  hr = CopyCell(psa, cell, out);
  SafeArrayUnlock(psa);
  return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, const void* value) {
  void* cell;
  HRESULT hr = SafeArrayPtrOfIndex(psa, indices, &cell);
  if (FAILED(hr)) return hr;
  if (psa->fFeatures & FADF_RECORD) return E_NOTIMPL;
  if (FAILED(hr = SafeArrayLock(psa))) return hr;
  if (psa->fFeatures & FADF_BSTR) {
    // BSTR and interface elements are given by value, the rest by address.
    const auto text = static_cast<BSTR>(const_cast<void*>(value));
    // Copies before freeing the old string, so lack of memory leaves the cell as it was and
    // storing a cell's own string works.
    BSTR copy = text ? SysAllocStringByteLen(static_cast<const char*>(value), SysStringByteLen(text)) : nullptr;
    if (text && !copy) {
      hr = E_OUTOFMEMORY;
    } else {
      SysFreeString(*static_cast<BSTR*>(cell));
      *static_cast<BSTR*>(cell) = copy;
    }
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    auto* unk = static_cast<IUnknown*>(const_cast<void*>(value));
    // The new reference is taken before the old one is released; storing the same object again
    // could otherwise destroy it in between.
    if (unk) unk->AddRef();
    if (auto* old = std::exchange(*static_cast<IUnknown**>(cell), unk)) old->Release();
  } else if (!value) {
    hr = E_INVALIDARG;
  } else if (psa->fFeatures & FADF_VARIANT) {
    hr = VariantCopy(static_cast<VARIANT*>(cell), static_cast<const VARIANT*>(value));
  } else {
    std::memcpy(cell, value, psa->cbElements);
  }
  SafeArrayUnlock(psa);
  return hr;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* newBound) {
  if (!psa || !newBound || psa->cDims == 0) return E_INVALIDARG;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  if ((psa->fFeatures & FADF_FIXEDSIZE) || !OwnsData(psa)) return E_FAIL;
  // The last dimension varies slowest, so changing it only adds or removes whole slices at the end
  // and kept elements hold their position. A 3 by 4 array cut to 3 by 2 has slice 3 and goes from
  // 12 cells to 6, clearing cells 6 to 11.
  const uint64_t slice = CellCount(psa, true);
  const uint64_t oldCells = slice * Bounds(psa)[0].cElements;
  const uint64_t newCells = slice * newBound->cElements;
  std::size_t bytes;
  if (!DataBytes(psa, newCells, &bytes)) return E_OUTOFMEMORY;
  // Dropped cells are released while their memory is still there. They are also zeroed, so if the
  // resize then fails the old bounds still cover valid empty elements.
  if (newCells < oldCells) ClearCells(psa, newCells, oldCells);
  if (!ResizeData(psa, bytes)) return E_OUTOFMEMORY;
  if (newCells > oldCells) std::memset(Cell(psa, oldCells), 0, (newCells - oldCells) * psa->cbElements);
  Bounds(psa)[0] = *newBound;
  return S_OK;
}

HRESULT SafeArrayCopyData(SAFEARRAY* source, SAFEARRAY* target) {
  if (!source || !target) return E_INVALIDARG;
  if (source->cDims != target->cDims || source->cbElements != target->cbElements ||
      (source->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT)) !=
          (target->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT)))
    return E_INVALIDARG;
  // Only element counts must match; lower bounds may differ and the target keeps its own.
  for (UINT i = 0; i < source->cDims; ++i)
    if (Bounds(source)[i].cElements != Bounds(target)[i].cElements) return E_INVALIDARG;
  const uint64_t cells = CellCount(source);
  if (cells && (!source->pvData || !target->pvData)) return E_INVALIDARG;
  // Empties the target first, as CopyCell overwrites without freeing. When a copy fails midway,
  // the cells not reached stay zero and the target can still be destroyed.
  ClearCells(target, 0, cells);
  for (uint64_t i = 0; i < cells; ++i) {
    const HRESULT hr = CopyCell(source, Cell(source, i), Cell(target, i));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!psa) return S_OK;
  SAFEARRAY* copy = NewDescriptor(psa->cDims);
  if (!copy) return E_OUTOFMEMORY;
  *PrefixOf(copy) = *PrefixOf(psa);
  PrefixOf(copy)->mapped = 0;  // the copy's data are its own
  // The copy owns its data whatever the source's did, so the flags for foreign memory go;
  // FADF_FIXEDSIZE stays, and the lock count starts at 0.
  copy->fFeatures = static_cast<USHORT>(psa->fFeatures & ~(FADF_AUTO | FADF_STATIC | FADF_EMBEDDED));
  copy->cbElements = psa->cbElements;
  std::memcpy(Bounds(copy), Bounds(psa), psa->cDims * sizeof(SAFEARRAYBOUND));
  HRESULT hr = SafeArrayAllocData(copy);
  if (SUCCEEDED(hr)) hr = SafeArrayCopyData(psa, copy);
  if (FAILED(hr)) {
    SafeArrayDestroy(copy);
    return hr;
  }
  *out = copy;
  return S_OK;
}

ULONGLONG SafeArrayElementCount(SAFEARRAY* psa) { return psa ? CellCount(psa) : 0; }

void SafeArray::Reset(SAFEARRAY* psa) {
  if (psa_ && psa_ != psa) {
    // The owner's word is final: locks still held on it are dropped.
    psa_->cLocks = 0;
    // With locks left, SafeArrayDestroy would refuse and the array would leak once psa_ is
    // replaced.
    SafeArrayDestroy(psa_);
  }
  psa_ = psa;
}
