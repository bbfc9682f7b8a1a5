// Temporary folders and file helpers for the trace tests.
#pragma once

#include <filesystem>
#include <string>

namespace trace_test {

// A fresh folder below the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes a folder the current one for the lifetime of the object.
class CurrentFolderScope {
 public:
  explicit CurrentFolderScope(const std::string& folder);
  ~CurrentFolderScope();
  CurrentFolderScope(const CurrentFolderScope&) = delete;
  CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

 private:
  std::filesystem::path previous_;
};

std::string ReadFile(const std::string& path);

// Replaces the values of the attributes that hold times, counters and the
// thread id with "*".
std::string MaskVolatileAttributes(std::string text);

}  // namespace trace_test
