// IClassFactory and the standard factory of a COM class.
#pragma once

#include "platform/com_object.h"

struct IClassFactory : IUnknown {
  static constexpr IID iid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};
constexpr IID IID_IClassFactory = IClassFactory::iid;

// Creates T plainly or aggregated (CreateComInstance<T>); LockServer counts
// in the module lock. The factory object itself does not hold the module.
template <class T>
class ClassFactory : public ComObjectRoot, public IClassFactory {
 public:
  static constexpr bool kAggregatable = false;
  static constexpr bool kLocksModule = false;
  using Interfaces = InterfaceList<IClassFactory>;

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    return CreateComInstance<T>(outer, riid, ppv);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock)
      ModuleLock();
    else
      ModuleUnlock();
    return S_OK;
  }
};
