// VARIANT: a tagged value of the automation types.
#pragma once

#include <string_view>
#include <utility>

#include "platform/types.h"

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_LPSTR = 30,
  VT_LPWSTR = 31,
  VT_RECORD = 36,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    LONGLONG* pllVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
    int8_t cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    int8_t* pcVal;
    USHORT* puiVal;
    ULONG* pulVal;
    ULONGLONG* pullVal;
    INT* pintVal;
    UINT* puintVal;
  };
};
using VARIANTARG = VARIANT;

// Flags of VariantChangeType.
constexpr USHORT VARIANT_NOVALUEPROP = 0x1;
constexpr USHORT VARIANT_ALPHABOOL = 0x2;

void VariantInit(VARIANT* v);
// Frees what v owns (BSTR, array, interface reference) and leaves VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
// Clears dest, then copies src deeply (by-reference values stay references).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Like VariantCopy, but a by-reference source is copied as its value.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// Converts src into dest (dest may equal src). Supported: VT_EMPTY, VT_I1,
// VT_I2, VT_I4, VT_I8, VT_INT, VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_UINT,
// VT_R4, VT_R8, VT_BOOL, VT_ERROR and VT_BSTR among each other (and by
// reference sources). DISP_E_OVERFLOW when the value does not fit,
// DISP_E_TYPEMISMATCH for text that is no number, DISP_E_BADVARTYPE for
// other types. Number text is read and written as in the C locale; a
// fraction is rounded half to even when converted to an integer.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

// Owns one VARIANT.
class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  Variant(const Variant& o) : Variant() { VariantCopy(this, &o); }
  Variant(Variant&& o) noexcept : Variant() { Swap(o); }
  explicit Variant(const VARIANT& o) : Variant() { VariantCopy(this, &o); }
  Variant& operator=(const Variant& o) {
    if (this != &o) VariantCopy(this, &o);
    return *this;
  }
  Variant& operator=(Variant&& o) noexcept {
    if (this != &o) {
      Clear();
      Swap(o);
    }
    return *this;
  }
  ~Variant() { VariantClear(this); }

  static Variant FromI4(LONG v) { return Typed(VT_I4, [&](VARIANT& x) { x.lVal = v; }); }
  static Variant FromR8(DOUBLE v) { return Typed(VT_R8, [&](VARIANT& x) { x.dblVal = v; }); }
  static Variant FromBool(bool v) {
    return Typed(VT_BOOL, [&](VARIANT& x) { x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; });
  }
  // Takes ownership of b.
  static Variant AttachingBstr(BSTR b) { return Typed(VT_BSTR, [&](VARIANT& x) { x.bstrVal = b; }); }
  static Variant FromUtf8(std::string_view utf8);

  void Clear() { VariantClear(this); }
  // Leaves the value to the caller and this one empty.
  VARIANT Detach() {
    VARIANT r = *this;
    VariantInit(this);
    return r;
  }
  // Takes the caller's value without copying.
  void Attach(VARIANT& v) {
    Clear();
    static_cast<VARIANT&>(*this) = v;
    VariantInit(&v);
  }
  HRESULT ChangeType(VARTYPE to) { return VariantChangeType(this, this, 0, to); }
  void Swap(VARIANT& o) noexcept { std::swap(static_cast<VARIANT&>(*this), o); }

 private:
  template <class F>
  static Variant Typed(VARTYPE vt, F set) {
    Variant v;
    v.vt = vt;
    set(v);
    return v;
  }
};
