/*
 * Gives each test a session already open on its own emulator and closes it afterwards. SetUp
 * registers the VISA-COM classes before Open, which needs a resource manager, and attaches the
 * reporter first. Wire and WaitForMessages look at the emulator's side, so tests can compare what
 * really arrived.
 */
#include "session_fixture.h"

#include <chrono>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "platform/visa/resource_manager.h"
#include "tests/support/event_wait.h"

namespace {

constexpr CLSID kTestClsid = MakeGuid("{5E551010-0000-4000-8000-000000000001}");

}  // namespace

EmulatorSession::EmulatorSession() : reporter(kTestClsid, nullptr) {}

void EmulatorSession::SetUp() {
  ASSERT_EQ(RegisterVisaComClasses(), S_OK);
  session.AttachErrorReporter(&reporter);
  ASSERT_EQ(OpenSession(), S_OK) << TakeErrorDescription();
}

void EmulatorSession::TearDown() { session.Close(); }

HRESULT EmulatorSession::OpenSession(const std::string& resource) {
  // An empty name selects the emulator's own resource.
  return session.Open(resource.empty() ? emulator.resource() : resource, &poller, &reporter, &formatter);
}

std::vector<std::string> EmulatorSession::Wire() {
  std::vector<std::string> bytes;
  for (const auto& message : emulator->received()) bytes.push_back(message.bytes);
  return bytes;
}

void EmulatorSession::WaitForMessages(size_t count) {
  emulator->wait_for_received(count, vatolbo::test::kEventLimit);
}
