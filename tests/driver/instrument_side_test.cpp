// Initialize, the utility operations and the flags against the emulated
// instrument through a real socket.
#include <gtest/gtest.h>

#include <chrono>

#include "core/message_ids.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using vatolbo::emulator::EmulatorOptions;
using vatolbo::test::kEventLimit;
namespace fault = vatolbo::emulator::fault;

// Serial and firmware are fixed so that tests can recognize them when they come back through the
// identity members.
EmulatorOptions WithModel(const char* model) {
  EmulatorOptions options;
  options.instrument.model = model;
  options.instrument.serial = "SN42";
  options.instrument.firmware = "2.07";
  return options;
}

// The emulator is declared before the driver and so destroyed after it, which lets the driver's
// destructor close a session while the instrument is still there.
class OnInstrument : public ::testing::Test {
 protected:
  // The ID query is on by default here, the opposite of TestDriver::Initialize.
  HRESULT Initialize(const char* options = "", bool idQuery = true, bool reset = false) {
    return d.Initialize(emulator.resource(), options, idQuery, reset);
  }
  std::vector<std::string> Commands() { return emulator.commands(); }

  vatolbo::test::RunningEmulator emulator{WithModel("TOL6000BOA2")};
  TestDriver d;
};

TEST_F(OnInstrument, InitializeIdentifiesTheInstrumentAndCloseDisconnects) {
  ASSERT_EQ(Initialize(), S_OK) << TakeErrorDescription();
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentManufacturer), "Varndel");
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentModel), "TOL6000BOA2");
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentFirmwareRevision), "2.07");
  EXPECT_EQ(d.root().GetInstrumentSerialNumber(), "SN42");
  EXPECT_EQ(d.Text(&IIviDriverOperation::get_IoResourceDescriptor), emulator.resource());
  // Without status queries the identity request is the whole traffic: no *CLS, no *ESR? and no
  // reset.
  EXPECT_EQ(Commands(), std::vector<std::string>{"*IDN?"});
  // Switching Simulate on changes the instrument identity at once.
  ASSERT_EQ(d.operation().put_Simulate(VARIANT_TRUE), S_OK);
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentFirmwareRevision), "Sim1.2.2.0");
  // Close disconnects although Simulate is on now.
  EXPECT_EQ(d.driver().Close(), S_OK);
  // The emulator notices the closed socket in its own time, so the test waits up to a limit
  // instead of checking once.
  EXPECT_TRUE(emulator->wait_for_open_connections(0, kEventLimit));
}

TEST_F(OnInstrument, QueryInstrumentStatusClearsAndPollsAfterEachOperation) {
  // The steps come as pairs of a command and its poll: clear, identify, then reset. *RST and *OPC?
  // go out as one message, so the reply to *OPC? marks the end of the reset.
  ASSERT_EQ(Initialize("QueryInstrStatus=true", true, true), S_OK) << TakeErrorDescription();
  EXPECT_EQ(Commands(), (std::vector<std::string>{"*CLS", "*ESR?", "*IDN?", "*ESR?", "*RST;*OPC?",
                                                  "*ESR?"}));
  emulator->clear_received();
  // The flag is already true, but setting it clears the status again and polls once.
  ASSERT_EQ(d.operation().put_QueryInstrumentStatus(VARIANT_TRUE), S_OK);
  EXPECT_EQ(Commands(), (std::vector<std::string>{"*CLS", "*ESR?"}));
}

TEST_F(OnInstrument, AnUnknownModelFailsTheIdQueryAndLeavesNothing) {
  vatolbo::test::RunningEmulator other{WithModel("XYZ")};
  EXPECT_EQ(d.Initialize(other.resource(), "", true), MessageResult(msg::kIdQueryFailed));
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Instrument ID query failed.\r\nUnrecognized model: XYZ.");
  // The connection was opened to read the identity, so the failed Initialize has to drop it as
  // well as release the items.
  EXPECT_TRUE(other->wait_for_open_connections(0, kEventLimit));
  EXPECT_TRUE(d.root().Children().empty());
  EXPECT_FALSE(d.root().GetInitialized());
  EXPECT_EQ(d.Initialize(other.resource(), "", false), S_OK);  // accepted without IdQuery
}

TEST_F(OnInstrument, AFailedResetAtInitializeIsMessageTwentyEight) {
  // Silencing the reset makes the wait for its reply fail. Initialize reports this as kResetFailed
  // and undoes the connection and the tree.
  emulator->add_fault(fault::no_reply("*RST"));
  EXPECT_EQ(Initialize("", true, true), MessageResult(msg::kResetFailed));
  EXPECT_TRUE(emulator->wait_for_open_connections(0, kEventLimit));
  EXPECT_TRUE(d.root().Children().empty());
}

TEST_F(OnInstrument, ResetInvalidatesSimulatedValuesEvenWhenItsQueryFails) {
  ASSERT_EQ(Initialize(), S_OK);
  // One entry sits on the last phase and one on the root, so both ends of the tree are checked.
  CNode& phase = *d.root().FindChildren("VarndelTolboOutputPhase")->back();
  phase.GetCacheEntry<double>("IIviACPwrOutputPhase.VoltageLevel").SetValue(230.0);
  d.root().GetCacheEntry<int32_t>("IVarndelTolboSystem.Key").SetValue(1);
  emulator->add_fault(fault::no_reply("*RST"));
  // A missing reply does not tell whether the instrument has reset, so the cached values must go
  // although the call fails.
  EXPECT_TRUE(FAILED(d.utility().Reset()));
  EXPECT_FALSE(phase.GetCacheEntry<double>("IIviACPwrOutputPhase.VoltageLevel").IsValid());
  EXPECT_FALSE(d.root().GetCacheEntry<int32_t>("IVarndelTolboSystem.Key").IsValid());
}

TEST_F(OnInstrument, StatusBitsMakeTheOperationFail) {
  // Only the bits 4 and 32 count as errors among the values tried; 36 is both together. The bits 1
  // and 128 are set in the same register but do not fail the operation.
  const struct {
    uint8_t bits;
    bool fails;
  } cases[] = {{0, false}, {1, false}, {128, false}, {4, true}, {32, true}, {36, true}};
  ASSERT_EQ(Initialize("QueryInstrStatus=1"), S_OK);
  for (const auto& c : cases) {
    // Set after Initialize and before each Reset, so it is the poll following Reset that reads the
    // bits.
    emulator->set_event_status(c.bits);
    const HRESULT hr = d.utility().Reset();
    EXPECT_EQ(hr, c.fails ? MessageResult(msg::kInstrumentError) : S_OK) << int(c.bits);
  }
}

// The status reply is read as atoi reads it; a number past the 64-bit
// range on either side fails the call, never passes on the bits of a
// saturated, wrapped or cut value.
TEST_F(OnInstrument, StatusRepliesReadAsTheirLeadingInteger) {
  // " +36" skips the blank and sign and gives 32 + 4, "4,x" stops at the comma, and "junk" reads
  // as 0 and passes. 10995116277760004 fits in 64 bits and its low byte is 4. The last two would
  // pass if mishandled: one below the 64-bit minimum saturates to a value whose low bits are 0,
  // and minus 2 to the power 64 wraps to 0.
  const struct {
    const char* reply;
    bool fails;
  } cases[] = {{"0\n", false},   {" +36\n", true}, {"4,x\n", true},
               {"junk\n", false}, {"10995116277760004\n", true}, {"99999999999999999999999\n", true},
               {"-9223372036854775809\n", true}, {"-18446744073709551616\n", true}};
  ASSERT_EQ(Initialize("QueryInstrStatus=1"), S_OK);
  for (const auto& c : cases) {
    emulator->add_fault(fault::raw_reply("*ESR?", c.reply));
    EXPECT_EQ(d.utility().Reset(), c.fails ? MessageResult(msg::kInstrumentError) : S_OK) << c.reply;
  }
}

TEST_F(OnInstrument, SelfTestAnswersByTheResult) {
  // The lambda is called on the spot, so the options are changed before the emulator starts with
  // them.
  vatolbo::test::RunningEmulator failing{[] {
    EmulatorOptions options = WithModel("TOL1000BO");
    options.instrument.self_test_result = "1";
    return options;
  }()};
  // Each instrument gets its own driver; the fixture's d stays uninitialized in this test.
  for (auto* instrument : {&emulator, &failing}) {
    TestDriver driver;
    ASSERT_EQ(driver.Initialize(instrument->resource(), ""), S_OK);
    LONG result = -5;
    BSTR message = nullptr;
    // A failed self-test is still a successful call: the outcome is in the result and the message,
    // not in the HRESULT.
    EXPECT_EQ(driver.utility().SelfTest(&result, &message), S_OK);
    EXPECT_EQ(result, instrument == &emulator ? 0 : 1);
    EXPECT_EQ(BstrToUtf8(message), instrument == &emulator ? "Selftest passed" : "Selftest failed");
    SysFreeString(message);
  }
}

TEST_F(OnInstrument, ErrorQueryCleansTheQuotesAndSkipsThePoll) {
  // Quotes around the message are stripped and doubled quotes inside it stay doubled. In the third
  // reply both quotes at the end go. A reply without a comma gives the code and an empty message,
  // not a null one.
  const struct {
    const char* reply;
    LONG code;
    const char* message;
  } cases[] = {
      {"-113,\"Undefined header\"\n", -113, "Undefined header"},
      {"0,\"No error\"\n", 0, "No error"},
      {"-100,\"Text with \"\"quotes\"\" inside\"\"\n", -100, "Text with \"\"quotes\"\" inside"},
      {"-200\n", -200, ""},
  };
  ASSERT_EQ(Initialize("QueryInstrStatus=true"), S_OK);
  for (const auto& c : cases) {
    emulator->add_fault(fault::raw_reply(":SYST:ERR?", c.reply));
    // Cleared for each case, so the command list below shows the error query alone, with no *ESR?
    // after it even though status queries are on.
    emulator->clear_received();
    LONG code = 99;
    BSTR message = nullptr;
    EXPECT_EQ(d.utility().ErrorQuery(&code, &message), S_OK) << c.reply << TakeErrorDescription();
    EXPECT_EQ(code, c.code) << c.reply;
    ASSERT_NE(message, nullptr) << c.reply;
    EXPECT_EQ(BstrToUtf8(message), c.message) << c.reply;
    SysFreeString(message);
    EXPECT_EQ(Commands(), std::vector<std::string>{":SYST:ERR?"});
  }
  // Skipping the poll must not switch the caller's flag off.
  EXPECT_TRUE(d.Flag(&IIviDriverOperation::get_QueryInstrumentStatus));
}

TEST_F(OnInstrument, ErrorQueryWithoutAnAnswerIsMessageTwentyThree) {
  ASSERT_EQ(Initialize("QueryInstrStatus=true"), S_OK);
  // The reply has no leading number, so there is no code to return.
  emulator->add_fault(fault::raw_reply(":SYST:ERR?", "garbage\n"));
  LONG code = 0;
  BSTR message = nullptr;
  EXPECT_EQ(d.utility().ErrorQuery(&code, &message), MessageResult(msg::kUnexpectedResponse));
  // On failure no string is handed out, so there is nothing to free, and the status flag survives
  // this path too.
  EXPECT_EQ(message, nullptr);
  EXPECT_TRUE(d.Flag(&IIviDriverOperation::get_QueryInstrumentStatus));
}

}  // namespace
