// A VISA-COM session opened on a RecordingResource, with the driver's
// error reporter.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/com_ptr.h"
#include "session_fixture.h"
#include "visa_com_recording_resource.h"

class RecordingSession : public ::testing::Test {
 protected:
  RecordingSession();
  void SetUp() override;
  void TearDown() override;

  ComPtr<RecordingResource> resource;
  CVarndelTolboErrorReporter reporter;
  CountingPoller poller;
  TableEnumFormatter formatter;
  CVisaComSession session;

 private:
  std::unique_ptr<RecordingResourceInstall> install_;
};

// Checks a message 42 refusal and its detail line.
::testing::AssertionResult IoRefusal(HRESULT hr, std::string_view detail);
// Checks a message 22 refusal naming method and parameter.
::testing::AssertionResult NullRefusal(HRESULT hr, std::string_view method, std::string_view parameter);
