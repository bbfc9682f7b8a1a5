// The registry stand-in: keys, values, the classes view and the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/registry.h"

namespace {

// Each test starts from an empty in-memory tree and leaves one behind.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VATOLBO_REGISTRY");
    RegistryReload();
  }
  void TearDown() override {
    unsetenv("VATOLBO_REGISTRY");
    RegistryReload();
  }

  static std::string Get(HKEY root, const char* key, const char* name) {
    std::string s;
    return RegGetString(root, key, name, &s) == ERROR_SUCCESS ? s : "<missing>";
  }
};

std::vector<std::string> Subkeys(HKEY root, const char* key) {
  std::vector<std::string> names;
  RegListSubkeys(root, key, &names);
  return names;
}

}  // namespace

TEST_F(Registry, KeysAndValuesWithWin32Results) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\IVI", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const char root[] = "/opt/ivi";
  ASSERT_EQ(RegSetValueEx(key, "IviStandardRootDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(root), sizeof root),
            ERROR_SUCCESS);
  const DWORD count = 7;
  ASSERT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(key, "Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 2), ERROR_INVALID_PARAMETER);

  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueEx(key, "ivistandardrootdir", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof root);
  char small[4];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "IviStandardRootDir", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof root);
  EXPECT_EQ(RegQueryValueEx(key, "Absent", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "SOFTWARE\\ivi", "IviStandardRootDir"), "/opt/ivi");
  DWORD read = 0;
  EXPECT_EQ(RegGetDword(HKEY_LOCAL_MACHINE, "Software\\IVI", "Count", &read), ERROR_SUCCESS);
  EXPECT_EQ(read, 7u);
  std::string text;
  EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "Software\\IVI", "Count", &text), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "Software\\Nothing", "", &text), ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\IVI", 0, KEY_READ, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValue(key, "Count"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "Count"), ERROR_FILE_NOT_FOUND);
  char name[64];
  DWORD cch = sizeof name;
  ASSERT_EQ(RegEnumValue(key, 0, name, &cch, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::string(name), "IviStandardRootDir");
  EXPECT_EQ(cch, 18u);
  cch = sizeof name;
  EXPECT_EQ(RegEnumValue(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

TEST_F(Registry, EnumerationDeletionAndStaleHandles) {
  for (const char* k : {"Software\\Test\\b", "Software\\Test\\A\\deep", "Software\\Test\\c"})
    ASSERT_EQ(RegSetString(HKEY_CURRENT_USER, k, "", "x"), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, "Software\\Test"), (std::vector<std::string>{"A", "b", "c"}));

  HKEY test;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_READ, &test), ERROR_SUCCESS);
  char name[2];
  DWORD cch = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(test, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "A");
  cch = 1;
  EXPECT_EQ(RegEnumKeyEx(test, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(test, 3, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  HKEY deep;
  ASSERT_EQ(RegOpenKeyEx(test, "a\\DEEP", 0, KEY_READ, &deep), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(test, "A"), ERROR_ACCESS_DENIED);  // has a subkey
  EXPECT_EQ(RegDeleteKey(test, "b"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(test, "A"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(deep, "", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteTree(test, "A"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, "Software\\Test"), (std::vector<std::string>{"c"}));
  EXPECT_EQ(RegDeleteTree(test, nullptr), ERROR_SUCCESS);  // empties the key itself
  EXPECT_TRUE(Subkeys(HKEY_CURRENT_USER, "Software\\Test").empty());
  RegCloseKey(deep);
  RegCloseKey(test);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ClassesRootMergesUserOverMachine) {
  RegSetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{1}", "", "machine one");
  RegSetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{2}", "", "machine two");
  RegSetString(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{2}", "", "user two");
  RegSetString(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{3}", "", "user three");

  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "CLSID\\{1}", ""), "machine one");
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "CLSID\\{2}", ""), "user two");
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "clsid\\{3}", ""), "user three");
  EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT, "CLSID"), (std::vector<std::string>{"{1}", "{2}", "{3}"}));

  // Writes go to the user's key where it exists, to the machine's otherwise.
  RegSetString(HKEY_CLASSES_ROOT, "CLSID\\{2}", "", "changed");
  EXPECT_EQ(Get(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{2}", ""), "changed");
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{2}", ""), "machine two");
  RegSetString(HKEY_CLASSES_ROOT, "CLSID\\{1}\\InprocServer32", "ThreadingModel", "Both");
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{1}\\InprocServer32", "ThreadingModel"), "Both");
  RegSetString(HKEY_CLASSES_ROOT, "CLSID\\{3}\\ProgID", "", "Test.Three");
  EXPECT_EQ(Get(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{3}\\ProgID", ""), "Test.Three");
  RegSetString(HKEY_CLASSES_ROOT, "Test.New", "", "brand new");
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Classes\\Test.New", ""), "brand new");

  EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "CLSID\\{2}"), ERROR_SUCCESS);  // from both trees
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "CLSID\\{2}", ""), "<missing>");
  HKEY none;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "CLSID\\{9}", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, FileKeepsTheTreeAcrossReloads) {
  const auto dir = std::filesystem::temp_directory_path() / ("vatolbo-reg-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "registry.txt").string();
  setenv("VATOLBO_REGISTRY", file.c_str(), 1);
  RegistryReload();

  const std::string awkward = "line1\nline2 = 100% ]\t\xC3\xA4";
  ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Odd Name=1", "key = name", awkward), ERROR_SUCCESS);
  ASSERT_EQ(RegSetDword(HKEY_CURRENT_USER, "Software\\Settings", "Level", 0xFFFFFFFFu), ERROR_SUCCESS);
  HKEY empty;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Empty", 0, nullptr, 0, KEY_WRITE, nullptr, &empty, nullptr),
            ERROR_SUCCESS);
  const BYTE blob[] = {0, 1, 0xFE};
  ASSERT_EQ(RegSetValueEx(empty, "blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValue(empty, "blob"), ERROR_SUCCESS);
  RegCloseKey(empty);
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().string(), file) << "temporary file left behind";

  RegistryReload();  // read back from the file
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "odd name=1", "KEY = NAME"), awkward);
  DWORD level = 0;
  EXPECT_EQ(RegGetDword(HKEY_CURRENT_USER, "Software\\Settings", "Level", &level), ERROR_SUCCESS);
  EXPECT_EQ(level, 0xFFFFFFFFu);
  HKEY key;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Empty", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);

  // Damaged lines are skipped, the rest is read.
  {
    std::ofstream out(file, std::ios::app);
    out << "garbage line\n[HKEY_NOWHERE\\X]\nsz lost=1\n[HKEY_LOCAL_MACHINE\\Software\\Late]\ndword n=notanumber\n"
           "dword ok=5\nhex(3) b=0g\nsz bad=%4\n";
  }
  RegistryReload();
  DWORD ok = 0;
  EXPECT_EQ(RegGetDword(HKEY_LOCAL_MACHINE, "Software\\Late", "ok", &ok), ERROR_SUCCESS);
  EXPECT_EQ(ok, 5u);
  EXPECT_EQ(RegGetDword(HKEY_LOCAL_MACHINE, "Software\\Late", "n", &ok), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Late", "bad"), "<missing>");
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "odd name=1", "key = name"), awkward);

  unsetenv("VATOLBO_REGISTRY");
  std::filesystem::remove_all(dir);
}

TEST_F(Registry, UnwritableFileIsReportedAndMemoryStillChanges) {
  setenv("VATOLBO_REGISTRY", "/nonexistent-dir/registry.txt", 1);
  RegistryReload();
  EXPECT_EQ(RegSetString(HKEY_CURRENT_USER, "Software\\X", "v", "1"), ERROR_CANTWRITE);
  EXPECT_EQ(Get(HKEY_CURRENT_USER, "Software\\X", "v"), "1");
}

TEST_F(Registry, ClassesRootItselfIsAlwaysThere) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, nullptr, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "Software"), ERROR_SUCCESS);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "", 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  EXPECT_EQ(RegSetString(HKEY_CLASSES_ROOT, "X", "", "1"), ERROR_SUCCESS);
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Classes\\X", ""), "1");
}

TEST_F(Registry, ConcurrentWritersAndReadersKeepEveryValue) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      const std::string key = "Software\\Threads\\T" + std::to_string(t);
      for (DWORD i = 0; i < 200; ++i) {
        EXPECT_EQ(RegSetDword(HKEY_CURRENT_USER, key.c_str(), ("v" + std::to_string(i)).c_str(), i), ERROR_SUCCESS);
        std::vector<std::string> names;
        EXPECT_EQ(RegListSubkeys(HKEY_CURRENT_USER, "Software\\Threads", &names), ERROR_SUCCESS);
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) {
    DWORD v = 0;
    const std::string key = "Software\\Threads\\T" + std::to_string(t);
    EXPECT_EQ(RegGetDword(HKEY_CURRENT_USER, key.c_str(), "v199", &v), ERROR_SUCCESS);
    EXPECT_EQ(v, 199u);
  }
  EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, "Software\\Threads").size(), 4u);
}
