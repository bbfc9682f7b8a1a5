/*
 * Opens a session on a recording resource around each test and checks refusals by result and error
 * text. SetUp installs the resource before it opens the session, and TearDown undoes the two in
 * reverse. Both refusal checks take the pending error description, so each must follow the failing
 * call directly.
 */
#include "visa_com_recording_fixture.h"

namespace {

constexpr CLSID kTestClsid = MakeGuid("{5E551010-0000-4000-8000-000000000012}");

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

RecordingSession::RecordingSession()
    : resource(ComPtr<RecordingResource>::Adopt(new RecordingResource)), reporter(kTestClsid, nullptr) {}

void RecordingSession::SetUp() {
  // Tests that change which interfaces the resource offers reopen it.
  install_ = std::make_unique<RecordingResourceInstall>(resource.Get());
  session.AttachErrorReporter(&reporter);
  ASSERT_EQ(session.Open("VXI0::1::INSTR", &poller, &reporter, &formatter), S_OK) << TakeErrorDescription();
  // Drops the calls logged while opening, so a test sees only its own.
  resource->Take();
}

void RecordingSession::TearDown() {
  session.Close();
  install_.reset();
}

::testing::AssertionResult IoRefusal(HRESULT hr, std::string_view detail) {
  // Taken before the result is judged, so that a wrong result is reported with its text.
  const std::string description = TakeErrorDescription();
  if (hr != kIoError) return ::testing::AssertionFailure() << "result " << std::hex << hr << ": " << description;
  // The detail must be the whole last line, hence the line break in front of it.
  if (!EndsWith(description, "\r\n" + std::string(detail)))
    return ::testing::AssertionFailure() << "description \"" << description << "\"";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult NullRefusal(HRESULT hr, std::string_view method, std::string_view parameter) {
  const std::string description = TakeErrorDescription();
  if (hr != kNullPointer) return ::testing::AssertionFailure() << "result " << std::hex << hr << ": " << description;
  const std::string expected =
      "Null pointer passed for method '" + std::string(method) + "', parameter '" + std::string(parameter) + "'.";
  // Unlike the detail in IoRefusal, this sentence may stand anywhere in the description.
  if (description.find(expected) == std::string::npos)
    return ::testing::AssertionFailure() << "description \"" << description << "\"";
  return ::testing::AssertionSuccess();
}
