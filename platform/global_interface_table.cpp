/*
 * Parks interface pointers under numeric cookies so that other threads can fetch them.
 * GetGlobalInterfaceTableClassObject hands out one shared TableFactory, whose CreateInstance
 * answers with one shared GlobalInterfaceTable, so a cookie from one creation works through
 * another. Both objects keep their creation reference for the life of the process. One mutex
 * guards the entries and the cookie counter.
 */
#include "platform/global_interface_table.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/built_at_load.h"
#include "platform/class_factory.h"
#include "platform/os/fork_safety.h"

std::atomic<uint64_t> com_runtime_detail::g_tableRevocations{0};

namespace {

class GlobalInterfaceTable : public ComObjectRoot, public IGlobalInterfaceTable {
 public:
  static constexpr bool kAggregatable = false;
  // The table lives as long as the process; counting it would keep ModuleLockCount from returning
  // to 0.
  static constexpr bool kLocksModule = false;
  using Interfaces = InterfaceList<IGlobalInterfaceTable>;

  HRESULT RegisterInterfaceInGlobal(IUnknown* unk, REFIID riid, DWORD* cookie) override {
    if (!cookie) return E_INVALIDARG;
    *cookie = 0;
    if (!unk) return E_INVALIDARG;
    ComPtr<IUnknown> held;
    // Runs before the lock is taken, so the object's code is not called under the mutex. The
    // pointer kept is the one for riid, and a failure leaves *cookie at 0.
    const HRESULT hr = unk->QueryInterface(riid, held.ReleaseAndGetVoidAddressOf());
    if (FAILED(hr)) return hr;
    std::lock_guard lock(mutex_);
    *cookie = ++last_cookie_;
    entries_.emplace(*cookie, std::move(held));
    return S_OK;
  }

  HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override {
    ComPtr<IUnknown> released;  // released outside the lock
    // Locals are destroyed in reverse order, so the mutex is unlocked before `released` goes. The
    // last Release may then run a destructor that revokes another cookie without deadlock.
    std::lock_guard lock(mutex_);
    auto it = entries_.find(cookie);
    if (it == entries_.end()) return E_INVALIDARG;
    released = std::move(it->second);
    entries_.erase(it);
    com_runtime_detail::g_tableRevocations.fetch_add(1);  // before the object can go
    return S_OK;
  }

  HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** ppv) override {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    // Parked objects are this process's own, whose QueryInterface never
    // calls back into the table.
    std::lock_guard lock(mutex_);
    auto it = entries_.find(cookie);
    if (it == entries_.end()) return E_INVALIDARG;
    // Still under the lock, so the caller's reference is taken before a concurrent revoke can drop
    // the table's.
    return it->second->QueryInterface(riid, ppv);
  }

 private:
  std::mutex mutex_;
  // Must stay below mutex_, which its initialiser refers to.
  const fork_safety::Registration forkGuard_{mutex_, fork_safety::Level::kTable};
  std::map<DWORD, ComPtr<IUnknown>> entries_;
  DWORD last_cookie_ = 0;
};

// Every creation hands out the one process-wide table.
class TableFactory : public ComObjectRoot, public IClassFactory {
 public:
  static constexpr bool kAggregatable = false;
  static constexpr bool kLocksModule = false;
  using Interfaces = InterfaceList<IClassFactory>;

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return Table()->QueryInterface(riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  static IUnknown* Table() {
    // Lives as long as the process; parked pointers are not released at exit.
    static IUnknown* const table = [] {
      IUnknown* p = nullptr;
      CreateComInstance<GlobalInterfaceTable>(nullptr, IID_IUnknown, reinterpret_cast<void**>(&p));
      return p;
    }();
    (void)BuiltAtLoad<&TableFactory::Table>::kCalled;
    return table;
  }
};

// One factory serves every creation: it holds no state of its own.
IUnknown* Factory() {
  // Initialised once even when first calls race; p stays null when creation fails, which the
  // caller tests.
  static IUnknown* const factory = [] {
    IUnknown* p = nullptr;
    CreateComInstance<TableFactory>(nullptr, IID_IUnknown, reinterpret_cast<void**>(&p));
    return p;
  }();
  (void)BuiltAtLoad<&Factory>::kCalled;
  return factory;
}

}  // namespace

HRESULT GetGlobalInterfaceTableClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  if (clsid != CLSID_StdGlobalInterfaceTable) return CLASS_E_CLASSNOTAVAILABLE;
  IUnknown* const factory = Factory();
  if (!factory) return E_OUTOFMEMORY;
  return factory->QueryInterface(riid, ppv);
}
