/*
 * Works on paths as plain text split at "/"; only the current folder and existence lookups ask the
 * system, and no state is kept between calls.
 */
#include "platform/os/path.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace os {

std::string_view FindExtension(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t componentStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  // A dot in a folder name does not count: in "a.d/file" the dot is at 1, before the component's
  // start at 4.
  if (dot == std::string_view::npos || dot < componentStart) return {};
  return path.substr(dot);
}

std::string AddExtension(std::string_view path, std::string_view extension) {
  std::string result(path);
  // "name." already has the extension "." and stays unchanged.
  if (FindExtension(path).empty()) result += extension;
  return result;
}

bool IsRelativePath(std::string_view path) { return path.empty() || path.front() != '/'; }

bool IsFileSpec(std::string_view path) { return path.find('/') == std::string_view::npos; }

std::string CombinePath(std::string_view folder, std::string_view path) {
  std::filesystem::path joined(folder);
  joined /= std::filesystem::path(path);
  std::string text = joined.lexically_normal().generic_string();
  // A trailing separator is kept only for the root folder itself.
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    // ERANGE means the buffer was too small; it doubles from 256 up to 65536 bytes, then gives up.
    if (errno != ERANGE || buffer.size() >= 65536) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool PathExists(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a dangling one counts as missing.
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace os
