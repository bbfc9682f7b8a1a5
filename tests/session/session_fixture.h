// A VISA-COM session opened on the in-process emulator, with the driver's
// error reporter, a counting status poller and a small enum formatter.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/error_reporter.h"
#include "session/instr_error_poller.h"
#include "session/visa_com_session.h"
#include "tests/support/running_emulator.h"
#include "tests/support/table_enum_formatter.h"
#include "tests/support/error_text.h"

// Message HRESULTs the session's reports return.
inline constexpr HRESULT kInstrumentError = VATOLBO_HR(0x80047001u);    // message 3
inline constexpr HRESULT kInvalidValue = VATOLBO_HR(0x80047010u);       // message 8
inline constexpr HRESULT kOutOfMemory = VATOLBO_HR(0x80047056u);        // message 20
inline constexpr HRESULT kNullPointer = VATOLBO_HR(0x80047058u);        // message 22
inline constexpr HRESULT kIoError = VATOLBO_HR(0x80044214u);            // message 42
inline constexpr HRESULT kIoTimeout = VATOLBO_HR(0x80044215u);          // message 43

class CountingPoller : public IInstrErrorPoller {
 public:
  HRESULT PollInstrumentErrors() override {
    ++polls;
    return result;
  }
  int polls = 0;
  HRESULT result = S_OK;
};

using vatolbo::test::TakeErrorDescription;

class EmulatorSession : public ::testing::Test {
 protected:
  EmulatorSession();
  void SetUp() override;
  void TearDown() override;

  // Opens `session` on `resource` (the emulator's by default).
  HRESULT OpenSession(const std::string& resource = "");
  // The messages the emulator received, exactly, terminators included.
  std::vector<std::string> Wire();
  // Waits until the emulator has received `count` messages.
  void WaitForMessages(size_t count);

  vatolbo::test::RunningEmulator emulator;
  CVarndelTolboErrorReporter reporter;
  CountingPoller poller;
  TableEnumFormatter formatter;
  CVisaComSession session;
};
