/*
 * Gives trace tests a folder of their own, a scoped change of the current folder, and file text in
 * which values that differ between runs can be masked before comparing.
 */
#include "tests/core/trace/trace_files.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace trace_test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vatolbo-trace-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = buffer.data();
}

TempFolder::~TempFolder() {
  // Passing an error_code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

CurrentFolderScope::CurrentFolderScope(const std::string& folder) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

CurrentFolderScope::~CurrentFolderScope() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string MaskVolatileAttributes(std::string text) {
  for (const char* name : {" StartTime=\"", " Thread=\"", " Timestamp=\"", " ExecutionTime=\""}) {
    const std::string key = name;
    // Only text behind the match changes, so `at` stays valid: ` Thread="1234"` becomes `
    // Thread="*"`.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      const size_t valueStart = at + key.size();
      const size_t valueEnd = text.find('"', valueStart);
      text.replace(valueStart, valueEnd - valueStart, "*");
    }
  }
  return text;
}

}  // namespace trace_test
