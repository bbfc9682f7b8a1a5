// The user-data blocks of a waveform bank against the emulator through a
// real socket: the exact bytes on the wire, data bytes equal to the line
// feed, the session settings around a transfer on every path, and what a
// refused or failed transfer leaves.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "platform/errorinfo.h"
#include "platform/safearray.h"
#include "session/visa_com_session.h"
#include "tests/sequence/waveform_bank_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using sequence_test::Bank;
using sequence_test::Driver;
using sequence_test::SessionSettings;
using sequence_test::SettingsOf;
using sequence_test::ShortArray;
using sequence_test::Shorts;
using sequence_test::TakeErrorDescription;
using sequence_test::ToString;
using vatolbo::test::RunningEmulator;
using namespace std::string_literals;
namespace fault = vatolbo::emulator::fault;

// True when the thread has no error object.
bool NoErrorObject() {
  ComPtr<IErrorInfo> info;
  return GetErrorInfo(0, info.ReleaseAndGetAddressOf()) == S_FALSE && !info;
}

class WaveformBankBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
    bank = Bank(driver, "Bank4");
    ASSERT_TRUE(bank);
    before = SettingsOf(driver.Session());
    emulator->clear_received();
  }
  // The settings are those before the transfer.
  void ExpectSettingsRestored() {
    EXPECT_EQ(SettingsOf(driver.Session()), before) << ToString(SettingsOf(driver.Session()));
  }
  HRESULT Write(const std::vector<int16_t>& values) {
    SafeArray block = ShortArray(values);
    SAFEARRAY* held = block.Get();
    return bank->ConfigureUserData(&held);
  }

  RunningEmulator emulator;
  Driver driver;
  ComPtr<IVarndelTolboWaveformBank> bank;
  SessionSettings before;
};

TEST_F(WaveformBankBlocks, AWriteSendsTheHeaderTheBytesMostSignificantFirstAndOneNewline) {
  ASSERT_TRUE(before.terminationCharacter);
  EXPECT_EQ(Write({1, 2, -1}), S_OK);
  EXPECT_TRUE(NoErrorObject());
  ASSERT_TRUE(emulator->wait_for_received(1, vatolbo::test::kEventLimit));
  ASSERT_EQ(emulator->received().size(), 1u);
  EXPECT_EQ(emulator->received()[0].bytes, ":WAVE:DATA:ARB 5,#16\x00\x01\x00\x02\xFF\xFF\n"s);
  ExpectSettingsRestored();

  emulator->clear_received();
  EXPECT_EQ(Write({}), S_OK);
  ASSERT_TRUE(emulator->wait_for_received(1, vatolbo::test::kEventLimit));
  EXPECT_EQ(emulator->received()[0].bytes, ":WAVE:DATA:ARB 5,#10\n");
  SafeArray back = ShortArray({9});
  EXPECT_EQ(bank->QueryUserData(back.Receive()), S_OK);
  EXPECT_TRUE(back);
  EXPECT_TRUE(Shorts(back).empty());
  ExpectSettingsRestored();
}

// 65536 points, many of them holding the line feed in either byte, go out
// and come back unchanged; the next query then reads its own reply.
TEST_F(WaveformBankBlocks, A65536PointWaveformWithLineFeedBytesRoundTrips) {
  std::vector<int16_t> values(65536);
  for (size_t i = 0; i < values.size(); ++i) {
    const int kind = static_cast<int>(i % 4);
    values[i] = kind == 0   ? 0x0A0A
                : kind == 1 ? 0x000A
                : kind == 2 ? static_cast<int16_t>(0x0A00)
                            : static_cast<int16_t>(i * 7919);
  }
  values.back() = 0x0A0A;  // the last data byte is the newline too
  ASSERT_EQ(Write(values), S_OK) << TakeErrorDescription();
  ExpectSettingsRestored();

  SafeArray back = ShortArray({1, 2, 3});  // replaced, and freed
  ASSERT_EQ(bank->QueryUserData(back.Receive()), S_OK) << TakeErrorDescription();
  EXPECT_TRUE(NoErrorObject());
  EXPECT_EQ(Shorts(back), values);
  ExpectSettingsRestored();

  VarndelTolboWaveformTypeEnum type = VarndelTolboWaveformTypeSinusoid;
  EXPECT_EQ(bank->get_DataType(&type), S_OK) << TakeErrorDescription();
  EXPECT_EQ(type, VarndelTolboWaveformTypeArbitary);
  double crest = 0;
  EXPECT_EQ(Bank(driver, "Bank0")->QueryPeakClip(&crest), S_OK);
  EXPECT_EQ(crest, 1.41);
  EXPECT_TRUE(emulator->errors().empty());
}

// The transfer's own timeout is in force: a reply later than the session's
// timeout still arrives.
TEST_F(WaveformBankBlocks, AReadWaitsLongerThanTheSessionsTimeout) {
  ASSERT_EQ(Write({5, -5}), S_OK);
  ASSERT_LT(before.timeout, 3000);
  emulator->add_fault(fault::delay(":WAVE:DATA:ARB?", std::chrono::milliseconds(before.timeout + 500)));
  SafeArray back;
  EXPECT_EQ(bank->QueryUserData(back.Receive()), S_OK) << TakeErrorDescription();
  EXPECT_EQ(Shorts(back), (std::vector<int16_t>{5, -5}));
  ExpectSettingsRestored();
}

TEST_F(WaveformBankBlocks, AReadThatTimesOutFailsKeepsTheArrayAndRestoresTheSession) {
  emulator->add_fault(fault::no_reply(":WAVE:DATA:ARB?"));
  SafeArray held = ShortArray({7, 8});
  SAFEARRAY* before_call = held.Get();
  SAFEARRAY* block = held.Get();
  EXPECT_EQ(bank->QueryUserData(&block), LookUpMessageId(msg::kIoTimeout).hr);
  EXPECT_NE(TakeErrorDescription().find("I/O timeout error"), std::string::npos);
  EXPECT_EQ(block, before_call);
  EXPECT_EQ(Shorts(block), (std::vector<int16_t>{7, 8}));
  ExpectSettingsRestored();

  // The session serves the next query.
  VarndelTolboWaveformTypeEnum type = VarndelTolboWaveformTypeArbitary;
  EXPECT_EQ(bank->get_DataType(&type), S_OK) << TakeErrorDescription();
  EXPECT_EQ(type, VarndelTolboWaveformTypeSinusoid);
}

// A block that ends before its stated length is no success with part of
// the data.
TEST_F(WaveformBankBlocks, AShortBlockFailsAndTheArrayStays) {
  emulator->add_fault(fault::raw_reply(":WAVE:DATA:ARB?", "#14\x00\x01\n"s));
  emulator->add_fault(fault::close_after(":WAVE:DATA:ARB?", 6));
  SafeArray held = ShortArray({7, 8});
  SAFEARRAY* block = held.Get();
  EXPECT_TRUE(FAILED(bank->QueryUserData(&block)));
  EXPECT_FALSE(TakeErrorDescription().empty());
  EXPECT_EQ(block, held.Get());
  EXPECT_EQ(Shorts(block), (std::vector<int16_t>{7, 8}));
}

// An odd last byte makes no element.
TEST_F(WaveformBankBlocks, AnOddLastByteIsDropped) {
  emulator->add_fault(fault::raw_reply(":WAVE:DATA:ARB?", "#13\x00\x01\xFF\n"s));
  SafeArray back;
  EXPECT_EQ(bank->QueryUserData(back.Receive()), S_OK) << TakeErrorDescription();
  EXPECT_EQ(Shorts(back), std::vector<int16_t>{1});
  ExpectSettingsRestored();
}

// The header must be "#", a digit from 1 to 9 and that many decimal digits,
// stating no more than the block limit. Any other fails at once with
// E_UNEXPECTED (no wait for data, no timeout), Block keeps its array, and
// the next query reads its own reply.
TEST_F(WaveformBankBlocks, AHeaderWithoutADecimalLengthIsRefusedAtOnce) {
  const std::string replies[] = {
      "#4ab12\x00\x01\n"s,
      "#0\x00\x01\x00\x02\n"s,  // read on as data of no stated length, it would time out
      "#2 4\x00\x01\x00\x02\n"s,
      "#2+4\x00\x01\x00\x02\n"s,
      "#A\n"s,
      " #14\x00\x01\x00\x02\n"s,
      "#9268435457" + std::string(64, 'x') + "\n",
  };
  for (const std::string& reply : replies) {
    SCOPED_TRACE(reply.substr(0, 11));
    emulator->add_fault(fault::raw_reply(":WAVE:DATA:ARB?", reply));
    SafeArray held = ShortArray({7, 8});
    SAFEARRAY* block = held.Get();
    EXPECT_EQ(bank->QueryUserData(&block), E_UNEXPECTED);
    // A header past the limit is refused naming the limit, any other naming
    // the read format.
    EXPECT_NE(TakeErrorDescription().find(reply[2] == '2' ? "states more than the limit" : "'%$Shb'"),
              std::string::npos);
    EXPECT_EQ(block, held.Get());
    EXPECT_EQ(Shorts(block), (std::vector<int16_t>{7, 8}));
    ExpectSettingsRestored();

    VarndelTolboWaveformTypeEnum type = VarndelTolboWaveformTypeArbitary;
    EXPECT_EQ(bank->get_DataType(&type), S_OK) << TakeErrorDescription();
    EXPECT_EQ(type, VarndelTolboWaveformTypeSinusoid);
  }
}

// A header past the limit followed by data and no end is refused as soon
// as its digits are in, not after the transfer's 10 s timeout (the bound
// leaves room for a loaded machine); the session is as it was and serves
// the next query.
TEST_F(WaveformBankBlocks, AHeaderPastTheLimitBeforeEndlessDataIsRefusedAtOnce) {
  emulator->add_fault(fault::raw_reply(":WAVE:DATA:ARB?", "#9999999999" + std::string(16, '\x01')));
  SafeArray held = ShortArray({7, 8});
  SAFEARRAY* block = held.Get();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(bank->QueryUserData(&block), E_UNEXPECTED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(TakeErrorDescription().rfind("VarndelTolbo: Unexpected response from the instrument.", 0), 0u);
  EXPECT_EQ(block, held.Get());
  ExpectSettingsRestored();

  VarndelTolboWaveformTypeEnum type = VarndelTolboWaveformTypeArbitary;
  EXPECT_EQ(bank->get_DataType(&type), S_OK) << TakeErrorDescription();
  EXPECT_EQ(type, VarndelTolboWaveformTypeSinusoid);
}

// The termination character switched off before the call: the read still
// ends with the reply, and the character is on afterwards.
TEST_F(WaveformBankBlocks, AReadWithTheTerminationCharacterOffWorksAndLeavesItOn) {
  ASSERT_EQ(Write({1, 0x0A0A, -1}), S_OK);
  ASSERT_EQ(driver.Session().SetTerminationCharacterEnabled(false), S_OK);
  SafeArray back;
  EXPECT_EQ(bank->QueryUserData(back.Receive()), S_OK) << TakeErrorDescription();
  EXPECT_EQ(Shorts(back), (std::vector<int16_t>{1, 0x0A0A, -1}));
  ExpectSettingsRestored();
  EXPECT_TRUE(SettingsOf(driver.Session()).terminationCharacter);
}

TEST_F(WaveformBankBlocks, AnUnusableBlockIsRefusedBeforeAnythingChanges) {
  SafeArray wide(SafeArrayCreateVector(VT_I4, 0, 2));
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  SafeArray square(SafeArrayCreate(VT_I2, 2, bounds));
  // Five hundred million points over one: the block is refused by its
  // length alone, before a point is read.
  int16_t one = 0;
  const BorrowedVector overLong(VT_I2, &one, 500'000'000);
  const std::string prefix =
      "VarndelTolbo: Invalid array for method 'ConfigureUserData', parameter 'Block': ";
  const std::string needed = prefix + "a one-dimensional array of 16-bit integers is needed.";
  const struct {
    const char* what;
    SAFEARRAY* array;
    std::string description;
  } cases[] = {
      {"no array", nullptr, needed},
      {"32-bit elements", wide.Get(), needed},
      {"two dimensions", square.Get(), needed},
      {"more bytes than a definite block announces", overLong.Get(),
       prefix + "its 1000000000 bytes are more than the 999999999 a definite block can announce."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SAFEARRAY* block = c.array;
    EXPECT_EQ(bank->ConfigureUserData(&block), E_INVALIDARG);
    EXPECT_EQ(TakeErrorDescription(), c.description);
    EXPECT_EQ(block, c.array);
    ExpectSettingsRestored();
  }
  // Nothing went out, not even in part: the next query reads its own reply.
  VarndelTolboWaveformTypeEnum type = VarndelTolboWaveformTypeArbitary;
  EXPECT_EQ(bank->get_DataType(&type), S_OK);
  EXPECT_EQ(emulator.commands(), std::vector<std::string>{"WAVE:DATA:TYPE? 5"});
}

TEST_F(WaveformBankBlocks, ANullBlockPointerIsNamed) {
  EXPECT_EQ(bank->ConfigureUserData(nullptr), LookUpMessageId(msg::kNullPointer).hr);
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Null pointer passed for method 'ConfigureUserData', parameter 'Block'.");
  EXPECT_EQ(bank->QueryUserData(nullptr), LookUpMessageId(msg::kNullPointer).hr);
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Null pointer passed for method 'QueryUserData', parameter 'Block'.");
  EXPECT_TRUE(emulator.commands().empty());
  ExpectSettingsRestored();
}

}  // namespace
