// libvatolbo.so loaded as a client loads it: by path, entry points looked
// up by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "core/ivi_interfaces.h"
#include "driver/item_classes.h"
#include "driver/varndeltolbo.h"
#include "platform/class_factory.h"
#include "platform/com_ptr.h"
#include "platform/guid.h"
#include "tests/driver/module_registry_fixture.h"

namespace {

using GetClassObjectEntry = HRESULT (*)(REFCLSID, REFIID, void**);
using PlainEntry = HRESULT (*)();
using InstallEntry = HRESULT (*)(BOOL, LPCOLESTR);

class SharedLibrary : public ModuleRegistryTest {
 protected:
  void SetUp() override {
    // The base class goes first, so the registry variable is already set when the library is
    // loaded.
    ModuleRegistryTest::SetUp();
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
    // library's symbols out of lookups by others. RTLD_NODELETE keeps it mapped after dlclose, so
    // its static data lives on into the next test.
    handle_ = dlopen(VATOLBO_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp failed, and the handle is null then.
    if (handle_ != nullptr) dlclose(handle_);
    ModuleRegistryTest::TearDown();
  }
  template <class F>
  F Entry(const char* name) {
    // Nothing checks F against the real signature, so the caller has to name the matching type. A
    // missing name gives null.
    return reinterpret_cast<F>(dlsym(handle_, name));
  }

  void* handle_ = nullptr;
};

TEST_F(SharedLibrary, ExportsTheEntryPointsAndNothingOfTheDriversInside) {
  for (const char* name : {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer",
                           "DllUnregisterServer", "DllInstall"})
    EXPECT_NE(dlsym(handle_, name), nullptr) << name;
  // These functions are used inside the library. Finding one by name would mean that its symbols
  // are no longer hidden.
  for (const char* name : {"ModuleLockCount", "RegCreateKeyEx", "SysAllocString"})
    EXPECT_EQ(dlsym(handle_, name), nullptr) << name;
}

TEST_F(SharedLibrary, CreatesTheDriverThroughItsClassObject) {
  auto getClassObject = Entry<GetClassObjectEntry>("DllGetClassObject");
  auto canUnloadNow = Entry<PlainEntry>("DllCanUnloadNow");
  ASSERT_NE(getClassObject, nullptr);
  ASSERT_NE(canUnloadNow, nullptr);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(getClassObject(VarndelTolbo::kClsid, IID_IClassFactory,
                           factory.ReleaseAndGetVoidAddressOf()),
            S_OK);
  void* item = nullptr;
  // The rule that items have no class object must hold through the exported entry point too.
  EXPECT_EQ(getClassObject(VarndelTolboStep::kClsid, IID_IClassFactory, &item),
            CLASS_E_CLASSNOTAVAILABLE);

  ComPtr<IIviDriver> driver;
  ASSERT_EQ(factory->CreateInstance(nullptr, IIviDriver::iid, driver.ReleaseAndGetVoidAddressOf()),
            S_OK);
  VARIANT_BOOL initialized = -1;
  EXPECT_EQ(driver->get_Initialized(&initialized), S_OK);
  EXPECT_EQ(initialized, 0);
  // It is the living driver that holds the library, since a class object alone does not count.
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  driver.Reset();
  factory.Reset();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(SharedLibrary, RegistersItsOwnPathAndUnregistersToTheRegistryItFound) {
  auto registerServer = Entry<PlainEntry>("DllRegisterServer");
  auto unregisterServer = Entry<PlainEntry>("DllUnregisterServer");
  ASSERT_EQ(registerServer(), S_OK);

  RegistryReload();  // the library wrote the file through its own copy of the registry
  char resolved[PATH_MAX];
  // The registered path is compared with the absolute one, with links resolved, because the build
  // may supply a relative path or a link.
  ASSERT_NE(realpath(VATOLBO_SHARED_LIBRARY, resolved), nullptr);
  const std::string key =
      "Software\\Classes\\CLSID\\" + GuidToString(VarndelTolbo::kClsid) + "\\InprocServer32";
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, key), resolved);

  ASSERT_EQ(unregisterServer(), S_OK);
  // No reload is needed here, because SavedRegistry reads the file itself and not the registry
  // held in memory.
  EXPECT_EQ(SavedRegistry(), baseline_);
}

TEST_F(SharedLibrary, InstallForTheUserWritesUnderTheCurrentUser) {
  auto install = Entry<InstallEntry>("DllInstall");
  ASSERT_EQ(install(TRUE, u"user"), S_OK);
  // The library wrote the file, so this process has to load it again before Text and KeyExists can
  // see the new keys.
  RegistryReload();
  EXPECT_EQ(Text(HKEY_CURRENT_USER, "Software\\Classes\\VarndelTolbo.VarndelTolbo\\CurVer"),
            "VarndelTolbo.VarndelTolbo.1");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\VarndelTolbo.VarndelTolbo"));
  // The same command line is given again, so the removal works on the user's hive, where the keys
  // were written.
  ASSERT_EQ(install(FALSE, u"user"), S_OK);
  EXPECT_EQ(SavedRegistry(), baseline_);
}

}  // namespace
