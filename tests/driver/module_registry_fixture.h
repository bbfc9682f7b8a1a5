// A registry file of its own for each test, seeded with what a machine
// already holds, so a test can compare the file before and after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/registry.h"

class ModuleRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The registry file's bytes as they are now.
  std::string SavedRegistry() const;
  // The default (or named) value of a key; "<missing>" when absent.
  static std::string Text(HKEY root, const std::string& key, const char* value = "");
  static bool KeyExists(HKEY root, const std::string& key);

  std::filesystem::path directory_;
  std::filesystem::path file_;
  std::string baseline_;  // the seeded file
};
