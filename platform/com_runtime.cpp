/*
 * Keeps a process-wide table of class registrations and turns a CLSID into a class object and then
 * an instance. CoCreateInstance goes through CoGetClassObject, which copies the entry out of the
 * table and only then calls the object or getter, so their code runs without the table mutex.
 * Adding or removing an entry advances the generation counter that callers compare. Apartment
 * state is separate: a per-thread depth and model that creation does not consult.
 */
#include "platform/com_runtime.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/bstr.h"
#include "platform/built_at_load.h"
#include "platform/class_factory.h"
#include "platform/com_ptr.h"
#include "platform/global_interface_table.h"
#include "platform/never_destroyed.h"
#include "platform/os/fork_safety.h"
#include "platform/registry.h"
#include "platform/text_codec.h"

std::atomic<uint64_t> com_runtime_detail::g_classRegistrations{0};

namespace {

struct Apartment {
  ULONG depth = 0;
  DWORD model = 0;
};
thread_local Apartment t_apartment;

// Exactly one of object and getter is set: each of the two register functions passes null for the
// other.
struct ClassEntry {
  DWORD cookie;
  CLSID clsid;
  ComPtr<IUnknown> object;       // a registered class object, or
  GetClassObjectFunc getter;     // a getter asked on every request
};

class ClassTable {
 public:
  DWORD Add(REFCLSID clsid, IUnknown* object, GetClassObjectFunc getter) {
    std::lock_guard lock(mutex_);
    // The first cookie is 1, so it differs from the 0 that the register functions store on
    // failure.
    entries_.push_back(ClassEntry{++last_cookie_, clsid, ComPtr<IUnknown>(object), getter});
    com_runtime_detail::g_classRegistrations.fetch_add(1, std::memory_order_release);
    return last_cookie_;
  }
  bool Remove(DWORD cookie) {
    // Declared before the lock and so destroyed after the mutex is unlocked. A final Release may
    // run code that calls back into this table, and the mutex is not recursive.
    ComPtr<IUnknown> released;  // released outside the lock
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->cookie == cookie) {
        released = std::move(it->object);
        entries_.erase(it);
        com_runtime_detail::g_classRegistrations.fetch_add(1, std::memory_order_release);
        return true;
      }
    }
    return false;
  }
  // The latest registration of clsid.
  bool Find(REFCLSID clsid, ComPtr<IUnknown>* object, GetClassObjectFunc* getter) {
    std::lock_guard lock(mutex_);
    // Walks from the newest entry back: with cookies 1 and 2 on one class, 2 answers, and once 2
    // is revoked 1 answers again.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->clsid == clsid) {
        *object = it->object;
        *getter = it->getter;
        return true;
      }
    }
    return false;
  }

 private:
  std::mutex mutex_;
  const fork_safety::Registration forkGuard_{mutex_, fork_safety::Level::kTable};
  std::vector<ClassEntry> entries_;
  DWORD last_cookie_ = 0;
};

ClassTable& Classes() {
  static NeverDestroyed<ClassTable> table;
  (void)BuiltAtLoad<&Classes>::kCalled;
  return *table;
}

}  // namespace

HRESULT CoInitializeEx(void* /*reserved*/, DWORD coinit) {
  // Only the threading model bits are compared; other flags in coinit cannot cause
  // RPC_E_CHANGED_MODE.
  const DWORD model = coinit & (COINIT_APARTMENTTHREADED | COINIT_MULTITHREADED);
  if (t_apartment.depth > 0) {
    if (t_apartment.model != model) return RPC_E_CHANGED_MODE;
    ++t_apartment.depth;
    return S_FALSE;
  }
  t_apartment.model = model;
  t_apartment.depth = 1;
  return S_OK;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  // A surplus call at depth 0 is ignored; decrementing would wrap the unsigned count.
  if (t_apartment.depth > 0) --t_apartment.depth;
}

ULONG CoApartmentDepth() { return t_apartment.depth; }

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD /*clsctx*/, DWORD /*flags*/,
                              DWORD* cookie) {
  if (!cookie) return E_INVALIDARG;
  *cookie = 0;
  if (!classObject) return E_INVALIDARG;
  *cookie = Classes().Add(clsid, classObject, nullptr);
  return S_OK;
}

HRESULT CoRegisterClassServer(REFCLSID clsid, GetClassObjectFunc getter, DWORD* cookie) {
  if (!cookie) return E_INVALIDARG;
  *cookie = 0;
  if (!getter) return E_INVALIDARG;
  *cookie = Classes().Add(clsid, nullptr, getter);
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) { return Classes().Remove(cookie) ? S_OK : CO_E_OBJNOTREG; }

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void* /*serverInfo*/, REFIID iid, void** ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  if ((clsctx & CLSCTX_ALL) == 0) return E_INVALIDARG;
  ComPtr<IUnknown> object;
  GetClassObjectFunc getter = nullptr;
  // The table is asked first, so a registration under CLSID_StdGlobalInterfaceTable takes
  // precedence over the built-in class.
  if (!Classes().Find(clsid, &object, &getter)) {
    // Classes of the runtime itself.
    if (clsid == CLSID_StdGlobalInterfaceTable) return GetGlobalInterfaceTableClassObject(clsid, iid, ppv);
    return REGDB_E_CLASSNOTREG;
  }
  if (object) return object->QueryInterface(iid, ppv);
  return getter(clsid, iid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer && iid != IID_IUnknown) return E_INVALIDARG;
  ComPtr<IClassFactory> factory;
  const HRESULT hr = CoGetClassObject(clsid, clsctx, nullptr, IID_IClassFactory, factory.ReleaseAndGetVoidAddressOf());
  if (FAILED(hr)) return hr;
  // Covers a getter or class object that reports success but leaves the pointer null.
  if (!factory) return E_UNEXPECTED;
  return factory->CreateInstance(outer, iid, ppv);
}

HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* out) {
  if (!progid || !out) return E_INVALIDARG;
  *out = CLSID_NULL;
  // For the progid Lib.Thing the key read is Lib.Thing\CLSID.
  const std::string key = Utf16ToUtf8(progid) + "\\CLSID";
  std::string text;
  if (RegGetString(HKEY_CLASSES_ROOT, key.c_str(), "", &text) != ERROR_SUCCESS) return CO_E_CLASSSTRING;
  return GuidFromString(text, out) ? S_OK : CO_E_CLASSSTRING;
}
