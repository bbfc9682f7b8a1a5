/*
 * Initialises, clears, copies and converts VARIANTs while keeping track of who owns the strings,
 * arrays and interface pointers inside them. VariantCopyInd and VariantChangeType share
 * ChangeInto, which checks the type tags, follows a reference to a borrowed value, builds a
 * separate result and only then clears the destination. Conversions between numbers pass through
 * Number, so source and target types need not be paired one by one. VariantCopy is more direct: it
 * clears the destination first and copies references as references.
 */
#include "platform/variant.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "platform/ascii.h"
#include "platform/bstr.h"
#include "platform/number_text.h"
#include "platform/safearray.h"
#include "platform/unknown.h"

namespace {

bool IsPlainType(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_ERROR:
    case VT_BOOL:
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return true;
    default:
      return false;
  }
}

// VT_VARIANT passes only as an array element type or together with VT_BYREF, and arrays of
// VT_EMPTY or VT_NULL are refused.
bool IsValidType(VARTYPE vt) {
  if (vt & VT_ARRAY) {
    const VARTYPE element = vt & ~(VT_ARRAY | VT_BYREF);
    return (IsPlainType(element) && element != VT_EMPTY && element != VT_NULL) || element == VT_VARIANT;
  }
  if (vt & VT_BYREF) return IsPlainType(vt & ~VT_BYREF) || (vt & VT_TYPEMASK) == VT_VARIANT;
  return IsPlainType(vt);
}

// The value a by-reference VARIANT points at, as a plain VARIANT (borrowed,
// not owned).
HRESULT Dereference(const VARIANT& src, VARIANT* out) {
  VariantInit(out);
  if (!(src.vt & VT_BYREF)) {
    *out = src;
    return S_OK;
  }
  if (!src.byref) return E_INVALIDARG;
  const VARTYPE base = src.vt & ~VT_BYREF;
  if (base & VT_ARRAY) {
    out->vt = base;
    out->parray = *src.pparray;
    return S_OK;
  }
  out->vt = base;
  switch (base) {
    case VT_I1: out->cVal = *src.pcVal; break;
    case VT_UI1: out->bVal = *src.pbVal; break;
    case VT_I2: out->iVal = *src.piVal; break;
    case VT_UI2: out->uiVal = *src.puiVal; break;
    case VT_BOOL: out->boolVal = *src.pboolVal; break;
    case VT_I4: out->lVal = *src.plVal; break;
    case VT_UI4: out->ulVal = *src.pulVal; break;
    case VT_INT: out->intVal = *src.pintVal; break;
    case VT_UINT: out->uintVal = *src.puintVal; break;
    case VT_ERROR: out->scode = *src.pscode; break;
    case VT_R4: out->fltVal = *src.pfltVal; break;
    case VT_I8: out->llVal = *src.pllVal; break;
    case VT_UI8: out->ullVal = *src.pullVal; break;
    case VT_R8: out->dblVal = *src.pdblVal; break;
    case VT_DATE: out->date = *src.pdate; break;
    case VT_CY: out->llVal = *src.pllVal; break;
    case VT_BSTR: out->bstrVal = *src.pbstrVal; break;
    case VT_UNKNOWN: out->punkVal = *src.ppunkVal; break;
    case VT_DISPATCH: out->pdispVal = *src.ppdispVal; break;
    case VT_VARIANT:
      // Just one level is followed. A referenced VARIANT that is itself a reference is refused, so
      // a successful result never carries VT_BYREF and no chain or cycle has to be chased.
      if (src.pvarVal->vt & VT_BYREF) return DISP_E_BADVARTYPE;
      *out = *src.pvarVal;
      break;
    default:
      return DISP_E_BADVARTYPE;
  }
  return S_OK;
}

// Deep copy of a plain (not by-reference) value into an empty dest.
HRESULT CopyValue(VARIANT* dest, const VARIANT& src) {
  *dest = src;
  // A reference is copied as a bare pointer; its target still belongs to whoever owned it before.
  if (src.vt & VT_BYREF) return S_OK;
  if (src.vt & VT_ARRAY) {
    // After the plain assignment dest shares the source's array. Nulling the pointer first means
    // SafeArrayCopy starts from an empty slot, not from an array dest doesn't own.
    dest->parray = nullptr;
    const HRESULT hr = SafeArrayCopy(src.parray, &dest->parray);
    if (FAILED(hr)) VariantInit(dest);
    return hr;
  }
  switch (src.vt) {
    case VT_BSTR:
      if (src.bstrVal) {
        // Copying by byte length keeps embedded zeros and an odd byte count. A null BSTR skips
        // this and stays null.
        dest->bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src.bstrVal), SysStringByteLen(src.bstrVal));
        if (!dest->bstrVal) {
          VariantInit(dest);
          return E_OUTOFMEMORY;
        }
      }
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      // The plain assignment made a second holder of the pointer, so it needs its own reference,
      // which VariantClear later releases.
      if (src.punkVal) src.punkVal->AddRef();
      break;
    default:
      break;
  }
  return S_OK;
}

// --- VariantChangeType --------------------------------------------------

// A source value reduced to one of three numeric kinds.
struct Number {
  // kind tells which of i, u and d holds the value; the helpers below zero the other two. A
  // separate unsigned kind keeps values above INT64_MAX exact.
  enum Kind { kSigned, kUnsigned, kReal } kind = kSigned;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
};

Number Signed(int64_t i) { return {Number::kSigned, i, 0, 0}; }
Number Unsigned(uint64_t u) { return {Number::kUnsigned, 0, u, 0}; }
Number Real(double d) { return {Number::kReal, 0, 0, d}; }

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. This holds below zero too: -2.5 has
// f = -3 and diff = 0.5, and since -3 is odd the result is -2.
double RoundHalfEven(double x) {
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// Number text in the C locale: optional sign, digits, fraction, exponent,
// surrounded by optional white space. Hexadecimal, "inf" and "nan" are no
// numbers here.
HRESULT NumberFromText(BSTR text, Number* out) {
  const std::string utf8 = BstrToUtf8(text);
  const std::string_view s = ascii::Trim(utf8);
  if (s.empty()) return DISP_E_TYPEMISMATCH;
  for (char c : s)
    if (!ascii::IsDigit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return DISP_E_TYPEMISMATCH;
  const char* end = s.data() + s.size();
  // Integers are tried first because a double can't hold every 64-bit value exactly. Text without
  // a minus sign goes to the unsigned parser to cover the upper half of uint64_t. A parse that
  // stops early or leaves the range falls through to ParseDouble.
  if (s[0] != '-') {
    const auto u = number_text::ParseUInt64(s.data(), end);
    if (u.end == end && !u.range) {
      *out = Unsigned(u.value);
      return S_OK;
    }
  } else {
    const auto i = number_text::ParseInt64(s.data(), end);
    if (i.end == end && !i.range) {
      *out = Signed(i.value);
      return S_OK;
    }
  }
  const auto d = number_text::ParseDouble(s.data(), end);
  if (d.end != end) return DISP_E_TYPEMISMATCH;
  // A range report counts as overflow only when the value came out infinite; a finite value is
  // accepted as it is.
  if (d.range && std::isinf(d.value)) return DISP_E_OVERFLOW;
  *out = Real(d.value);
  return S_OK;
}

// VARIANT_TRUE enters as -1, so it becomes -1 and not 1 in a signed integer. VT_CY and VT_DATE are
// refused as sources.
HRESULT ToNumber(const VARIANT& v, Number* n) {
  switch (v.vt) {
    case VT_EMPTY: *n = Signed(0); break;
    case VT_I1: *n = Signed(v.cVal); break;
    case VT_I2: *n = Signed(v.iVal); break;
    case VT_BOOL: *n = Signed(v.boolVal); break;
    case VT_I4: *n = Signed(v.lVal); break;
    case VT_INT: *n = Signed(v.intVal); break;
    case VT_I8: *n = Signed(v.llVal); break;
    case VT_UI1: *n = Unsigned(v.bVal); break;
    case VT_UI2: *n = Unsigned(v.uiVal); break;
    case VT_UI4: *n = Unsigned(v.ulVal); break;
    case VT_UINT: *n = Unsigned(v.uintVal); break;
    case VT_UI8: *n = Unsigned(v.ullVal); break;
    case VT_R4: *n = Real(v.fltVal); break;
    case VT_R8: *n = Real(v.dblVal); break;
    case VT_BSTR: return NumberFromText(v.bstrVal, n);
    default: return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

// The number as an integer in [min, max], or DISP_E_OVERFLOW.
template <class T>
HRESULT NumberToInteger(const Number& n, T* out) {
  using L = std::numeric_limits<T>;
  switch (n.kind) {
    case Number::kSigned:
      if constexpr (L::is_signed) {
        if (n.i < int64_t(L::min()) || n.i > int64_t(L::max())) return DISP_E_OVERFLOW;
      } else {
        // The sign is tested before the cast: for a uint64_t target, -1 would otherwise turn into
        // the maximum and pass.
        if (n.i < 0 || uint64_t(n.i) > uint64_t(L::max())) return DISP_E_OVERFLOW;
      }
      *out = T(n.i);
      return S_OK;
    case Number::kUnsigned:
      if (n.u > uint64_t(L::max())) return DISP_E_OVERFLOW;
      *out = T(n.u);
      return S_OK;
    case Number::kReal: {
      if (std::isnan(n.d)) return DISP_E_OVERFLOW;
      // Rounding comes before the range check, so for VT_UI1 255.4 fits as 255, 255.5 becomes 256
      // and overflows, and -0.5 becomes 0 and fits.
      const double r = RoundHalfEven(n.d);
      // 2^(digits) is exact as a double; compare against it exclusively.
      const double upper = std::ldexp(1.0, L::digits);
      const double lower = L::is_signed ? -upper : 0.0;
      // For a 32-bit signed target digits is 31, so r may run from -2147483648 up to but not
      // including 2147483648. The check must precede the cast, since converting an out-of-range
      // double to an integer is undefined; infinities fail it too.
      if (!(r >= lower && r < upper)) return DISP_E_OVERFLOW;
      *out = T(r);
      return S_OK;
    }
  }
  return DISP_E_TYPEMISMATCH;
}

double NumberToDouble(const Number& n) {
  switch (n.kind) {
    case Number::kSigned: return double(n.i);
    case Number::kUnsigned: return double(n.u);
    case Number::kReal: return n.d;
  }
  return 0;
}

HRESULT NumberToText(const VARIANT& v, BSTR* out, USHORT flags) {
  std::string text;
  if (v.vt == VT_BOOL && (flags & VARIANT_ALPHABOOL)) {
    text = v.boolVal ? "True" : "False";
  } else if (v.vt == VT_R4 || v.vt == VT_R8) {
    char buf[number_text::kMaxDoubleText];
    const double d = v.vt == VT_R4 ? double(v.fltVal) : v.dblVal;
    // A float gets 7 digits and a double 15, so the tail that widening exposes stays hidden: 0.1f
    // widened is about 0.10000000149.
    char* end = number_text::FormatDouble(buf, buf + sizeof buf, d, 'G', v.vt == VT_R4 ? 7 : 15);
    text.assign(buf, end);
  } else if (v.vt == VT_EMPTY) {
    text.clear();
  } else {
    Number n;
    const HRESULT hr = ToNumber(v, &n);
    if (FAILED(hr)) return hr;
    text = n.kind == Number::kUnsigned ? std::to_string(n.u) : number_text::FormatInt(n.i);
  }
  *out = SysAllocStringUtf8(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT BoolFromText(BSTR text, VARIANT_BOOL* out) {
  const std::string utf8 = BstrToUtf8(text);
  const std::string_view s = ascii::Trim(utf8);
  if (ascii::EqualsNoCase(s, "true")) {
    *out = VARIANT_TRUE;
    return S_OK;
  }
  if (ascii::EqualsNoCase(s, "false")) {
    *out = VARIANT_FALSE;
    return S_OK;
  }
  // Text other than the two words follows the number rules: "0.5" gives VARIANT_TRUE, "0" gives
  // VARIANT_FALSE, and blank text fails with DISP_E_TYPEMISMATCH.
  Number n;
  const HRESULT hr = NumberFromText(text, &n);
  if (FAILED(hr)) return hr;
  *out = NumberToDouble(n) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Converts a plain source value into result (which it owns afterwards).
HRESULT Convert(const VARIANT& src, VARTYPE vt, USHORT flags, VARIANT* result) {
  VariantInit(result);
  if (src.vt == VT_NULL || vt == VT_NULL) return src.vt == vt ? S_OK : DISP_E_TYPEMISMATCH;
  // VT_EMPTY is refused as a target but not as a source: it goes on to become empty text,
  // VARIANT_FALSE or 0.
  if (src.vt == VT_ERROR || vt == VT_ERROR || (src.vt & VT_ARRAY) || src.vt == VT_UNKNOWN ||
      src.vt == VT_DISPATCH || vt == VT_UNKNOWN || vt == VT_DISPATCH || vt == VT_EMPTY)
    return DISP_E_TYPEMISMATCH;
  if (vt == VT_BSTR) {
    result->vt = VT_BSTR;
    const HRESULT hr = NumberToText(src, &result->bstrVal, flags);
    if (FAILED(hr)) VariantInit(result);
    return hr;
  }
  if (vt == VT_BOOL) {
    VARIANT_BOOL b;
    if (src.vt == VT_BSTR) {
      const HRESULT hr = BoolFromText(src.bstrVal, &b);
      if (FAILED(hr)) return hr;
    } else {
      Number n;
      const HRESULT hr = ToNumber(src, &n);
      if (FAILED(hr)) return hr;
      b = NumberToDouble(n) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    }
    result->vt = VT_BOOL;
    result->boolVal = b;
    return S_OK;
  }
  Number n;
  HRESULT hr = ToNumber(src, &n);
  if (FAILED(hr)) return hr;
  VARIANT r;
  VariantInit(&r);
  r.vt = vt;
  switch (vt) {
    case VT_I1: hr = NumberToInteger(n, &r.cVal); break;
    case VT_I2: hr = NumberToInteger(n, &r.iVal); break;
    case VT_I4: hr = NumberToInteger(n, &r.lVal); break;
    case VT_INT: hr = NumberToInteger(n, &r.intVal); break;
    case VT_I8: hr = NumberToInteger(n, &r.llVal); break;
    case VT_UI1: hr = NumberToInteger(n, &r.bVal); break;
    case VT_UI2: hr = NumberToInteger(n, &r.uiVal); break;
    case VT_UI4: hr = NumberToInteger(n, &r.ulVal); break;
    case VT_UINT: hr = NumberToInteger(n, &r.uintVal); break;
    case VT_UI8: hr = NumberToInteger(n, &r.ullVal); break;
    case VT_R8: r.dblVal = NumberToDouble(n); break;
    case VT_R4: {
      const double d = NumberToDouble(n);
      // A finite double beyond float's range is refused, so 1e39 gives DISP_E_OVERFLOW, while
      // infinities and NaN go through to the cast.
      if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX)) return DISP_E_OVERFLOW;
      r.fltVal = float(d);
      break;
    }
    default:
      return DISP_E_BADVARTYPE;
  }
  if (SUCCEEDED(hr)) *result = r;
  return hr;
}

// Reads src (through a reference), converts it to *vt (or copies it when vt
// is null) and stores the result in dest. dest is left as it was on failure.
HRESULT ChangeInto(VARIANT* dest, const VARIANT* src, USHORT flags, const VARTYPE* vt) {
  if (!dest || !src) return E_INVALIDARG;
  if (!IsValidType(src->vt) || (vt && !IsValidType(*vt))) return DISP_E_BADVARTYPE;
  // value only borrows what src holds and must not be cleared; result owns its content.
  VARIANT value;
  HRESULT hr = Dereference(*src, &value);
  if (FAILED(hr)) return hr;
  VARIANT result;
  if (!vt || value.vt == *vt)
    hr = CopyValue(&result, value);
  else
    hr = Convert(value, *vt, flags, &result);
  if (FAILED(hr)) return hr;
  // Clearing dest waits until result is complete: dest may be src itself, and clearing it sooner
  // would free the data that value still borrows.
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *dest = result;
  return S_OK;
}

}  // namespace

// Releases nothing, so it suits raw storage or content already freed or handed on; an owning
// VARIANT needs VariantClear.
void VariantInit(VARIANT* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  if (!IsValidType(v->vt)) return DISP_E_BADVARTYPE;
  if (!(v->vt & VT_BYREF)) {
    if (v->vt & VT_ARRAY) {
      const HRESULT hr = SafeArrayDestroy(v->parray);
      // Returning before VariantInit leaves v with its tag and array pointer, so an array that
      // couldn't be destroyed isn't lost.
      if (FAILED(hr)) return hr;
    } else if (v->vt == VT_BSTR) {
      SysFreeString(v->bstrVal);
    } else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal) {
      v->punkVal->Release();
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  // Copying onto itself must stop here, since clearing dest would free the source as well.
  if (dest == src) return S_OK;
  if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
  // dest is cleared before the copy, so when CopyValue fails dest ends up empty and not with its
  // old value, unlike in ChangeInto.
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  return CopyValue(dest, *src);
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) { return ChangeInto(dest, src, 0, nullptr); }

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
  // This limits the target only: src may be a reference, which ChangeInto follows, while an array
  // source fails with DISP_E_TYPEMISMATCH.
  if (vt & (VT_BYREF | VT_ARRAY)) return DISP_E_BADVARTYPE;
  return ChangeInto(dest, src, flags, &vt);
}

Variant Variant::FromUtf8(std::string_view utf8) { return AttachingBstr(SysAllocStringUtf8(utf8)); }
