// The in-process COM server behind the library's entry points: the object
// map, the class objects handed out, the module lock and the registration
// of the map's classes.
#pragma once

#include <atomic>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "platform/class_factory.h"
#include "platform/com_ptr.h"
#include "platform/os/fork_safety.h"

// One COM class of the server.
struct ObjectMapEntry {
  CLSID clsid;
  std::string_view className;
  // Creates the class's class object holding one reference; null for a
  // class that clients cannot create (it is registered only).
  HRESULT (*createClassObject)(IUnknown** classObject);
};

namespace module_detail {

template <class T>
HRESULT CreateFactory(IUnknown** classObject) {
  ComPtr<ComObject<ClassFactory<T>>> factory;
  const HRESULT hr = CreateComObject<ClassFactory<T>>(&factory);
  if (FAILED(hr)) return hr;
  *classObject = static_cast<IClassFactory*>(factory.Detach());
  return S_OK;
}

}  // namespace module_detail

// A class clients create through its standard class factory, plainly or
// aggregated as the class allows.
template <class T>
constexpr ObjectMapEntry CreatableClass() {
  return {T::kClsid, T::kClassName, &module_detail::CreateFactory<T>};
}
// A class that is registered but made by the server only.
template <class T>
constexpr ObjectMapEntry RegisteredClass() {
  return {T::kClsid, T::kClassName, nullptr};
}

class ComServerModule {
 public:
  explicit ComServerModule(std::span<const ObjectMapEntry> objectMap);
  ~ComServerModule();
  ComServerModule(const ComServerModule&) = delete;
  ComServerModule& operator=(const ComServerModule&) = delete;

  // The class object of a creatable class, made on the first request and
  // kept; CLASS_E_CLASSNOTAVAILABLE for any other class.
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** ppv);
  // S_OK when no object and no server lock holds the module, else S_FALSE.
  HRESULT CanUnloadNow() const;

  // The application identifier, then every class in map order; the first
  // failure ends it.
  HRESULT RegisterServer();
  // Every class in map order, then the application identifier; goes on past
  // a failure and answers the first one.
  HRESULT UnregisterServer();
  // "user" (any case, the whole text) switches this and later calls to the
  // current user's classes. Installing registers and, when that fails,
  // removes what it wrote; otherwise unregisters.
  HRESULT Install(bool install, const char16_t* commandLine);

  bool PerUser() const { return perUser_.load(); }

 private:
  HRESULT RunScripts(bool registering);

  std::span<const ObjectMapEntry> objectMap_;
  std::mutex classObjectsLock_;
  const fork_safety::Registration classObjectsForkGuard_{classObjectsLock_, fork_safety::Level::kModule};
  std::vector<ComPtr<IUnknown>> classObjects_;  // one slot per map entry
  std::atomic<bool> perUser_{false};
};
