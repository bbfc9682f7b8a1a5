// Registration of the server's classes into the registry stand-in, through
// a server module of the driver's object map made afresh for each test.
#include <gtest/gtest.h>

#include <string>

#include "driver/module/com_server_module.h"
#include "driver/module/entry_points.h"
#include "driver/item_classes.h"
#include "driver/varndeltolbo.h"
#include "platform/com_runtime.h"
#include "platform/guid.h"
#include "tests/driver/module_registry_fixture.h"

namespace {

// The path is the same in both hives. The two names only tell the reader which hive a check is
// about.
const std::string kMachineClasses = "Software\\Classes\\";
const std::string kUserClasses = "Software\\Classes\\";

struct RegisteredNames {
  CLSID clsid;
  // The versioned name, such as "VarndelTolbo.Step.1". The independent one is the same without the
  // trailing ".1".
  const char* progId;
  const char* versionIndependentProgId;
  const char* description;
};

const RegisteredNames kRegisteredClasses[] = {
    {VarndelTolbo::kClsid, "VarndelTolbo.VarndelTolbo.1", "VarndelTolbo.VarndelTolbo",
     "VarndelTolbo Class"},
    {VarndelTolboOutputPhase::kClsid, "VarndelTolbo.OutputPhase.1", "VarndelTolbo.OutputPhase",
     "VarndelTolboOutputPhase Class"},
    {VarndelTolboStep::kClsid, "VarndelTolbo.Step.1", "VarndelTolbo.Step",
     "VarndelTolboStep Class"},
    {VarndelTolboWaveformBank::kClsid, "VarndelTolbo.WaveformBank.1", "VarndelTolbo.WaveformBank",
     "VarndelTolboWaveformBank Class"},
};

class ModuleRegistration : public ModuleRegistryTest {
 protected:
  // Checks every class and the application identifier under `hive`.
  void ExpectRegisteredUnder(HKEY hive) {
    const std::string classes = kMachineClasses;
    // The application identifier is not written down in the test. It is looked up under the
    // library's file name and then used as the key that holds the description.
    const std::string appId = Text(hive, classes + "AppID\\libvatolbo.so", "AppID");
    EXPECT_EQ(Text(hive, classes + "AppID\\" + appId), "VarndelTolboLib");
    for (const RegisteredNames& names : kRegisteredClasses) {
      SCOPED_TRACE(names.progId);
      const std::string clsid = GuidToString(names.clsid);
      const std::string key = classes + "CLSID\\" + clsid;
      EXPECT_EQ(Text(hive, key), names.description);
      EXPECT_EQ(Text(hive, key + "\\ProgID"), names.progId);
      EXPECT_EQ(Text(hive, key + "\\VersionIndependentProgID"), names.versionIndependentProgId);
      // Only the presence of a path is checked here. The shared library test compares the path
      // itself.
      EXPECT_FALSE(Text(hive, key + "\\InprocServer32").empty());
      EXPECT_EQ(Text(hive, key + "\\InprocServer32", "ThreadingModel"), "Both");
      // Every class has to point to the one identifier found above.
      EXPECT_EQ(Text(hive, key, "AppID"), appId);
      EXPECT_FALSE(KeyExists(hive, key + "\\TypeLib"));
      EXPECT_EQ(Text(hive, classes + names.progId), names.description);
      EXPECT_EQ(Text(hive, classes + names.progId + "\\CLSID"), clsid);
      EXPECT_EQ(Text(hive, classes + names.versionIndependentProgId + "\\CLSID"), clsid);
      // CurVer leads from the independent name to the versioned one, for example from
      // "VarndelTolbo.Step" to "VarndelTolbo.Step.1".
      EXPECT_EQ(Text(hive, classes + names.versionIndependentProgId + "\\CurVer"), names.progId);
    }
  }
};

TEST_F(ModuleRegistration, RegisterThenUnregisterLeavesTheRegistryAsItWas) {
  ComServerModule module(VarndelTolboObjectMap());
  ASSERT_EQ(module.RegisterServer(), S_OK);
  ExpectRegisteredUnder(HKEY_LOCAL_MACHINE);
  // A registration for the machine must leave the user's hive alone.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUserClasses + "VarndelTolbo.VarndelTolbo"));

  // The merged classes view finds the driver by its ProgID.
  CLSID found{};
  EXPECT_EQ(CLSIDFromProgID(u"VarndelTolbo.VarndelTolbo", &found), S_OK);
  EXPECT_EQ(found, VarndelTolbo::kClsid);

  ASSERT_EQ(module.UnregisterServer(), S_OK);
  // The comparison covers the bytes of the whole file, so a leftover key or a lost entry of
  // another server fails the test too.
  EXPECT_EQ(SavedRegistry(), baseline_);
}

TEST_F(ModuleRegistration, RegisteringTwiceRewritesTheClassKeys) {
  ComServerModule module(VarndelTolboObjectMap());
  ASSERT_EQ(module.RegisterServer(), S_OK);
  const std::string clsidKey = kMachineClasses + "CLSID\\" + GuidToString(VarndelTolbo::kClsid);
  // A planted subkey that registration itself never writes. It can vanish only if the second
  // registration removes the class key before writing it again.
  ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE, (clsidKey + "\\Stale").c_str(), "", "old"),
            ERROR_SUCCESS);
  ASSERT_EQ(module.RegisterServer(), S_OK);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, clsidKey + "\\Stale"));
  ExpectRegisteredUnder(HKEY_LOCAL_MACHINE);
  ASSERT_EQ(module.UnregisterServer(), S_OK);
  EXPECT_EQ(SavedRegistry(), baseline_);
}

TEST_F(ModuleRegistration, UnregisteringWhatIsNotThereSucceedsAndChangesNothing) {
  ComServerModule module(VarndelTolboObjectMap());
  // Nothing was registered before, so each key to be removed is absent, and that must not count as
  // a failure.
  EXPECT_EQ(module.UnregisterServer(), S_OK);
  EXPECT_EQ(SavedRegistry(), baseline_);
}

TEST_F(ModuleRegistration, InstallChoosesTheUserOnlyForTheWholeWordUser) {
  struct Case {
    const char16_t* commandLine;
    bool perUser;
  };
  // Case is ignored, but the whole text has to match: "uSeR" chooses the user, while "user " with
  // a trailing blank, "users" and "use" do not. Null and empty text both mean the machine.
  const Case cases[] = {
      {u"user", true},   {u"USER", true},      {u"uSeR", true}, {u"users", false},
      {u"user ", false}, {u"user x", false},   {u"", false},    {nullptr, false},
      {u"use", false},   {u"machine", false},
  };
  for (const Case& c : cases) {
    // The trace shows the length of the command line, with 99 standing for null, so the null case
    // can be told from the empty one.
    SCOPED_TRACE(c.commandLine ? std::u16string(c.commandLine).size() : 99);
    // The module remembers the choice of hive, so each case needs a new one to start without the
    // choice of the case before.
    ComServerModule module(VarndelTolboObjectMap());
    ASSERT_EQ(module.Install(true, c.commandLine), S_OK);
    EXPECT_EQ(module.PerUser(), c.perUser);
    HKEY written = c.perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    HKEY untouched = c.perUser ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    ExpectRegisteredUnder(written);
    // The other hive is checked as well, so writing to both would be noticed.
    EXPECT_FALSE(KeyExists(untouched, kMachineClasses + "VarndelTolbo.VarndelTolbo"));
    // Uninstalling with no command line keeps the choice made before.
    ASSERT_EQ(module.Install(false, nullptr), S_OK);
    EXPECT_EQ(SavedRegistry(), baseline_);
  }
}

// A class the registration data does not know makes registration fail
// after the application identifier and the classes before it were written.
struct UnknownProbe {
  // These two constants are all that RegisteredClass needs to make a map entry.
  static constexpr CLSID kClsid = MakeGuid("{0B0E0000-0000-4000-8000-0000000000AA}");
  static constexpr std::string_view kClassName = "NoSuchClass";
};

TEST_F(ModuleRegistration, AFailedInstallRemovesWhatItWrote) {
  // The known class comes first so that something has been written by the time the unknown one
  // fails.
  const ObjectMapEntry map[] = {
      RegisteredClass<VarndelTolboStep>(),
      RegisteredClass<UnknownProbe>(),
  };
  ComServerModule module(map);
  EXPECT_EQ(module.RegisterServer(), E_UNEXPECTED);
  // RegisterServer alone does not roll back. What it wrote before the failure stays until
  // UnregisterServer is called.
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kMachineClasses + "VarndelTolbo.Step"));
  // Unregistering goes past the class it cannot name and answers its failure.
  EXPECT_EQ(module.UnregisterServer(), E_UNEXPECTED);
  EXPECT_EQ(SavedRegistry(), baseline_);

  // Install meets the same failure but removes the partial registration before it returns the
  // error, so no separate unregistering follows.
  EXPECT_EQ(module.Install(true, nullptr), E_UNEXPECTED);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMachineClasses + "VarndelTolbo.Step"));
  // The application identifier is written before any class, so the clean-up has to reach it as
  // well.
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMachineClasses + "AppID\\libvatolbo.so"));
  EXPECT_EQ(SavedRegistry(), baseline_);
}

}  // namespace
