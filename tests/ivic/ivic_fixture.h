// What the C API tests share: sessions opened through the exported
// functions, the recorded error of a session, and class registrations that
// stand in for the driver or the global interface table for one test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "include/vatolbo.h"
#include "platform/com_runtime.h"
#include "platform/unknown.h"
#include "tests/support/running_emulator.h"

// The recorded error of a session (or the thread's, for VI_NULL), taken.
struct RecordedError {
  ViStatus status = 0;
  std::string text;
};
RecordedError TakeError(ViSession vi);
std::string Hex(ViStatus status);

// A session opened by InitWithOptions; fails the test otherwise.
ViSession OpenSession(const std::string& resource, const std::string& options, bool idQuery = false,
                      bool reset = false);
inline ViSession OpenSimulated(const std::string& options = "Simulate=true") {
  return OpenSession("GPIB0::1::INSTR", options);
}

// A class object registered for clsid until destruction (the latest
// registration of a class wins).
class ClassOverride {
 public:
  ClassOverride(REFCLSID clsid, IUnknown* classObject);
  ClassOverride(REFCLSID clsid, GetClassObjectFunc getter);
  ~ClassOverride();
  ClassOverride(const ClassOverride&) = delete;
  ClassOverride& operator=(const ClassOverride&) = delete;

 private:
  DWORD cookie_ = 0;
};

// Every test starts with the driver class registered as the library
// registers it, no error recorded on VI_NULL, and checks at the end that
// no driver object outlived it.
class IvicTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  long baselineObjects_ = 0;
};

// A C session on a running emulator, opened before each test (its
// received messages cleared) and closed after it.
class SessionOnEmulator : public IvicTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  vatolbo::test::RunningEmulator emulator_;
  ViSession vi_ = VI_NULL;
};
