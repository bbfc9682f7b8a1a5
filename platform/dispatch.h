// IDispatch and the interfaces around it that the driver touches.
#pragma once

#include "platform/unknown.h"
#include "platform/variant.h"

// Type information is never provided here; the interface only exists so
// that the members that hand it out have their declared shape.
struct ITypeInfo : IUnknown {
  static constexpr IID iid = MakeGuid("{00020401-0000-0000-C000-000000000046}");
};

// Named arguments come first in rgvarg, paired by index with rgdispidNamedArgs, and are included
// in cArgs. A call f(a, b, c) without names has c at index 0 and a at index 2: positional argument
// i sits at cArgs - 1 - i.
struct DISPPARAMS {
  VARIANTARG* rgvarg;        // arguments in reverse order
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// Filled in when Invoke returns DISP_E_EXCEPTION; the caller then owns the three strings and frees
// them. A non-null pfnDeferredFillIn has to be called before the fields are read.
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

// These are bits that may be combined: 0x3 asks for a method or a property read, for callers whose
// syntax cannot tell them apart.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
// As a named argument, this id marks the value being assigned in a property put.
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

struct IDispatch : IUnknown {
  static constexpr IID iid = MakeGuid("{00020400-0000-0000-C000-000000000046}");
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excep, UINT* argErr) = 0;
};
constexpr IID IID_IDispatch = IDispatch::iid;

struct IProvideClassInfo : IUnknown {
  static constexpr IID iid = MakeGuid("{B196B283-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;
};

constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo2 : IProvideClassInfo {
  static constexpr IID iid = MakeGuid("{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}");
  virtual HRESULT GetGUID(DWORD kind, GUID* out) = 0;
};
