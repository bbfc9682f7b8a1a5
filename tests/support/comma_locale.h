// Runs a test body under a comma-decimal locale: an installed one, or else
// one compiled into a temporary folder with localedef when the host has the
// locale sources. Header-only, so any test folder can use it.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace vatolbo::test {

inline bool SetCommaLocale(const char** chosen) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name)) {
      *chosen = name;
      return true;
    }
  }
  return false;
}

// Calls body(localeName) with the process locale switched; restores "C"
// afterwards. False when no comma-decimal locale could be had.
template <class F>
bool UnderCommaLocale(F body) {
  const char* name = nullptr;
  std::string built;
  if (!SetCommaLocale(&name)) {
    char dir[] = "/tmp/vatolbo-locale-XXXXXX";
    if (!mkdtemp(dir)) return false;
    built = dir;
    const std::string cmd = "localedef -i de_DE -f UTF-8 " + built + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) {
      setenv("LOCPATH", built.c_str(), 1);
      SetCommaLocale(&name);
    }
  }
  if (name) body(name);
  std::setlocale(LC_ALL, "C");
  if (!built.empty()) {
    unsetenv("LOCPATH");
    std::error_code ignored;
    std::filesystem::remove_all(built, ignored);
  }
  return name != nullptr;
}

}  // namespace vatolbo::test
