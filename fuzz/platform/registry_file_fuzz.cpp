// Arbitrary registry files: read, written back and read again. The text
// form must settle after one round (what is written reads back as the same
// tree), and a file loaded through VATOLBO_REGISTRY must be served and saved
// without crash, leak or hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/registry/file_format.h"

namespace {

using registry_tree::Node;

std::string RoundTrip(std::string_view text) {
  auto machine = std::make_shared<Node>();
  auto user = std::make_shared<Node>();
  registry_file::Parse(text, machine, user);
  return registry_file::Format(*machine, *user);
}

// Reads every value of every key below `path`, so lookups walk what loaded.
void Visit(HKEY root, const std::string& path, int depth) {
  std::vector<std::string> names;
  if (depth > 8 || RegListSubkeys(root, path.c_str(), &names) != ERROR_SUCCESS) return;
  for (const std::string& name : names) {
    const std::string child = path.empty() ? name : path + "\\" + name;
    std::string value;
    (void)RegGetString(root, child.c_str(), "", &value);
    Visit(root, child, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string once = RoundTrip(input);
  if (RoundTrip(once) != once) std::abort();

  static const std::string path =
      (std::filesystem::temp_directory_path() / ("registry-fuzz-" + std::to_string(::getpid()) + ".txt"))
          .string();
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << input; }
  setenv("VATOLBO_REGISTRY", path.c_str(), 1);
  RegistryReload();
  Visit(HKEY_CLASSES_ROOT, "", 0);
  Visit(HKEY_CURRENT_USER, "", 0);
  if (RegSetString(HKEY_CURRENT_USER, "Software\\Fuzz", "v", "1") != ERROR_SUCCESS) std::abort();
  if (RegDeleteTree(HKEY_CURRENT_USER, "Software\\Fuzz") != ERROR_SUCCESS) std::abort();
  // What was saved is the tree as loaded, with the keys that loading and
  // the change above leave behind (the machine's classes key made before
  // the file is read, the user's Software key after it; "[]" ends the
  // first key, so no value line of the file lands in it).
  std::ifstream saved(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  const std::string expected = RoundTrip("[HKEY_LOCAL_MACHINE\\Software\\Classes]\n[]\n" + std::string(input) +
                                         "\n[HKEY_CURRENT_USER\\Software]\n");
  if (text != expected) std::abort();
  unsetenv("VATOLBO_REGISTRY");
  RegistryReload();
  return 0;
}
