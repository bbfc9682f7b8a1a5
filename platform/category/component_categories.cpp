/*
 * Keeps the categories of COM classes as registry keys and answers queries from them. A category
 * is implemented when its key exists under the class's CLSID key, so registering creates keys,
 * unregistering deletes them, and a query opens them. An enumeration walks the CLSID subkeys once
 * and hands the matches to an enumerator with its own list, which later registry changes do not
 * touch. The manager is created through a class factory, reachable between the register and revoke
 * calls at the end, which share a cookie and a flag under one lock.
 */
#include "platform/category/component_categories.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/class_factory.h"
#include "platform/com_object.h"
#include "platform/com_runtime.h"
#include "platform/guid.h"
#include "platform/never_destroyed.h"
#include "platform/os/fork_safety.h"
#include "platform/registry.h"

namespace {

constexpr LSTATUS kErrorSuccess = static_cast<LSTATUS>(ERROR_SUCCESS);
constexpr const char* kImplementedCategories = "Implemented Categories";

std::string ClassKey(REFCLSID clsid) { return "CLSID\\" + GuidToString(clsid); }

std::string CategoryKey(REFCLSID clsid, REFCATID category) {
  return ClassKey(clsid) + "\\" + kImplementedCategories + "\\" + GuidToString(category);
}

// The key's existence is the whole test; no value is read. Any failure to open counts as not
// implemented, and an empty list is true for every class.
bool ImplementsAll(REFCLSID clsid, ULONG count, const CATID* categories) {
  for (ULONG i = 0; i < count; ++i) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, CategoryKey(clsid, categories[i]).c_str(), 0, KEY_READ, &key) !=
        kErrorSuccess)
      return false;
    RegCloseKey(key);
  }
  return true;
}

class ClassEnumerator : public ComObjectRoot, public IEnumCLSID {
 public:
  using Interfaces = InterfaceList<IEnumCLSID>;

  explicit ClassEnumerator(std::vector<CLSID> classes = {}, size_t position = 0)
      : classes_(std::move(classes)), position_(position) {}

  HRESULT Next(ULONG count, CLSID* classes, ULONG* fetched) override {
    if (!classes && count > 0) return E_POINTER;
    // The caller may leave out the fetched count only when asking for at most one class, where
    // S_OK or S_FALSE already tells the number.
    if (count > 1 && !fetched) return E_POINTER;
    ULONG n = 0;
    while (n < count && position_ < classes_.size()) classes[n++] = classes_[position_++];
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // position_ stops at the list's size, so this subtraction cannot wrap. With 5 classes at
    // position 3, Skip(4) finds 2 left, moves to 5 and returns S_FALSE.
    const size_t left = classes_.size() - position_;
    position_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumCLSID** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<ComObject<ClassEnumerator>> copy;
    // The copy gets its own list and starts at the current position; from then on the two advance
    // independently.
    const HRESULT hr = CreateComObject<ClassEnumerator>(&copy, classes_, position_);
    if (FAILED(hr)) return hr;
    *out = copy.Detach();
    return S_OK;
  }

 private:
  std::vector<CLSID> classes_;
  size_t position_;
};

class CategoryManager : public ComObjectRoot, public ICatInformation, public ICatRegister {
 public:
  static constexpr bool kAggregatable = false;
  using Interfaces = InterfaceList<ICatInformation, ICatRegister>;

  // The required categories are unnamed because they play no part in the result.
  HRESULT EnumClassesOfCategories(ULONG implementedCount, const CATID* implemented, ULONG, const CATID*,
                                  IEnumCLSID** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (implementedCount > 0 && !implemented) return E_INVALIDARG;
    std::vector<std::string> names;
    std::vector<CLSID> classes;
    // When the subkeys cannot be listed, the caller still gets a valid enumerator, just an empty
    // one.
    if (RegListSubkeys(HKEY_CLASSES_ROOT, "CLSID", &names) == kErrorSuccess) {
      for (const auto& name : names) {
        CLSID clsid;
        // Subkeys whose names do not parse as a GUID are passed over.
        if (GuidFromString(name, &clsid) && ImplementsAll(clsid, implementedCount, implemented))
          classes.push_back(clsid);
      }
    }
    ComPtr<ComObject<ClassEnumerator>> enumerator;
    const HRESULT hr = CreateComObject<ClassEnumerator>(&enumerator, std::move(classes));
    if (FAILED(hr)) return hr;
    *out = enumerator.Detach();
    return S_OK;
  }

  HRESULT IsClassOfCategories(REFCLSID clsid, ULONG implementedCount, const CATID* implemented, ULONG,
                              const CATID*) override {
    if (implementedCount > 0 && !implemented) return E_INVALIDARG;
    return ImplementsAll(clsid, implementedCount, implemented) ? S_OK : S_FALSE;
  }

  HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* categories) override {
    if (count > 0 && !categories) return E_INVALIDARG;
    for (ULONG i = 0; i < count; ++i) {
      HKEY key = nullptr;
      const LSTATUS status = RegCreateKeyEx(HKEY_CLASSES_ROOT, CategoryKey(clsid, categories[i]).c_str(), 0,
                                            nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
      // Stops at the first failure; the categories created before it stay registered.
      if (status != kErrorSuccess) return HRESULT_FROM_WIN32(static_cast<uint32_t>(status));
      RegCloseKey(key);
    }
    return S_OK;
  }

  HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* categories) override {
    if (count > 0 && !categories) return E_INVALIDARG;
    // Results of the deletes are not looked at, so a category that was never registered does not
    // stop the rest.
    for (ULONG i = 0; i < count; ++i)
      RegDeleteKey(HKEY_CLASSES_ROOT, CategoryKey(clsid, categories[i]).c_str());
    return S_OK;
  }
};

// Held whenever registrationCookie or registered is read or written.
std::mutex registrationLock;
const NeverDestroyed<fork_safety::Registration> registrationForkGuard(registrationLock,
                                                                      fork_safety::Level::kRegistration);
DWORD registrationCookie = 0;
bool registered = false;

HRESULT GetManagerFactory(REFCLSID clsid, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsid != CLSID_StdComponentCategoriesMgr) return CLASS_E_CLASSNOTAVAILABLE;
  ComPtr<ComObject<ClassFactory<CategoryManager>>> factory;
  const HRESULT hr = CreateComObject<ClassFactory<CategoryManager>>(&factory);
  if (FAILED(hr)) return hr;
  // The ComPtr lets go of its reference on return, so the one QueryInterface adds for the caller
  // keeps the factory alive. With an unsupported iid none is added and the factory is freed.
  return factory->QueryInterface(iid, ppv);
}

}  // namespace

HRESULT RegisterStdComponentCategoriesMgr() {
  std::lock_guard<std::mutex> hold(registrationLock);
  if (registered) return S_OK;
  const HRESULT hr = CoRegisterClassServer(CLSID_StdComponentCategoriesMgr, &GetManagerFactory, &registrationCookie);
  // Stays false after a failed registration, so the next call tries again.
  registered = SUCCEEDED(hr);
  return hr;
}

HRESULT RevokeStdComponentCategoriesMgr() {
  std::lock_guard<std::mutex> hold(registrationLock);
  if (!registered) return S_OK;
  registered = false;
  return CoRevokeClassObject(registrationCookie);
}
