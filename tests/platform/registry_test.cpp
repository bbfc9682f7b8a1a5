// The registry stand-in: keys, values, the classes view and the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/registry.h"

namespace {

// Each test starts from an empty in-memory tree and leaves one behind.
class Registry : public ::testing::Test {
 protected:
  // The variable is cleared before the reload, because the reload reads whatever file the variable
  // names. One inherited from the caller's environment would otherwise fill the tree with foreign
  // keys.
  void SetUp() override {
    unsetenv("VATOLBO_REGISTRY");
    RegistryReload();
  }
  // This runs even when an ASSERT ends a test body early, so a test that stops before its own
  // unsetenv cannot leave its file in use for the next one.
  void TearDown() override {
    unsetenv("VATOLBO_REGISTRY");
    RegistryReload();
  }

  // Folds every failure into "<missing>": an absent key, an absent value and a value that is not
  // text all look alike. Tests that care which error came back call RegGetString themselves.
  static std::string Get(HKEY root, const char* key, const char* name) {
    std::string s;
    return RegGetString(root, key, name, &s) == ERROR_SUCCESS ? s : "<missing>";
  }
};

// A REG_DWORD value, or nothing when it is missing or of another type.
std::optional<DWORD> Dword(HKEY root, const char* key, const char* name) {
  // Size goes in as the room in value, four bytes. The key is closed before the result is looked
  // at, so no return path after the open leaks the handle.
  HKEY sub;
  if (RegOpenKeyEx(root, key, 0, KEY_READ, &sub) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, value = 0, size = sizeof value;
  const LSTATUS st = RegQueryValueEx(sub, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(sub);
  if (st != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
  return value;
}

// The status is dropped, so a key that does not exist shows up as an empty list, just like a key
// without subkeys.
std::vector<std::string> Subkeys(HKEY root, const char* key) {
  std::vector<std::string> names;
  RegListSubkeys(root, key, &names);
  return names;
}

}  // namespace

// Takes one key through create, set, query, close and delete and checks the result code of each
// step, then looks at the same data again through the helpers.
TEST_F(Registry, KeysAndValuesWithWin32Results) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\IVI", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &key, &disposition),
            ERROR_SUCCESS);
  // Holds only because the fixture starts from an empty tree; a key that was already there would
  // not be reported as new.
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const char root[] = "/opt/ivi";
  // The sizeof counts the terminating zero: "/opt/ivi" is 8 characters, so 9 bytes are stored and
  // 9 is the size the queries below must report.
  ASSERT_EQ(RegSetValueEx(key, "IviStandardRootDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(root), sizeof root),
            ERROR_SUCCESS);
  const DWORD count = 7;
  ASSERT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4), ERROR_SUCCESS);
  // A REG_DWORD must be exactly four bytes here; two bytes are refused instead of being padded.
  EXPECT_EQ(RegSetValueEx(key, "Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 2), ERROR_INVALID_PARAMETER);

  DWORD type = 0, size = 0;
  // A null data pointer asks for type and size only. The name is given in lower case, so this also
  // checks that value names are matched without regard to case.
  ASSERT_EQ(RegQueryValueEx(key, "ivistandardrootdir", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof root);
  char small[4];
  // Size is both input and output: it goes in as the 4 bytes of room and comes back as the 9 bytes
  // needed, so a caller can allocate and ask again.
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "IviStandardRootDir", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof root);
  EXPECT_EQ(RegQueryValueEx(key, "Absent", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The variable still holds the old handle value, and closing it a second time must be noticed,
  // not accepted.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "SOFTWARE\\ivi", "IviStandardRootDir"), "/opt/ivi");
  EXPECT_EQ(Dword(HKEY_LOCAL_MACHINE, "Software\\IVI", "Count"), 7u);
  std::string text;
  // A value of the wrong type and a missing key give different errors, which the Get helper above
  // would hide.
  EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "Software\\IVI", "Count", &text), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "Software\\Nothing", "", &text), ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\IVI", 0, KEY_READ, &key), ERROR_SUCCESS);
  // The handle was opened with KEY_READ and the delete is still expected to succeed, so this test
  // depends on the access mask not being enforced.
  ASSERT_EQ(RegDeleteValue(key, "Count"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "Count"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Dword(HKEY_LOCAL_MACHINE, "Software\\IVI", "Count"), std::nullopt);
  RegCloseKey(key);
}

// Builds a small tree, removes it piece by piece through one open handle, and checks what a second
// handle into a removed branch reports.
TEST_F(Registry, EnumerationDeletionAndStaleHandles) {
  for (const char* k : {"Software\\Test\\b", "Software\\Test\\A\\deep", "Software\\Test\\c"})
    ASSERT_EQ(RegSetString(HKEY_CURRENT_USER, k, "", "x"), ERROR_SUCCESS);
  // The keys were made in the order b, A, c, so the list is sorted and not in order of creation.
  // Only direct subkeys appear: "deep" was created along with its parent A but is not listed.
  EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, "Software\\Test"), (std::vector<std::string>{"A", "b", "c"}));

  HKEY test;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_READ, &test), ERROR_SUCCESS);

  HKEY deep;
  // This handle stays open while its parent is deleted below, so that a stale handle can be
  // queried. The path is relative to test and differs in case from the one created.
  ASSERT_EQ(RegOpenKeyEx(test, "a\\DEEP", 0, KEY_READ, &deep), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(test, "A"), ERROR_ACCESS_DENIED);  // has a subkey
  EXPECT_EQ(RegDeleteKey(test, "b"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(test, "A"), ERROR_SUCCESS);
  // The stale handle must report that its key was deleted. A plain ERROR_FILE_NOT_FOUND would be
  // indistinguishable from a key that lives but has no default value.
  EXPECT_EQ(RegQueryValueEx(deep, "", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteTree(test, "A"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, "Software\\Test"), (std::vector<std::string>{"c"}));
  EXPECT_EQ(RegDeleteTree(test, nullptr), ERROR_SUCCESS);  // empties the key itself
  EXPECT_TRUE(Subkeys(HKEY_CURRENT_USER, "Software\\Test").empty());
  // The handle outlives its key: the query above gave ERROR_KEY_DELETED, not ERROR_INVALID_HANDLE,
  // so it is closed like any other.
  RegCloseKey(deep);
  RegCloseKey(test);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
}

// Sets up the three cases of the merged view: {1} only in the machine's tree, {2} in both, {3}
// only in the user's.
TEST_F(Registry, ClassesRootMergesUserOverMachine) {
  RegSetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{1}", "", "machine one");
  RegSetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{2}", "", "machine two");
  RegSetString(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{2}", "", "user two");
  RegSetString(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{3}", "", "user three");

  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "CLSID\\{1}", ""), "machine one");
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "CLSID\\{2}", ""), "user two");
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "clsid\\{3}", ""), "user three");
  // {2} exists in both trees and must be listed once.
  EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT, "CLSID"), (std::vector<std::string>{"{1}", "{2}", "{3}"}));

  // Writes go to the user's key where it exists, to the machine's otherwise.
  RegSetString(HKEY_CLASSES_ROOT, "CLSID\\{2}", "", "changed");
  EXPECT_EQ(Get(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{2}", ""), "changed");
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{2}", ""), "machine two");
  // InprocServer32 exists in neither tree, so its parent decides: {1} is only in the machine's
  // tree, and the new subkey goes there.
  RegSetString(HKEY_CLASSES_ROOT, "CLSID\\{1}\\InprocServer32", "ThreadingModel", "Both");
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{1}\\InprocServer32", "ThreadingModel"), "Both");
  // The same rule the other way round: {3} is only in the user's tree, so the new ProgID lands
  // beside it and not in the machine's tree.
  RegSetString(HKEY_CLASSES_ROOT, "CLSID\\{3}\\ProgID", "", "Test.Three");
  EXPECT_EQ(Get(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{3}\\ProgID", ""), "Test.Three");
  RegSetString(HKEY_CLASSES_ROOT, "Test.New", "", "brand new");
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Classes\\Test.New", ""), "brand new");

  // If only the user's key went, the machine's "machine two" would show through the merged view
  // and the next check would fail.
  EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "CLSID\\{2}"), ERROR_SUCCESS);  // from both trees
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "CLSID\\{2}", ""), "<missing>");
  HKEY none;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "CLSID\\{9}", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
}

// Writes a tree to a file, reads it back, then damages the file and reads it once more.
TEST_F(Registry, FileKeepsTheTreeAcrossReloads) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory.
  const auto dir = std::filesystem::temp_directory_path() / ("vatolbo-reg-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "registry.txt").string();
  setenv("VATOLBO_REGISTRY", file.c_str(), 1);
  RegistryReload();

  // Holds characters that have a meaning in the file itself, such as the line break, "=", "%" and
  // "]", plus a tab and a two-byte character. The key and value names below contain "=" as well,
  // so names need the same care as data.
  const std::string awkward = "line1\nline2 = 100% ]\t\xC3\xA4";
  ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Odd Name=1", "key = name", awkward), ERROR_SUCCESS);
  // The largest DWORD, which a reader that goes through a signed 32-bit number would not bring
  // back.
  ASSERT_EQ(RegSetDword(HKEY_CURRENT_USER, "Software\\Settings", "Level", 0xFFFFFFFFu), ERROR_SUCCESS);
  HKEY empty;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Empty", 0, nullptr, 0, KEY_WRITE, nullptr, &empty, nullptr),
            ERROR_SUCCESS);
  const BYTE blob[] = {0, 1, 0xFE};
  ASSERT_EQ(RegSetValueEx(empty, "blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  // With its only value deleted, the key holds nothing at all; it must still be written to the
  // file and be there after the reload.
  ASSERT_EQ(RegDeleteValue(empty, "blob"), ERROR_SUCCESS);
  RegCloseKey(empty);
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().string(), file) << "temporary file left behind";

  RegistryReload();  // read back from the file
  // Written under the machine's Software\Classes and read through the classes view in other letter
  // case, so the reload must restore both the text and the lookup rules.
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "odd name=1", "KEY = NAME"), awkward);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, "Software\\Settings", "Level"), 0xFFFFFFFFu);
  HKEY key;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Empty", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);

  // Damaged lines are skipped, the rest is read.
  {
    // The good line "ok=5" stands between bad ones in the same section, which shows that the
    // reader carries on after an error. The inner block closes the stream, so the text is on disk
    // before the reload.
    std::ofstream out(file, std::ios::app);
    out << "garbage line\n[HKEY_NOWHERE\\X]\nsz lost=1\n[HKEY_LOCAL_MACHINE\\Software\\Late]\ndword n=notanumber\n"
           "dword ok=5\nhex(3) b=0g\nsz bad=%4\n";
  }
  RegistryReload();
  EXPECT_EQ(Dword(HKEY_LOCAL_MACHINE, "Software\\Late", "ok"), 5u);
  EXPECT_EQ(Dword(HKEY_LOCAL_MACHINE, "Software\\Late", "n"), std::nullopt);
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Late", "bad"), "<missing>");
  // Damage at the end of the file must not cost the entries read before it.
  EXPECT_EQ(Get(HKEY_CLASSES_ROOT, "odd name=1", "key = name"), awkward);

  unsetenv("VATOLBO_REGISTRY");
  std::filesystem::remove_all(dir);
}

// The directory does not exist, so saving fails whatever rights the test runs with.
// ERROR_CANTWRITE here means "changed but not saved": a caller must not take it to mean that
// nothing happened.
TEST_F(Registry, UnwritableFileIsReportedAndMemoryStillChanges) {
  setenv("VATOLBO_REGISTRY", "/nonexistent-dir/registry.txt", 1);
  RegistryReload();
  EXPECT_EQ(RegSetString(HKEY_CURRENT_USER, "Software\\X", "v", "1"), ERROR_CANTWRITE);
  EXPECT_EQ(Get(HKEY_CURRENT_USER, "Software\\X", "v"), "1");
}

TEST_F(Registry, ClassesRootItselfIsAlwaysThere) {
  HKEY key;
  // A null subkey names the root itself, and creating it succeeds on an empty tree. This step also
  // gives the machine's tree the "Software" key that the next deletion needs in order to succeed.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, nullptr, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "Software"), ERROR_SUCCESS);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "", 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition), ERROR_SUCCESS);
  // The key behind the classes root went with "Software", so it is made anew and reported as new.
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  EXPECT_EQ(RegSetString(HKEY_CLASSES_ROOT, "X", "", "1"), ERROR_SUCCESS);
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Classes\\X", ""), "1");
}

// Four threads write 200 values each under keys of their own while listing the shared parent, so
// changes and enumeration overlap in one tree.
TEST_F(Registry, ConcurrentWritersAndReadersKeepEveryValue) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      const std::string key = "Software\\Threads\\T" + std::to_string(t);
      for (DWORD i = 0; i < 200; ++i) {
        EXPECT_EQ(RegSetDword(HKEY_CURRENT_USER, key.c_str(), ("v" + std::to_string(i)).c_str(), i), ERROR_SUCCESS);
        std::vector<std::string> names;
        // Succeeds from the first round on, because the write just above has already created the
        // parent.
        EXPECT_EQ(RegListSubkeys(HKEY_CURRENT_USER, "Software\\Threads", &names), ERROR_SUCCESS);
      }
    });
  // The checks below run only after every writer has ended; each thread's last value is v199 =
  // 199.
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) {
    const std::string key = "Software\\Threads\\T" + std::to_string(t);
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, key.c_str(), "v199"), 199u);
  }
  EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, "Software\\Threads").size(), 4u);
}

// A registry file that is no regular file, or too large to be one, is
// neither read (no hang on a FIFO) nor written: the tree lives in memory and
// the refusal is described. Nothing beside the named file is touched.
TEST_F(Registry, RefusedFilesAreDescribedAndLeftAlone) {
  const auto dir = std::filesystem::temp_directory_path() / ("vatolbo-regbad-" + std::to_string(::getpid()));
  // Leftovers from an earlier process with the same id would make mkfifo fail, since the name
  // would exist already.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "fifo").string(), folder = (dir / "folder").string(),
                    huge = (dir / "huge").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(folder);
  { std::ofstream(huge) << "[HKEY_CURRENT_USER\\Software\\Big]\n"; }
  // One byte more than 64 MiB, which is 67108865 bytes. The file begins with a valid section, so
  // if any of it were read, the key "Big" would show up below.
  std::filesystem::resize_file(huge, (64u << 20) + 1);  // sparse: nothing is written

  const struct {
    std::string path;
    const char* problem;
  } cases[] = {{fifo, "is not a regular file"}, {folder, "is not a regular file"}, {huge, "is larger than"}};
  for (const auto& c : cases) {
    setenv("VATOLBO_REGISTRY", c.path.c_str(), 1);
    RegistryReload();
    const std::string problem = RegistryFileProblem();
    EXPECT_NE(problem.find("'" + c.path + "'"), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    // Also shows that each reload drops the tree held in memory: the "Software\X" set in the round
    // before is gone again.
    EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, "Software"), std::vector<std::string>{}) << c.path;
    EXPECT_EQ(RegSetString(HKEY_CURRENT_USER, "Software\\X", "v", "1"), ERROR_CANTWRITE) << c.path;
    EXPECT_EQ(Get(HKEY_CURRENT_USER, "Software\\X", "v"), "1");
  }
  // The failed saves must not have replaced their targets, as renaming a new file over the FIFO
  // would do.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_EQ(std::filesystem::file_size(huge), (64u << 20) + 1);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++entries;
  // Just the FIFO, the folder and the large file may be there.
  EXPECT_EQ(entries, 3u) << "temporary file left behind";

  // A missing file is no problem: it is created at the first change.
  const std::string fresh = (dir / "fresh").string();
  setenv("VATOLBO_REGISTRY", fresh.c_str(), 1);
  RegistryReload();
  EXPECT_EQ(RegistryFileProblem(), "");
  EXPECT_EQ(RegSetString(HKEY_CURRENT_USER, "Software\\X", "v", "1"), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::is_regular_file(fresh));

  // A name that is a link to a file elsewhere is read through it; saving
  // replaces the link, never the file it points at.
  const std::string elsewhere = (dir / "elsewhere").string(), link = (dir / "link").string();
  { std::ofstream(elsewhere) << "[HKEY_CURRENT_USER\\Software\\Linked]\nsz v=1\n"; }
  std::filesystem::create_symlink(elsewhere, link);
  setenv("VATOLBO_REGISTRY", link.c_str(), 1);
  RegistryReload();
  EXPECT_EQ(Get(HKEY_CURRENT_USER, "Software\\Linked", "v"), "1");
  EXPECT_EQ(RegSetString(HKEY_CURRENT_USER, "Software\\Linked", "v", "2"), ERROR_SUCCESS);
  // The target is read directly, not through the link, and must still hold the old value 1
  // although 2 was saved.
  std::ifstream original(elsewhere);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(original), {}),
            "[HKEY_CURRENT_USER\\Software\\Linked]\nsz v=1\n");
  EXPECT_FALSE(std::filesystem::is_symlink(link));

  unsetenv("VATOLBO_REGISTRY");
  std::filesystem::remove_all(dir);
}

TEST_F(Registry, KeysNestAtMost512Deep) {
  std::string deep = "Software";
  // "Software" is the first level and the loop adds 511 more, which makes exactly 512.
  for (int i = 1; i < 512; ++i) deep += "\\k";
  HKEY key;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, deep.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  HKEY deeper = nullptr;
  // The new name is a single level, but it is relative to a key already at level 512. The limit
  // therefore counts from the root, not from the handle or the length of the path passed in.
  EXPECT_EQ(RegCreateKeyEx(key, "one-more", 0, nullptr, 0, KEY_WRITE, nullptr, &deeper, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(deeper, nullptr);
  RegCloseKey(key);
  // Removing the tree has to cope with the greatest depth that can be created.
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software"), ERROR_SUCCESS);
}
