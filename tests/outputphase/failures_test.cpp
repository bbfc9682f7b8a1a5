// Refusals of the output-phase members against the emulator, the
// sub-interface getters, and an item a client keeps after Close.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "tests/outputphase/phase_checks.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::Refusal;
using phase_test::TakeErrorDescription;

using P = IVarndelTolboOutputPhase;
using Imp = IVarndelTolboOutputPhasesImpedance;
using Ctl = IVarndelTolboOutputPhasesPhaseControl;
using Sst = IVarndelTolboOutputPhasesSoftStart;

// Gives the shared emulator fixture a name of its own, so these tests are grouped apart from other
// suites built on the same base.
class PhaseFailures : public phase_test::EmulatorTest {};

// Each refusal sends nothing and leaves the message's text on the thread.
TEST_F(PhaseFailures, RefusedCallsSendNothingAndReportTheirMessage) {
  // Each row names one call, the message id it must fail with and the text it must leave. The
  // calls fetch their interface from the driver themselves, because the rows cover several
  // interfaces and phases. Index 0 reaches the interfaces that span all phases, 1 to 3 a single
  // phase.
  const std::vector<Refusal> refusals = {
      {"null getter value", [](Driver& d) { return d.Get<P>(2)->get_VoltageLevel(nullptr); },
       msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'get_VoltageLevel', parameter 'val'."},
      {"null register value",
       [](Driver& d) { return d.Get<IVarndelTolboOutputPhaseStatusQuestionable>(3)->get_Enable(nullptr); },
       msg::kNullPointer, "VarndelTolbo: Null pointer passed for method 'get_Enable', parameter 'val'."},
      {"null Values", [](Driver& d) { return d.Get<P>(1)->Fetch(VarndelTolboMeasItemAll, nullptr); },
       msg::kNullPointer, "VarndelTolbo: Null pointer passed for method 'Fetch', parameter 'Values'."},
      {"null Min first", [](Driver& d) { return d.Get<Imp>(0)->QueryRealsMinMax(nullptr, nullptr); },
       msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'QueryRealsMinMax', parameter 'Min'."},
      {"null Max",
       [](Driver& d) {
         // Min points at a real variable, so the check gets past it and the null Max is what is
         // refused. The row above passes null for both and pins Min as the first one reported.
         double min = 0;
         return d.Get<Imp>(0)->QueryRealsMinMax(&min, nullptr);
       },
       msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'QueryRealsMinMax', parameter 'Max'."},
      {"null list", [](Driver& d) { return d.Get<Imp>(0)->QueryReactives(nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'QueryReactives', parameter 'Reactives'."},
      {"measurement item without a token",
       [](Driver& d) {
         // The result pointer is valid, so the item without a token is the one thing wrong with
         // the call. No array is handed over, so there is nothing to destroy.
         SAFEARRAY* values = nullptr;
         return d.Get<P>(1)->Fetch(static_cast<VarndelTolboMeasItemEnum>(99), &values);
       },
       msg::kInvalidValue, "VarndelTolbo: Invalid value '99' for method 'Fetch', parameter 'nVal'."},
      {"harmonic item without a token",
       [](Driver& d) {
         SAFEARRAY* values = nullptr;
         return d.Get<P>(2)->FetchArray(static_cast<VarndelTolboHarmItemEnum>(7), &values);
       },
       msg::kInvalidValue, "VarndelTolbo: Invalid value '7' for method 'FetchArray', parameter 'nVal'."},
      {"boolean without a token", [](Driver& d) { return d.Get<Imp>(0)->put_Enabled(2); }, msg::kInvalidValue,
       "VarndelTolbo: Invalid value '2' for method 'put_Enabled', parameter 'nVal'."},
      {"inverted boolean without a token", [](Driver& d) { return d.Get<Ctl>(0)->put_OnEnabled(5); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value '5' for method 'put_OnEnabled', parameter 'nVal'."},
      {"soft start switch without a token", [](Driver& d) { return d.Get<Sst>(0)->put_RiseEnabled(7); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value '7' for method 'put_RiseEnabled', parameter 'nVal'."},
      // No instrument takes a number that is not finite.
      {"voltage not a number", [](Driver& d) { return d.Get<P>(1)->put_VoltageLevel(std::nan("")); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value 'nan' for method 'put_VoltageLevel', parameter 'val'."},
      {"infinite current", [](Driver& d) { return d.Get<P>(3)->put_CurrentLimit(HUGE_VAL); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value 'inf' for method 'put_CurrentLimit', parameter 'val'."},
      {"negative infinite level", [](Driver& d) { return d.Get<Ctl>(0)->put_OnLevel(-HUGE_VAL); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value '-inf' for method 'put_OnLevel', parameter 'val'."},
      {"one of three not a number", [](Driver& d) { return d.Get<Imp>(0)->Reals(1.0, std::nan(""), 3.0); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value 'nan' for method 'Reals', parameter 'V'."},
  };
  // The shared helper runs the whole table against the driver and the emulator, so the
  // expectations stay the same wherever a refusal table is used.
  phase_test::ExpectRefusals(driver, emulator, refusals);
}

TEST_F(PhaseFailures, ABooleanReplyWithoutATokenIsAnUnexpectedResponse) {
  // 'X' is delivered as an ordinary reply but is no boolean token, so the failure arises while the
  // text is converted, after the query has been answered.
  emulator->set_setting("OUTP:PHAS:OFF", 0, "X");
  // 3 is neither of the two boolean values, so the 0 expected at the end must have been written by
  // the getter and cannot be the start value.
  VARIANT_BOOL value = 3;
  EXPECT_EQ(driver.Get<Ctl>(0)->get_OffEnabled(&value), LookUpMessageId(msg::kUnexpectedResponse).hr);
  const std::string description = TakeErrorDescription();
  // Just two fragments are checked: the general message and the type whose conversion failed. The
  // streamed description shows the full text when either is missing.
  EXPECT_NE(description.find("Unexpected response from the instrument."), std::string::npos) << description;
  EXPECT_NE(description.find("VARIANT_BOOL"), std::string::npos) << description;
  EXPECT_EQ(value, 0);
}

TEST_F(PhaseFailures, AReplyThatIsNotANumberFailsTheGetterAndLeavesZero) {
  // The setting is stored under index 2 to match the phase read below. Set under another index,
  // the bad text would not be what phase 2 answers with.
  emulator->set_setting("VOLT", 2, "high");
  double value = 5;
  EXPECT_TRUE(FAILED(driver.Get<P>(2)->get_VoltageLevel(&value)));
  EXPECT_EQ(value, 0);
}

// With QueryInstrumentStatus on, a member's command is followed by the
// status poll, and an error the instrument flags fails the member.
TEST(PhaseInstrumentStatus, AnErrorTheInstrumentFlagsAfterTheCommandFailsTheMember) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  // The option string turns on the status poll. The fixture's driver is not used here, because the
  // option has to be given at Initialize.
  ASSERT_EQ(driver.Initialize(emulator.resource(), "QueryInstrStatus=true"), S_OK);
  // The commands are compared as a whole list below, so whatever Initialize sent has to go first.
  emulator->clear_received();
  emulator->set_event_status(0x10);
  EXPECT_EQ(driver.Get<P>(2)->put_VoltageLevel(100.5), LookUpMessageId(msg::kInstrumentError).hr);
  // The order matters: the voltage command goes out and the poll follows. The put therefore fails
  // after the instrument has received the value, which is unlike a refusal, where nothing is sent.
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{"VOLT 100.5, (@2)", "*ESR?"}));
  emulator->clear_received();
  double level = 0;
  // The same poll follows a query, but this call succeeds: reading the event status with *ESR?
  // clears it, so the earlier error is not reported twice. The level of 100.5 shows that the put
  // took effect although it returned an error.
  EXPECT_EQ(driver.Get<P>(2)->get_VoltageLevel(&level), S_OK);
  EXPECT_EQ(level, 100.5);
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{"VOLT? (@2)", "*ESR?"}));
}

// A driver that was created but not initialized can hand out these interfaces, and their members
// have to fail cleanly. Null pointers are passed in two of the calls to show that the connection
// check comes first; the others pass valid arguments whose values must survive.
TEST(PhaseBeforeInitialize, RootMembersAnswerMessage12BeforeTheirPointerChecks) {
  Driver driver;
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  double min = 4;
  VARIANT_BOOL enabled = 3;
  EXPECT_EQ(driver.Get<Imp>(0)->QueryRealsMinMax(nullptr, nullptr), notInitialized);
  // One variable serves as both Min and Max, so the single check for 4 covers both outputs.
  EXPECT_EQ(driver.Get<Imp>(0)->QueryReactivesMinMax(&min, &min), notInitialized);
  EXPECT_EQ(driver.Get<Imp>(0)->get_Enabled(&enabled), notInitialized);
  EXPECT_EQ(driver.Get<Ctl>(0)->put_OnLevel(1), notInitialized);
  EXPECT_EQ(driver.Get<Sst>(0)->get_RiseEnabled(nullptr), notInitialized);
  EXPECT_EQ(min, 4);
  // An emulator-backed getter that fails on a bad reply sets its value to 0. Here the value keeps
  // its 3, because the call ends before the output is touched.
  EXPECT_EQ(enabled, 3);
  // The thread holds the description of the most recent failure, so this text belongs to the last
  // call above.
  EXPECT_NE(TakeErrorDescription().find("A connection to the instrument has not been established."),
            std::string::npos);
}

// The sub-interface getters hand out the object itself, one reference added,
// without a message to the instrument.
TEST_F(PhaseFailures, StatusGettersAnswerTheSameObjectsInterfaces) {
  ComPtr<P> phase = driver.Get<P>(3);
  ComPtr<IVarndelTolboOutputPhaseStatus> status;
  ASSERT_EQ(phase->get_Status(status.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(status.Get(), driver.Get<IVarndelTolboOutputPhaseStatus>(3).Get());

  ComPtr<IVarndelTolboOutputPhaseStatusOperation> operation;
  ComPtr<IVarndelTolboOutputPhaseStatusQuestionable> questionable;
  ASSERT_EQ(status->get_Operation(operation.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(status->get_Questionable(questionable.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(operation.Get(), driver.Get<IVarndelTolboOutputPhaseStatusOperation>(3).Get());
  EXPECT_TRUE(emulator.commands().empty());

  // With n references held, before is n + 1, and this extra reference is kept for now. get_Status
  // raises the count to n + 2, and the next AddRef returns n + 3, which is before + 2. The three
  // releases below give back both manual references and the one handed out through again.
  const ULONG before = phase->AddRef();
  IVarndelTolboOutputPhaseStatus* again = nullptr;
  ASSERT_EQ(phase->get_Status(&again), S_OK);
  EXPECT_EQ(phase->AddRef(), before + 2);
  phase->Release();
  again->Release();
  phase->Release();
  EXPECT_EQ(phase->get_Status(nullptr), LookUpMessageId(msg::kNullPointer).hr);

  SHORT condition = 1;
  ASSERT_EQ(questionable->get_Condition(&condition), S_OK);
  // The list holds this one command, so the getters above sent nothing. ISUM3 shows that the
  // questionable interface reached through the status object still addresses phase 3.
  EXPECT_EQ(emulator.commands(), std::vector<std::string>{"STAT:QUES:INST:ISUM3:COND?"});
}

TEST_F(PhaseFailures, AnItemKeptAfterCloseAnswersMessage12WithoutTouchingTheDriver) {
  // Both interfaces are taken while the session is open, since the test is about pointers a client
  // already holds when the driver closes.
  ComPtr<P> phase = driver.Get<P>(2);
  ComPtr<IVarndelTolboOutputPhaseStatusOperation> operation =
      driver.Get<IVarndelTolboOutputPhaseStatusOperation>(2);
  ASSERT_EQ(driver.Close(), S_OK);
  // Removes the traffic of Initialize and Close, so the empty list at the end speaks for the calls
  // on the kept pointers alone.
  emulator->clear_received();
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  double value = 3;
  SAFEARRAY* values = nullptr;
  // A getter, a setter, a method and a register member are tried in turn, because each kind has to
  // notice the closed session by itself. The value stays at 3, which shows that the getter leaves
  // before it clears its output.
  EXPECT_EQ(phase->get_VoltageLevel(&value), notInitialized);
  EXPECT_EQ(phase->put_VoltageLevel(1), notInitialized);
  EXPECT_EQ(phase->Fetch(VarndelTolboMeasItemAll, &values), notInitialized);
  EXPECT_EQ(operation->put_Enable(1), notInitialized);
  EXPECT_EQ(value, 3);
  ComPtr<IVarndelTolboOutputPhaseStatus> status;
  // Handing out a sub-interface needs no session, so this getter still succeeds after Close, as
  // long as the client holds the phase.
  EXPECT_EQ(phase->get_Status(status.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(emulator.commands().empty());
}

}  // namespace
