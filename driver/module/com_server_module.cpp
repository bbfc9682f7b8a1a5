/*
 * Serves class objects to COM and writes or removes the registry entries of the classes in an
 * object map. A request for a class object walks the map and answers from a cache with one slot
 * per entry, filled under a lock. Registration and unregistration share one routine, which opens
 * the classes root, runs the application script once and the class script once per entry, and
 * differs only in order and in how it treats failures. The per-user flag picks the hive for each
 * run.
 */
#include "driver/module/com_server_module.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "driver/module/registrar.h"
#include "platform/errorinfo.h"
#include "platform/guid.h"

namespace {

// The full path of the file this code was loaded from.
std::string ModulePath() {
  // Looking up the address of a function in this code finds the library that contains it, not the
  // host program.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || info.dli_fname == nullptr)
    return {};
  char resolved[PATH_MAX];
  // The loader may report a relative path or a symbolic link. When it cannot be resolved, the
  // reported name is used as it stands.
  if (realpath(info.dli_fname, resolved) == nullptr) return info.dli_fname;
  return resolved;
}

// Compares without regard to ASCII case and needs the whole word: "USER" matches, "use" stops at i
// = 3 and "users" fails at i = 4. Null and empty text do not match.
bool IsUserCommandLine(const char16_t* commandLine) {
  if (commandLine == nullptr) return false;
  constexpr std::u16string_view kUser = u"user";
  size_t i = 0;
  for (; commandLine[i] != u'\0'; ++i) {
    if (i >= kUser.size()) return false;
    char16_t c = commandLine[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kUser[i]) return false;
  }
  return i == kUser.size();
}

// The classes root that registration writes to: the machine's or the
// current user's "Software\Classes".
HRESULT OpenClassesRoot(bool perUser, bool create, HKEY* key) {
  HKEY hive = perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  const LSTATUS status =
      create ? RegCreateKeyEx(hive, "Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, key, nullptr)
             : RegOpenKeyEx(hive, "Software\\Classes", 0, KEY_ALL_ACCESS, key);
  if (status == ERROR_SUCCESS) return S_OK;
  *key = nullptr;
  // Only unregistering gets S_FALSE: with no classes root there is nothing to remove, and
  // RunScripts turns it into success.
  if (!create && status == static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND)) return S_FALSE;
  return HRESULT_FROM_WIN32(static_cast<uint32_t>(status));
}

}  // namespace

// The span does not own the entries, so the map must outlive the module. Slot i of classObjects_
// belongs to entry i.
ComServerModule::ComServerModule(std::span<const ObjectMapEntry> objectMap)
    : objectMap_(objectMap), classObjects_(objectMap.size()) {}

ComServerModule::~ComServerModule() = default;

HRESULT ComServerModule::GetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  for (size_t i = 0; i < objectMap_.size(); ++i) {
    const ObjectMapEntry& entry = objectMap_[i];
    // An entry without a creator is passed over, so a class that is only registered ends in
    // CLASS_E_CLASSNOTAVAILABLE.
    if (entry.clsid != clsid || entry.createClassObject == nullptr) continue;
    // Held from the check of the slot to the query, so two first requests at once cannot each
    // create a class object.
    std::lock_guard<std::mutex> hold(classObjectsLock_);
    ComPtr<IUnknown>& classObject = classObjects_[i];
    if (!classObject) {
      const HRESULT hr = entry.createClassObject(classObject.ReleaseAndGetAddressOf());
      if (FAILED(hr)) return hr;
    }
    return classObject->QueryInterface(iid, ppv);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ComServerModule::CanUnloadNow() const { return ModuleLockCount() == 0 ? S_OK : S_FALSE; }

namespace {

// A failure that a refused registry file caused says so.
HRESULT DescribeRegistryFailure(HRESULT hr) {
  // The registry file's problem is looked up only after a failure; without one the code passes
  // through unchanged.
  if (SUCCEEDED(hr)) return hr;
  const std::string problem = RegistryFileProblem();
  return problem.empty() ? hr : FailWithDescription(hr, u"VarndelTolbo", problem);
}

}  // namespace

HRESULT ComServerModule::RegisterServer() { return DescribeRegistryFailure(RunScripts(true)); }

HRESULT ComServerModule::UnregisterServer() { return DescribeRegistryFailure(RunScripts(false)); }

HRESULT ComServerModule::Install(bool install, const char16_t* commandLine) {
  if (IsUserCommandLine(commandLine)) perUser_.store(true);
  if (!install) return UnregisterServer();
  const HRESULT hr = RegisterServer();
  // Clears away a partial registration. Its own result is dropped so that the caller gets the
  // reason the registration failed.
  if (FAILED(hr)) UnregisterServer();
  return hr;
}

HRESULT ComServerModule::RunScripts(bool registering) {
  HKEY root = nullptr;
  const HRESULT opened = OpenClassesRoot(perUser_.load(), registering, &root);
  if (opened != S_OK) return SUCCEEDED(opened) ? S_OK : opened;  // nothing registered there

  // runClass fills slots 2 to 5 by position, so the order here must match the indexes there. The
  // first two values hold for the whole run.
  std::vector<ScriptReplacement> replacements = {
      {"%MODULE%", ModulePath()},
      {"%APPID%", std::string(kServerAppId)},
      {"%CLSID%", {}},
      {"%PROGID%", {}},
      {"%VIPROGID%", {}},
      {"%DESCRIPTION%", {}},
  };
  // Registering stops at the first failure; unregistering goes on to remove
  // what it can and answers the first failure.
  HRESULT first = S_OK;
  // Answers whether to stop, which is never the case when unregistering.
  auto step = [&](HRESULT result) {
    if (FAILED(result) && SUCCEEDED(first)) first = result;
    return registering && FAILED(first);
  };
  auto runClass = [&](const ObjectMapEntry& entry) -> HRESULT {
    const ClassRegistration* names = FindClassRegistration(entry.className);
    if (names == nullptr) return E_UNEXPECTED;  // a class the scripts do not know
    replacements[2].value = GuidToString(entry.clsid);
    replacements[3].value = names->progId;
    replacements[4].value = names->versionIndependentProgId;
    replacements[5].value = names->description;
    return RunRegistrationScript(root, ClassScript(), replacements, registering);
  };

  bool stop = registering && step(RunRegistrationScript(root, AppIdScript(), replacements, true));
  for (size_t i = 0; i < objectMap_.size() && !stop; ++i) stop = step(runClass(objectMap_[i]));
  if (!registering) step(RunRegistrationScript(root, AppIdScript(), replacements, false));
  RegCloseKey(root);
  return first;
}
