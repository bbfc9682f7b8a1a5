/*
 * Points the registry at a file in a fresh directory through an environment variable, fills it
 * with entries of other servers and keeps the resulting bytes as the baseline. SavedRegistry reads
 * the file from disk, while Text and KeyExists ask the registry loaded in this process. After
 * another copy of the registry has written the file, a reload is therefore needed before those two
 * see the change.
 */
#include "tests/driver/module_registry_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

void ModuleRegistryTest::SetUp() {
  // The process id and the test name keep tests that run at the same time out of each other's
  // files.
  directory_ = std::filesystem::temp_directory_path() /
               ("vatolbo-module-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(directory_);
  file_ = directory_ / "registry";
  // The variable has to be set before the reload, which then picks up the new file.
  setenv("VATOLBO_REGISTRY", file_.c_str(), 1);
  RegistryReload();
  // Entries of other servers under the keys the scripts never remove.
  ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE,
                         "Software\\Classes\\CLSID\\{00000000-1111-2222-3333-444444444444}", "",
                         "Other Class"),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE,
                         "Software\\Classes\\AppID\\{00000000-1111-2222-3333-555555555555}", "",
                         "OtherLib"),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetString(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{00000000-1111-2222-3333-666666666666}",
                         "", "User Class"),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetString(HKEY_CURRENT_USER, "Software\\Classes\\AppID\\{00000000-1111-2222-3333-777777777777}",
                         "", "UserLib"),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE, "Software\\Other", "Setting", "kept"), ERROR_SUCCESS);
  baseline_ = SavedRegistry();
  // An empty baseline would equal an unreadable file, and later comparisons would prove nothing.
  ASSERT_FALSE(baseline_.empty());
}

void ModuleRegistryTest::TearDown() {
  // Cleared before the reload, so the registry lets go of the file that is about to be deleted.
  unsetenv("VATOLBO_REGISTRY");
  RegistryReload();
  std::error_code ignored;
  // The overload with an error code reports a failed removal there instead of throwing out of
  // TearDown.
  std::filesystem::remove_all(directory_, ignored);
}

std::string ModuleRegistryTest::SavedRegistry() const {
  std::ifstream in(file_, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string ModuleRegistryTest::Text(HKEY root, const std::string& key, const char* value) {
  std::string text;
  // The marker keeps an absent value apart from one that exists and is empty.
  return RegGetString(root, key.c_str(), value, &text) == ERROR_SUCCESS ? text : "<missing>";
}

bool ModuleRegistryTest::KeyExists(HKEY root, const std::string& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyEx(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}
