// Component categories: classes registered as implementing a category, found
// through the standard category manager. The categories live in the
// registry stand-in under HKEY_CLASSES_ROOT\CLSID\{class}\Implemented
// Categories\{category}; none are registered by default.
#pragma once

#include "platform/unknown.h"

using CATID = GUID;
using REFCATID = const CATID&;

struct IEnumCLSID : IUnknown {
  static constexpr IID iid = MakeGuid("{0002E000-0000-0000-C000-000000000046}");
  // S_OK when `count` classes were fetched, S_FALSE when fewer were left.
  virtual HRESULT Next(ULONG count, CLSID* classes, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumCLSID** out) = 0;
};

struct ICatInformation : IUnknown {
  static constexpr IID iid = MakeGuid("{0002E013-0000-0000-C000-000000000046}");
  // The classes that implement every one of the implemented categories and
  // require none outside the required list (the required list is not kept
  // by this stand-in, so it never excludes a class).
  virtual HRESULT EnumClassesOfCategories(ULONG implementedCount, const CATID* implemented, ULONG requiredCount,
                                          const CATID* required, IEnumCLSID** out) = 0;
  // S_OK when the class implements every listed category, else S_FALSE.
  virtual HRESULT IsClassOfCategories(REFCLSID clsid, ULONG implementedCount, const CATID* implemented,
                                      ULONG requiredCount, const CATID* required) = 0;
};

struct ICatRegister : IUnknown {
  static constexpr IID iid = MakeGuid("{0002E012-0000-0000-C000-000000000046}");
  virtual HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* categories) = 0;
  virtual HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* categories) = 0;
};

constexpr IID IID_IEnumCLSID = IEnumCLSID::iid;
constexpr IID IID_ICatInformation = ICatInformation::iid;
constexpr IID IID_ICatRegister = ICatRegister::iid;
constexpr CLSID CLSID_StdComponentCategoriesMgr = MakeGuid("{0002E005-0000-0000-C000-000000000046}");

// Makes the category manager creatable through CoCreateInstance. Repeated
// calls while it is registered do nothing.
HRESULT RegisterStdComponentCategoriesMgr();
// Makes it unavailable again (as on a system without it).
HRESULT RevokeStdComponentCategoriesMgr();
