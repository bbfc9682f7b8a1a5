// Shared fixture of the VISA-COM stand-in tests: the SCPI emulator on a
// loopback port and helpers that open sessions to it and move text.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/visa/visa_com.h"
#include "tools/emulator/emulator.h"

namespace visa_test {

using Millis = std::chrono::milliseconds;

// The description of the thread's error object ("" when there is none).
std::string LastErrorDescription();

struct ReadResult {
  HRESULT hr;
  std::string bytes;
};
ReadResult ReadBytes(IMessage* message, LONG count);
HRESULT WriteText(IMessage* message, std::string_view text, LONG* written = nullptr);
// One byte array of the bytes.
SAFEARRAY* ByteArray(std::string_view bytes);

class VisaFixture : public ::testing::Test {
 protected:
  VisaFixture();

  std::string Resource() const { return emulator.resource_name(); }
  // Opens the emulator's resource with the session set up as the driver
  // does for sockets: line-feed termination enabled, send END on.
  ComPtr<IVisaSession> OpenSession(LONG accessMode = 0, LONG openTimeout = 2000);
  HRESULT OpenResource(std::string_view resource, ComPtr<IVisaSession>& session, LONG accessMode = 0,
                       LONG openTimeout = 2000);
  static ComPtr<IMessage> MessageOf(const ComPtr<IVisaSession>& session) { return session.As<IMessage>(); }

  vatolbo::emulator::Emulator emulator;
};

}  // namespace visa_test
