// Refusals of the all-phase members against the emulator: values without a
// token, null pointers and numbers no instrument takes are refused before
// anything is sent; replies that do not read fail the member.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "outputphase/interfaces.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::TakeErrorDescription;

using All = IVarndelTolboOutputPhases;
namespace fault = vatolbo::emulator::fault;

// Runs the all-phase members against an emulator over an open session. The members are destroyed
// in reverse order, so phases goes first, then the driver, and the emulator last; moving the
// emulator below the driver would take the instrument away while the driver still exists.
class PhaseSettingsFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
    phases = driver.Get<All>(0);
    // Drops what Initialize sent, so a test that expects an empty command list sees just the
    // traffic of its own calls.
    emulator->clear_received();
  }
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ComPtr<All> phases;
};

// One row of the refusal table: a label for the trace, the call to make, the message whose HRESULT
// must come back, and the text that must open the error description.
struct Refusal {
  const char* what;
  std::function<HRESULT(All*)> call;
  MessageId message;
  const char* description;  // the start of the error object's text
};

TEST_F(PhaseSettingsFailures, RefusedCallsSendNothingAndLeaveTheirValues) {
  // The lambdas that need a valid output pointer capture this variable by reference. It therefore
  // has to outlive the table, and its 5 is the mark that no refused call wrote to it.
  double value = 5;
  // Every row breaks one rule with the other arguments valid, except the row with both pointers
  // null, which fixes the order: Min is reported before Max. Enum values without a token are
  // reported under the parameter name 'nVal', whereas numbers that are not finite carry the
  // parameter's own name, such as 'val' or 'Gain'.
  const std::vector<Refusal> refusals = {
      {"sync mode without a token",
       [](All* a) { return a->put_SyncMode(static_cast<VarndelTolboSyncModeEnum>(2)); }, msg::kInvalidValue,
       "VarndelTolbo: Invalid value '2' for method 'put_SyncMode', parameter 'nVal'."},
      {"boolean without a token", [](All* a) { return a->put_Enabled(2); }, msg::kInvalidValue,
       "VarndelTolbo: Invalid value '2' for method 'put_Enabled', parameter 'nVal'."},
      {"current limit behavior without a token",
       [](All* a) { return a->put_CurrentLimitBehavior(static_cast<VarndelTolboCurrentLimitBehaviorEnum>(2)); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value '2' for method 'put_CurrentLimitBehavior', parameter 'nVal'."},
      {"channel without a token",
       [](All* a) { return a->VoltageExtInpExtDCAdjustGain(static_cast<VarndelTolboChannelEnum>(3), 2.5); },
       msg::kInvalidValue,
       "VarndelTolbo: Invalid value '3' for method 'VoltageExtInpExtDCAdjustGain', parameter 'nVal'."},
      {"channel of a query without a token",
       [&](All* a) { return a->QueryVoltageExtInpVProgAdjGain(static_cast<VarndelTolboChannelEnum>(3), &value); },
       msg::kInvalidValue,
       "VarndelTolbo: Invalid value '3' for method 'QueryVoltageExtInpVProgAdjGain', parameter 'nVal'."},
      {"channel state without a token", [](All* a) { return a->VoltageExtInpVProgState(VarndelTolboChannelB, 2); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value '2' for method 'VoltageExtInpVProgState', parameter 'nVal'."},
      {"total item without a token",
       [&](All* a) { return a->FetchTotal(static_cast<VarndelTolboMeasItemTotalEnum>(9), &value); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value '9' for method 'FetchTotal', parameter 'nVal'."},
      {"null Min first", [](All* a) { return a->QueryFrequencyMinMax(nullptr, nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'QueryFrequencyMinMax', parameter 'Min'."},
      {"null Max", [&](All* a) { return a->QueryCurrentLimitMinMax(&value, nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'QueryCurrentLimitMinMax', parameter 'Max'."},
      {"null Value", [](All* a) { return a->FetchTotal(VarndelTolboMeasItemTotalPowerDC, nullptr); },
       msg::kNullPointer, "VarndelTolbo: Null pointer passed for method 'FetchTotal', parameter 'Value'."},
      {"null Gain", [](All* a) { return a->QueryVoltageExtInpExtDCAdjustGain(VarndelTolboChannelA, nullptr); },
       msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'QueryVoltageExtInpExtDCAdjustGain', parameter 'Gain'."},
      {"null Source", [](All* a) { return a->QueryVoltageExtInpExtDCSignalSource(nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'QueryVoltageExtInpExtDCSignalSource', parameter 'Source'."},
      {"null getter value", [](All* a) { return a->get_UVP(nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'get_UVP', parameter 'val'."},
      // No instrument takes a number that is not finite.
      {"frequency not a number", [](All* a) { return a->put_Frequency(std::nan("")); }, msg::kInvalidValue,
       "VarndelTolbo: Invalid value 'nan' for method 'put_Frequency', parameter 'val'."},
      {"infinite gain", [](All* a) { return a->VoltageExtInpVProgAdjGain(VarndelTolboChannelA, HUGE_VAL); },
       msg::kInvalidValue,
       "VarndelTolbo: Invalid value 'inf' for method 'VoltageExtInpVProgAdjGain', parameter 'Gain'."},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    // The row stores a message id and not an HRESULT, so the expected code is looked up the same
    // way for every row.
    EXPECT_EQ(r.call(phases.Get()), LookUpMessageId(r.message).hr);
    // A match at position 0 is a prefix test, so text after the listed part does not fail the row.
    EXPECT_EQ(TakeErrorDescription().rfind(r.description, 0), 0u);
    // The list is not cleared between rows, so a command sent by one row would also fail the rows
    // after it. The first failing trace names the culprit.
    EXPECT_TRUE(emulator.commands().empty());
    EXPECT_EQ(value, 5);
  }
}

TEST_F(PhaseSettingsFailures, AnEnumReplyWithoutATokenIsAnUnexpectedResponse) {
  // Index 0 stores the setting for the all-phase level, not for a single phase. The reply 'ext'
  // arrives intact but matches no token of the enum.
  emulator->set_setting("FREQ:SYNC:MODE", 0, "ext");
  // Starting from 3 makes the final 0 meaningful: the getter cleared the value before or while
  // failing.
  auto mode = static_cast<VarndelTolboSyncModeEnum>(3);
  EXPECT_EQ(phases->get_SyncMode(&mode), LookUpMessageId(msg::kUnexpectedResponse).hr);
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Unexpected response from the instrument.\r\n"
            "Unexpected value 'ext' for enum 'VarndelTolboSyncModeEnum'.");
  EXPECT_EQ(mode, 0);
}

TEST_F(PhaseSettingsFailures, ACountReplyOutsideItsRangeFailsAndLeavesZero) {
  // 40000 is above 32767, the largest SHORT. A plain narrowing cast would turn it into -25536 and
  // report success, so the member has to check the range first.
  emulator->set_setting("SENS:VOLT:AVER:COUN", 0, "40000");
  SHORT count = 3;
  EXPECT_TRUE(FAILED(phases->get_VoltageAverageCount(&count)));
  EXPECT_EQ(count, 0);
  // The same reply fits a LONG, which shows that the limit comes from the width of the getter's
  // type and not from the number.
  emulator->set_setting("SENS:AVER:COUN", 0, "40000");
  LONG wide = 3;
  EXPECT_EQ(phases->get_AverageCount(&wide), S_OK);
  EXPECT_EQ(wide, 40000);
}

// A failed query leaves a getter's value at zero and a method's in/out value
// as the caller gave it.
TEST_F(PhaseSettingsFailures, AReplyThatIsNotANumberFailsTheMember) {
  // The fault replaces the reply to this query with raw text, line end included, so the instrument
  // answers in time but not with a number.
  emulator->add_fault(fault::raw_reply("VOLT:EXT:INP:EXTDC:ADJ:GAIN?", "high\n"));
  double gain = 5;
  EXPECT_TRUE(FAILED(phases->QueryVoltageExtInpExtDCAdjustGain(VarndelTolboChannelB, &gain)));
  EXPECT_EQ(gain, 5);
  // The second half uses a property getter with the same bad reply and the same start value of 5,
  // so the differing results come from the kind of member alone.
  emulator->add_fault(fault::raw_reply("VOLT:EXT:INP:EXTDC:APER?", "high\n"));
  double aperture = 5;
  EXPECT_TRUE(FAILED(phases->get_VoltageExtInpExtDCAperture(&aperture)));
  EXPECT_EQ(aperture, 0);
}

// The range queries read one reply of two numbers; a reply of one number
// is refused, the maximum left as it was.
TEST_F(PhaseSettingsFailures, ARangeReplyOfOneNumberIsAnUnexpectedResponse) {
  // Min is taken from the reply before the second number is found missing, so it holds 45 although
  // the call fails. Callers must look at the HRESULT before using either value.
  emulator->add_fault(fault::raw_reply("FREQ?", "45\n"));
  double min = -1, max = -1;
  // This failure surfaces as plain E_UNEXPECTED, unlike the enum reply above, whose code is looked
  // up from a message id.
  EXPECT_EQ(phases->QueryFrequencyMinMax(&min, &max), E_UNEXPECTED);
  EXPECT_EQ(min, 45);
  EXPECT_EQ(max, -1);
}

}  // namespace
