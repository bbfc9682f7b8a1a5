// Refusals and failures of the class-compliant output phase and DC
// generation: bad input sends nothing and reports its message, a fetch is a
// full member (lock, call context, checks, trace) that refuses the types the
// instrument does not measure, failed replies leave the caller's values, and
// an item kept after Close refuses all but its interface getters.
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "core/message_ids.h"
#include "platform/bstr.h"
#include "platform/errorinfo.h"
#include "tests/outputphase/phase_checks.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::Refusal;
using phase_test::TakeErrorDescription;
namespace fault = vatolbo::emulator::fault;

using Out = IIviACPwrOutputPhase;
using Dc = IIviACPwrDCGeneration;

// Checks the failure paths of the output phase and DC generation interfaces: refused arguments,
// unreadable replies, a failing status poll and calls after Close. Type() turns any integer into a
// measurement type, so that tests can pass values the enum does not name. The tests make their
// calls through the fixture's driver, then compare the result, the caller's variables and the
// commands the emulator recorded. Two fixtures are used, because the status poll has to be
// switched on when the driver is opened.
IviACPwrMeasurementTypeEnum Type(int32_t value) { return static_cast<IviACPwrMeasurementTypeEnum>(value); }

// The interface the thread's error object names.
IID ErrorInterface() {
  // GetErrorInfo hands over the thread's error object and clears it, so a second call, or
  // TakeErrorDescription afterwards, would find nothing. With no error object the result is the
  // all-zero IID, which matches no interface.
  ComPtr<IErrorInfo> info;
  IID iid{};
  if (GetErrorInfo(0, info.ReleaseAndGetAddressOf()) == S_OK && info) info->GetGUID(&iid);
  return iid;
}

class ClassOutputPhaseFailures : public phase_test::EmulatorTest {};

TEST_F(ClassOutputPhaseFailures, RefusedCallsSendNothingAndReportTheirMessage) {
  // Start values that the checks at the end of the test compare against, to show that no refused
  // call wrote through a valid pointer.
  double a = 7, b = 8;
  SAFEARRAY* array = nullptr;
  // Not const, unlike a fixed table, because the loop below adds a row for each refused
  // measurement type.
  std::vector<Refusal> refusals = {
      {"output switch without a token", [](Driver& d) { return d.Get<Out>(2)->put_Enabled(2); }, msg::kInvalidValue,
       "VarndelTolbo: Invalid value '2' for method 'put_Enabled', parameter 'nVal'."},
      {"level not a number", [](Driver& d) { return d.Get<Out>(1)->put_VoltageLevel(std::nan("")); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value 'nan' for method 'put_VoltageLevel', parameter 'val'."},
      {"infinite limit", [](Driver& d) { return d.Get<Out>(3)->put_CurrentLimit(HUGE_VAL); }, msg::kInvalidValue,
       "VarndelTolbo: Invalid value 'inf' for method 'put_CurrentLimit', parameter 'val'."},
      {"infinite range", [](Driver& d) { return d.Get<Out>(3)->put_VoltageRange(-HUGE_VAL); }, msg::kInvalidValue,
       "VarndelTolbo: Invalid value '-inf' for method 'put_VoltageRange', parameter 'val'."},
      // Null outputs, named in signature order, before anything else.
      {"null measurement", [](Driver& d) { return d.Get<Out>(1)->FetchMeasurement(Type(0), nullptr); },
       msg::kNullPointer, "VarndelTolbo: Null pointer passed for method 'FetchMeasurement', parameter 'Measurement'."},
      {"null measurement of a refused type", [](Driver& d) { return d.Get<Out>(2)->FetchMeasurement(Type(11), nullptr); },
       msg::kNullPointer, "VarndelTolbo: Null pointer passed for method 'FetchMeasurement', parameter 'Measurement'."},
      {"null array",
       [](Driver& d) {
         // The type itself is plain 0, so the null output is the only reason for the refusal.
         return d.Get<Out>(3)->FetchMeasurementArray(static_cast<IviACPwrMeasurementTypeArrayEnum>(0), nullptr);
       },
       msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'FetchMeasurementArray', parameter 'Measurement'."},
      {"both range outputs null",
       [](Driver& d) { return d.Get<Out>(1)->QueryVoltageRangeCapabilities(0, nullptr, nullptr, nullptr); },
       msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'QueryVoltageRangeCapabilities', parameter 'MinVoltage'."},
      {"range maximum null", [&](Driver& d) { return d.Get<Out>(2)->QueryVoltageRangeCapabilities(0, nullptr, &a, nullptr); },
       msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'QueryVoltageRangeCapabilities', parameter 'MaxVoltage'."},
      {"null range count", [](Driver& d) { return d.Get<Out>(3)->get_NumVoltageRanges(nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'get_NumVoltageRanges', parameter 'val'."},
      {"null impedance", [](Driver& d) { return d.Get<Out>(1)->get_Impedance(nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'get_Impedance', parameter 'val'."},
      {"DC limits both null", [](Driver& d) { return d.Get<Dc>(2)->QueryCapabilities(0, nullptr, nullptr); },
       msg::kNullPointer, "VarndelTolbo: Null pointer passed for method 'QueryCapabilities', parameter 'Minimum'."},
      {"DC maximum null", [&](Driver& d) { return d.Get<Dc>(3)->QueryCapabilities(0, &b, nullptr); },
       msg::kNullPointer, "VarndelTolbo: Null pointer passed for method 'QueryCapabilities', parameter 'Maximum'."},
      {"null DC mode", [](Driver& d) { return d.Get<Dc>(1)->get_Mode(nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'get_Mode', parameter 'val'."},
  };
  // Types the instrument has no item for are refused, not read as "ALL".
  for (const int32_t type : {11, 13, 14, 16, 17, 19, -1, INT_MAX, INT_MIN}) {
    // Odd types go to phase 1 and even ones to phase 3: 11 and -1 use phase 1, 14 and INT_MIN
    // phase 3. The lambda copies the type, since the loop variable is gone by the time the row
    // runs, but refers to the shared output. The label and the message carry the number, so a
    // failing row can be told from its neighbours.
    refusals.push_back({"type " + std::to_string(type),
                        [&a, type](Driver& d) { return d.Get<Out>(type & 1 ? 1 : 3)->FetchMeasurement(Type(type), &a); },
                        msg::kInvalidValue,
                        "VarndelTolbo: Invalid value '" + std::to_string(type) +
                            "' for method 'FetchMeasurement', parameter 'MeasurementType'."});
  }
  // Runs the fixed rows and the added ones together, so this has to come after the loop.
  phase_test::ExpectRefusals(driver, emulator, refusals);
  // Every refused type was given this variable with a valid address, and it still holds its start
  // value.
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  EXPECT_EQ(array, nullptr);
}

// The fetch runs as the class-compliant member: its failures name its
// interface, and it clears an error object left by an earlier call.
TEST_F(ClassOutputPhaseFailures, FetchErrorsNameTheClassInterfaceAndSuccessClearsTheErrorObject) {
  double value = 1;
  // Fails on the type, before any fetch, and leaves an error object for the next line to read.
  EXPECT_EQ(driver.Get<Out>(2)->FetchMeasurement(Type(13), &value), LookUpMessageId(msg::kInvalidValue).hr);
  EXPECT_EQ(ErrorInterface(), IidOf<Out>);
  // The check above has already taken the first error object. This refused put leaves a new one,
  // without which the empty description below would prove nothing.
  EXPECT_EQ(driver.Get<Out>(2)->put_Enabled(5), LookUpMessageId(msg::kInvalidValue).hr);
  EXPECT_EQ(driver.Get<Out>(2)->FetchMeasurement(Type(0), &value), S_OK);
  // Empty because the successful fetch cleared the error left by the put.
  EXPECT_EQ(TakeErrorDescription(), "");
  EXPECT_EQ(value, 100.1);
}

// A reply without a number fails the fetch; the caller's value stays and
// the next fetch reads its own reply.
TEST_F(ClassOutputPhaseFailures, AnUnreadableFetchFailsAndKeepsTheMeasurement) {
  // Sets up two kinds of bad reply: an empty one for the AC voltage of phase 2, and a garbled one
  // for the frequency query.
  emulator->set_canned("FETC:VOLT:AC", "", 2, {"", false});
  emulator->add_fault(fault::garble("FETC:FREQ?"));
  double value = 7;
  // Asks only for some failure code here, while the garbled reply below must give exactly
  // E_UNEXPECTED.
  EXPECT_TRUE(FAILED(driver.Get<Out>(2)->FetchMeasurement(Type(0), &value)));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(driver.Get<Out>(2)->FetchMeasurement(Type(2), &value), E_UNEXPECTED);
  EXPECT_EQ(value, 7);
  // The same measurement type on another phase now reads 50, so nothing of the garbled reply was
  // left in the session to be taken for this answer.
  EXPECT_EQ(driver.Get<Out>(1)->FetchMeasurement(Type(2), &value), S_OK);
  EXPECT_EQ(value, 50);
}

// A driver that polls the instrument status after each member.
class ClassOutputPhaseStatusPoll : public phase_test::EmulatorTest {
 protected:
  // The option goes in through the fixture's constructor, as it has to be known when the driver is
  // initialized.
  ClassOutputPhaseStatusPoll() : EmulatorTest("QueryInstrStatus=true") {}
};

// The status poll fails after the reply was read: the fetched values are
// freed (the sanitizer build finds a leak), the caller's value stays.
TEST_F(ClassOutputPhaseStatusPoll, AFailedPollAfterTheFetchKeepsTheMeasurement) {
  // Set before the fetch, so the measurement reply is good and the failure comes from the poll
  // that follows it.
  emulator->set_event_status(0x10);
  // Drops the messages sent while the driver was opened, so that the command list below is exactly
  // this one fetch.
  emulator->clear_received();
  double value = 7;
  EXPECT_EQ(driver.Get<Out>(3)->FetchMeasurement(Type(12), &value), LookUpMessageId(msg::kInstrumentError).hr);
  EXPECT_EQ(value, 7);
  // Shows the order: the value is fetched first and *ESR? is asked afterwards. The number had
  // already arrived when the call failed, and it is still not handed to the caller.
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{"FETC:LTLV:AC? (@3)", "*ESR?"}));
  // Reading *ESR? clears the event register, so the second poll finds no error and the same fetch
  // delivers its value.
  EXPECT_EQ(driver.Get<Out>(3)->FetchMeasurement(Type(12), &value), S_OK);
  EXPECT_EQ(value, 173.4);
}

// The range query reads straight from the session: no status poll, even
// with an instrument error flagged.
TEST_F(ClassOutputPhaseStatusPoll, RangeCapabilitiesPollNothing) {
  emulator->set_setting("VOLT:RANG", 0, "157.5");
  emulator->set_event_status(0x10);
  // Clears the record but not the flagged error, which a poll would still find.
  emulator->clear_received();
  double min = -1, max = -1;
  // The null second argument is accepted, whereas a null minimum or maximum is refused.
  EXPECT_EQ(driver.Get<Out>(2)->QueryVoltageRangeCapabilities(1, nullptr, &min, &max), S_OK);
  // One query goes out and its reply, 157.5, is the maximum. The minimum of 0 is therefore
  // supplied by the driver and not read.
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 157.5);
  // The list must match in full, so an added *ESR? would fail the test even if the call had
  // returned S_OK.
  EXPECT_EQ(emulator.commands(), std::vector<std::string>{"VOLT:RANG?"});
}

TEST_F(ClassOutputPhaseFailures, AnUnreadableRangeKeepsTheCallersValues) {
  // Spoils the one reply this member depends on.
  emulator->add_fault(fault::garble("VOLT:RANG?"));
  double min = 7, max = 8;
  // The minimum does not depend on the reply, but it is not written either: both outputs are set
  // together or not at all.
  EXPECT_EQ(driver.Get<Out>(1)->QueryVoltageRangeCapabilities(0, nullptr, &min, &max), E_UNEXPECTED);
  EXPECT_EQ(min, 7);
  EXPECT_EQ(max, 8);
  // A repeat of the same call works, so the failed read left no remains behind in the session.
  EXPECT_EQ(driver.Get<Out>(1)->QueryVoltageRangeCapabilities(0, nullptr, &min, &max), S_OK);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 315);
}

TEST_F(ClassOutputPhaseFailures, AnItemKeptAfterCloseAnswersOnlyItsInterfaces) {
  // Taken while the driver is open; the references keep the phase item usable as an object after
  // Close.
  ComPtr<Out> phase = driver.Get<Out>(2);
  ComPtr<Dc> dc = driver.Get<Dc>(2);
  ASSERT_TRUE(phase && dc);
  ASSERT_EQ(driver.Close(), S_OK);
  // Anything sent during Initialize or Close is dropped, so the last check covers only the calls
  // made on the kept items.
  emulator->clear_received();
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  double value = 4, other = 5;
  LONG count = 6;
  EXPECT_EQ(phase->FetchMeasurement(Type(0), &value), notInitialized);
  // On an open driver the null output would be reported first, ahead of the refused type. After
  // Close the missing session takes precedence over both.
  EXPECT_EQ(phase->FetchMeasurement(Type(11), nullptr), notInitialized);
  EXPECT_EQ(phase->QueryVoltageRangeCapabilities(0, nullptr, &value, &other), notInitialized);
  EXPECT_EQ(phase->get_NumVoltageRanges(&count), notInitialized);
  EXPECT_EQ(phase->put_VoltageLevel(100), notInitialized);
  EXPECT_EQ(phase->put_Enabled(VARIANT_TRUE), notInitialized);
  EXPECT_EQ(phase->RampVoltage(1, 2, 3), notInitialized);
  EXPECT_EQ(dc->put_Mode(IviACPwrDCGenerationEnum{1}), notInitialized);
  EXPECT_EQ(dc->QueryCapabilities(0, &value, &other), notInitialized);
  // The refused calls shared these variables, so one check each covers them all.
  EXPECT_EQ(value, 4);
  EXPECT_EQ(other, 5);
  EXPECT_EQ(count, 6);

  ComPtr<IIviACPwrImpedance> impedance;
  ComPtr<IIviACPwrCurrentProtection> current;
  ComPtr<IIviACPwrVoltageProtection> voltage;
  ComPtr<Dc> generation;
  // The interface getters only hand out pointers to parts of the item and need no session, which
  // is why they still return S_OK.
  EXPECT_EQ(phase->get_Impedance(impedance.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(phase->get_CurrentProtection(current.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(phase->get_VoltageProtection(voltage.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(phase->get_DCGeneration(generation.ReleaseAndGetAddressOf()), S_OK);
  // The getter returns the same pointer the collection gave out before Close, so no new object is
  // made for it.
  EXPECT_EQ(generation.Get(), dc.Get());
  EXPECT_TRUE(impedance && current && voltage);
  // Covers the refused members and the four getters: none of them tried to reach the instrument.
  EXPECT_TRUE(emulator.commands().empty());
}

}  // namespace
