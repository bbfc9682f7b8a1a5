// The block transfers on a session double: a VISA-COM session to the
// emulator that says it is serial and records every setting the transfers
// change, so the serial branch runs and its order shows; failures can be
// put in the transfer itself and in the clean-up after it. The data hold no
// line feed: the socket under the double ends its transfers on it.
#include <cstdarg>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/driver.h"
#include "core/message_ids.h"
#include "platform/errorinfo.h"
#include "platform/visa/visa_constants.h"
#include "sequence/waveform_bank_slots.h"
#include "session/instr_error_poller.h"
#include "session/visa_com_session.h"
#include "tests/sequence/waveform_bank_fixture.h"
#include "tests/support/quiet_poller.h"
#include "tests/support/running_emulator.h"

namespace {

using vatolbo::test::QuietPoller;

using sequence_test::Driver;
using sequence_test::SessionSettings;
using sequence_test::SettingsOf;
using sequence_test::ShortArray;
using sequence_test::Shorts;
using sequence_test::TakeErrorDescription;
using sequence_test::ToString;
using Log = std::vector<std::string>;

class SerialSession : public CVisaComSession {
 public:
  explicit SerialSession(IErrorReporter& reporter) : reporter_(reporter) {}

  Log log;
  std::set<int32_t> timeouts;  // the values SetTimeout logs
  bool failSend = false;       // sending a command times out
  bool failRead = false;       // reading the block times out
  bool failCleanUp = false;    // the end-in switch, the termination switch and the discard fail

  using CVisaComSession::GetAttribute;
  using CVisaComSession::SetAttribute;
  HRESULT GetAttribute(int32_t id, uint32_t* value) override {
    if (id != VISA_ATTR_INTF_TYPE) return CVisaComSession::GetAttribute(id, value);
    *value = static_cast<uint32_t>(VISA_INTF_ASRL);
    return S_OK;
  }
  HRESULT SetAttribute(int32_t id, uint32_t value) override {
    if (id != VISA_ATTR_ASRL_END_IN) return CVisaComSession::SetAttribute(id, value);
    log.push_back("end-in " + std::to_string(value));
    return CleanUp("end-in");
  }
  // The socket keeps ending its transfers on the line feed: a switch off is
  // recorded and answered, not passed on.
  HRESULT SetTerminationCharacterEnabled(bool on) override {
    log.push_back(on ? "termchar on" : "termchar off");
    terminationCharacter_ = on;
    if (!on) return S_OK;
    const HRESULT hr = CVisaComSession::SetTerminationCharacterEnabled(true);
    return FAILED(hr) ? hr : CleanUp("termchar");
  }
  HRESULT GetTerminationCharacterEnabled(bool* on) override {
    *on = terminationCharacter_;
    return S_OK;
  }
  // The transfers' own settings: a timeout to one of `timeouts` that
  // differs from the last one logged. The session's transfers set what is
  // left of the deadline, and set back, on their own.
  HRESULT SetTimeout(int32_t timeout) override {
    if (timeouts.count(timeout) != 0 && timeout != lastTimeout_) {
      log.push_back("timeout " + std::to_string(timeout));
      lastTimeout_ = timeout;
    }
    return CVisaComSession::SetTimeout(timeout);
  }
  HRESULT SetBufferSize(int32_t which, int32_t size) override {
    log.push_back("buffer " + std::to_string(which) + " " + std::to_string(size));
    return CVisaComSession::SetBufferSize(which, size);
  }
  HRESULT FlushRead(int32_t timeout) override {
    log.push_back("discard " + std::to_string(timeout));
    const HRESULT hr = CVisaComSession::FlushRead(timeout);
    return failCleanUp ? CleanUp("discard") : hr;
  }
  HRESULT FlushWrite(bool sendEnd, int32_t timeout) override {
    log.push_back("send");
    if (failSend) return reporter_.ReportIoTimeout("the write");
    return CVisaComSession::FlushWrite(sendEnd, timeout);
  }
  HRESULT PrintfNoFlush(const char* format, ...) override {
    log.push_back("compose");
    va_list args;
    va_start(args, format);
    const HRESULT hr = VPrintfNoFlush(format, &args, kKeepTimeout);
    va_end(args);
    return hr;
  }
  HRESULT ScanfNoFlush(const char* format, ...) override {
    log.push_back("read block");
    if (failRead) return reporter_.ReportIoTimeout("the read");
    va_list args;
    va_start(args, format);
    const HRESULT hr = VScanfNoFlush(format, &args, kKeepTimeout);
    va_end(args);
    return hr;
  }

 private:
  HRESULT CleanUp(const std::string& what) {
    return failCleanUp ? reporter_.ReportIoError("the clean-up step '" + what + "'") : S_OK;
  }
  IErrorReporter& reporter_;
  bool terminationCharacter_ = true;
  int32_t lastTimeout_ = 0;
};

class WaveformBankSerialBranch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
    bank = driver.RootNode().FindChildren("VarndelTolboWaveformBank")->at(4);
    ASSERT_EQ(session.Open(emulator.resource(), &poller, driver.RootNode().GetErrorReporter(),
                           static_cast<CDriver*>(&driver.RootNode())),
              S_OK);
    before = SettingsOf(session);
    session.timeouts = {kUserDataTimeoutMs, kUserDataDiscardTimeoutMs, before.timeout};
    session.log.clear();
  }
  void TearDown() override { session.Close(); }

  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  CNode* bank = nullptr;
  QuietPoller poller;
  SerialSession session{*driver.RootNode().GetErrorReporter()};
  SessionSettings before;
};

TEST_F(WaveformBankSerialBranch, AReadSwitchesTheEndOffAndBackOnBeforeTheRestOfTheReplyIsDropped) {
  SafeArray block = ShortArray({300, -3, 7});
  SAFEARRAY* held = block.Get();
  ASSERT_EQ(ConfigureUserData(*bank, &session, 5, &held), S_OK) << TakeErrorDescription();
  const std::string timeout = "timeout " + std::to_string(before.timeout);
  const std::string readBuffer = "buffer 0 " + std::to_string(before.readBuffer);
  const std::string writeBuffer = "buffer 1 " + std::to_string(before.writeBuffer);
  EXPECT_EQ(session.log, (Log{"timeout 10000", "buffer 1 8200", "compose", "send", timeout, writeBuffer}));
  session.log.clear();

  SafeArray back;
  EXPECT_EQ(QueryUserData(*bank, &session, 5, back.Receive()), S_OK) << TakeErrorDescription();
  EXPECT_EQ(Shorts(back), (std::vector<int16_t>{300, -3, 7}));
  EXPECT_EQ(session.log, (Log{"timeout 10000", "termchar off", "end-in 0", "buffer 0 8199", "compose", "send",
                              "read block", "end-in 2", "termchar on", "discard 100", "timeout 100",
                              "timeout 10000", timeout, readBuffer}));
  EXPECT_EQ(SettingsOf(session), before) << ToString(SettingsOf(session));
  // The newline after the block went with the discard: the next query
  // reads its own reply.
  int32_t done = 0;
  EXPECT_EQ(session.QueryfNoPoll("*OPC?", "%d", &done), S_OK);
  EXPECT_EQ(done, 1);
}

// Failing clean-up steps change neither the result nor the error object:
// a success leaves none, a failure keeps its own.
TEST_F(WaveformBankSerialBranch, CleanUpFailuresNeverReplaceTheTransfersResultOrItsError) {
  session.failCleanUp = true;
  SafeArray block = ShortArray({4, 5});
  SAFEARRAY* held = block.Get();
  ASSERT_EQ(ConfigureUserData(*bank, &session, 5, &held), S_OK);
  SafeArray back;
  EXPECT_EQ(QueryUserData(*bank, &session, 5, back.Receive()), S_OK);
  EXPECT_EQ(Shorts(back), (std::vector<int16_t>{4, 5}));
  EXPECT_EQ(TakeErrorDescription(), "");
  EXPECT_EQ(SettingsOf(session), before) << ToString(SettingsOf(session));

  session.failRead = true;
  SAFEARRAY* kept = back.Get();
  EXPECT_EQ(QueryUserData(*bank, &session, 5, &kept), LookUpMessageId(msg::kIoTimeout).hr);
  const std::string readError = TakeErrorDescription();
  EXPECT_NE(readError.find("the read"), std::string::npos) << readError;
  EXPECT_EQ(readError.find("clean-up"), std::string::npos) << readError;
  EXPECT_EQ(kept, back.Get());
  EXPECT_EQ(SettingsOf(session), before) << ToString(SettingsOf(session));

  session.log.clear();
  session.failSend = true;
  EXPECT_EQ(ConfigureUserData(*bank, &session, 5, &held), LookUpMessageId(msg::kIoTimeout).hr);
  const std::string writeError = TakeErrorDescription();
  EXPECT_NE(writeError.find("the write"), std::string::npos) << writeError;
  EXPECT_EQ(session.log, (Log{"timeout 10000", "buffer 1 8200", "compose", "send",
                              "timeout " + std::to_string(before.timeout),
                              "buffer 1 " + std::to_string(before.writeBuffer)}));
  EXPECT_EQ(SettingsOf(session), before) << ToString(SettingsOf(session));
}

// A refused block touches nothing of the session.
TEST_F(WaveformBankSerialBranch, ARefusedBlockLeavesTheSessionAlone) {
  SafeArray wide(SafeArrayCreateVector(VT_R8, 0, 3));
  SAFEARRAY* held = wide.Get();
  EXPECT_EQ(ConfigureUserData(*bank, &session, 5, &held), E_INVALIDARG);
  EXPECT_TRUE(session.log.empty());
}

}  // namespace
