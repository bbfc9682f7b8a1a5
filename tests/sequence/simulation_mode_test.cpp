// The line abnormality simulation and trigger members while the driver
// simulates (kept settings, the fixed execution state, the methods that need
// an instrument), and the calls they refuse with an instrument.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "core/node.h"
#include "platform/errorinfo.h"
#include "sequence/simulation_interfaces.h"
#include "session/visa_com_session.h"
#include "tests/sequence/sequence_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using sequence_test::Driver;
using sequence_test::TakeErrorDescription;

std::string InvalidValue(const char* value, const char* method, const char* parameter = "nVal") {
  return std::string("VarndelTolbo: Invalid value '") + value + "' for method '" + method + "', parameter '" +
         parameter + "'.";
}

std::string NullPointer(const char* method, const char* parameter) {
  return std::string("VarndelTolbo: Null pointer passed for method '") + method + "', parameter '" +
         parameter + "'.";
}

class SimulatedLineSimulation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.InitializeSimulated(), S_OK);
    simulation = driver.Root<IVarndelTolboSimulation>();
    trigger = driver.Root<IVarndelTolboTrigger>();
    ASSERT_NE(simulation, nullptr);
    ASSERT_NE(trigger, nullptr);
  }
  Driver driver;
  ComPtr<IVarndelTolboSimulation> simulation;
  ComPtr<IVarndelTolboTrigger> trigger;
};

// Nothing set: the two period switches FALSE, every other setting zero.
TEST_F(SimulatedLineSimulation, SettingsAnswerTheirDefaultUntilSetThenTheValueUntilReset) {
  auto all = [&] {
    VarndelTolboPolarityEnum polarity = VarndelTolboPolarityInverted;
    LONGLONG count = -1;
    VARIANT_BOOL phaseState = 5, cycleState = 5;
    double t1Phase = -1, t1 = -1, t2 = -1, t3 = -1, t3Volt = -1, t4 = -1, t5Cycle = -1, t5 = -1;
    EXPECT_EQ(simulation->get_Polarity(&polarity), S_OK);
    EXPECT_EQ(simulation->get_RepeatCount(&count), S_OK);
    EXPECT_EQ(simulation->get_T1Phase(&t1Phase), S_OK);
    EXPECT_EQ(simulation->get_T1PhaseState(&phaseState), S_OK);
    EXPECT_EQ(simulation->get_T1Time(&t1), S_OK);
    EXPECT_EQ(simulation->get_T2Time(&t2), S_OK);
    EXPECT_EQ(simulation->get_T3Time(&t3), S_OK);
    EXPECT_EQ(simulation->get_T3Voltage(&t3Volt), S_OK);
    EXPECT_EQ(simulation->get_T4Time(&t4), S_OK);
    EXPECT_EQ(simulation->get_T5Cycle(&t5Cycle), S_OK);
    EXPECT_EQ(simulation->get_T5CycleState(&cycleState), S_OK);
    EXPECT_EQ(simulation->get_T5Time(&t5), S_OK);
    char text[256];
    std::snprintf(text, sizeof text, "%d %lld %g %d %g %g %g %g %g %g %d %g", polarity,
                  static_cast<long long>(count), t1Phase, phaseState, t1, t2, t3, t3Volt, t4, t5Cycle,
                  cycleState, t5);
    return std::string(text);
  };
  EXPECT_EQ(all(), "0 0 0 0 0 0 0 0 0 0 0 0");

  // Kept unchecked: values no instrument takes are stored as given.
  EXPECT_EQ(simulation->put_Polarity(static_cast<VarndelTolboPolarityEnum>(5)), S_OK);
  EXPECT_EQ(simulation->put_RepeatCount(4294967296), S_OK);
  EXPECT_EQ(simulation->put_T1Phase(90), S_OK);
  EXPECT_EQ(simulation->put_T1PhaseState(2), S_OK);
  EXPECT_EQ(simulation->put_T1Time(0.1), S_OK);
  EXPECT_EQ(simulation->put_T2Time(0.5), S_OK);
  EXPECT_EQ(simulation->put_T3Time(1.5), S_OK);
  EXPECT_EQ(simulation->put_T3Voltage(100), S_OK);
  EXPECT_EQ(simulation->put_T4Time(2), S_OK);
  EXPECT_EQ(simulation->put_T5Cycle(2.5), S_OK);
  EXPECT_EQ(simulation->put_T5CycleState(VARIANT_TRUE), S_OK);
  EXPECT_EQ(simulation->put_T5Time(3), S_OK);
  EXPECT_EQ(simulation->put_ExecuteState(static_cast<VarndelTolboSimulationStateEnum>(2)), S_OK);
  EXPECT_EQ(all(), "5 4294967296 90 2 0.1 0.5 1.5 100 2 2.5 -1 3");

  // The C functions find the values under these keys.
  CNode& root = driver.RootNode();
  double volt = 0;
  EXPECT_TRUE(root.GetCacheEntry<double>("IVarndelTolboSimulation.T3Voltage").TryGet(&volt));
  EXPECT_EQ(volt, 100);
  VarndelTolboSimulationStateEnum executeState{};
  EXPECT_TRUE(root.GetCacheEntry<VarndelTolboSimulationStateEnum>("IVarndelTolboSimulation.ExecuteState")
                  .TryGet(&executeState));
  EXPECT_EQ(executeState, 2);

  ASSERT_EQ(driver.Reset(), S_OK);
  EXPECT_EQ(all(), "0 0 0 0 0 0 0 0 0 0 0 0");
}

// The execution state is fixed, whatever ExecuteState keeps.
TEST_F(SimulatedLineSimulation, TheExecutionStateIsAlwaysStop) {
  EXPECT_EQ(simulation->put_ExecuteState(VarndelTolboSimulationStateRun), S_OK);
  VarndelTolboSimulationStateEnum state = VarndelTolboSimulationStateRun;
  LONG loop = 9;
  EXPECT_EQ(simulation->QueryExecutionState(&state, &loop), S_OK);
  EXPECT_EQ(state, VarndelTolboSimulationStateStop);
  EXPECT_EQ(loop, 0);
  EXPECT_EQ(TakeErrorDescription(), "");
}

// Methods without a simulated form need the instrument session, which a
// simulating driver never opens; a group without a token is refused first.
TEST_F(SimulatedLineSimulation, MethodsThatNeedTheInstrumentAnswerMessage12) {
  const HRESULT notConnected = LookUpMessageId(msg::kNotInitialized).hr;
  const std::string text = "VarndelTolbo: A connection to the instrument has not been established.";
  const std::vector<std::function<HRESULT()>> calls = {
      [&] { return simulation->Initiate(); },
      [&] { return trigger->Abort(); },
      [&] { return trigger->SendSoftwareTrigger(); },
      [&] { return trigger->Initiate(VarndelTolboTriggerSequenceGourpSimulation); },
      [&] { return trigger->Initiate(VarndelTolboTriggerSequenceGourpProgram); },
  };
  for (const auto& call : calls) {
    EXPECT_EQ(call(), notConnected);
    EXPECT_EQ(TakeErrorDescription(), text);
  }
  EXPECT_EQ(trigger->Initiate(static_cast<VarndelTolboTriggerSequenceGourpEnum>(2)),
            LookUpMessageId(msg::kInvalidValue).hr);
  EXPECT_EQ(TakeErrorDescription(), InvalidValue("2", "Initiate"));
  EXPECT_FALSE(driver.Session().IsOpen());
}

// Before Initialize every member answers message 12.
TEST(LineSimulationBeforeInitialize, EveryMemberAnswersMessage12) {
  Driver driver;
  const HRESULT notConnected = LookUpMessageId(msg::kNotInitialized).hr;
  double value = 0;
  VarndelTolboSimulationStateEnum state{};
  LONG loop = 0;
  EXPECT_EQ(driver.Root<IVarndelTolboSimulation>()->get_T1Time(&value), notConnected);
  EXPECT_EQ(driver.Root<IVarndelTolboSimulation>()->put_T1Time(1), notConnected);
  EXPECT_EQ(driver.Root<IVarndelTolboSimulation>()->QueryExecutionState(&state, &loop), notConnected);
  EXPECT_EQ(driver.Root<IVarndelTolboTrigger>()->Abort(), notConnected);
}

TEST(LineSimulationRefusals, RefusedCallsSendNothingAndReportTheirMessage) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  emulator->clear_received();
  ComPtr<IVarndelTolboSimulation> simulation = driver.Root<IVarndelTolboSimulation>();
  ComPtr<IVarndelTolboTrigger> trigger = driver.Root<IVarndelTolboTrigger>();
  VarndelTolboSimulationStateEnum state{};
  LONG loop = 0;
  struct Refusal {
    std::function<HRESULT()> call;
    MessageId message;
    std::string description;
  };
  const std::vector<Refusal> refusals = {
      // Values without a command token; the group 2 is no subsystem.
      {[&] { return trigger->Initiate(static_cast<VarndelTolboTriggerSequenceGourpEnum>(2)); },
       msg::kInvalidValue, InvalidValue("2", "Initiate")},
      {[&] { return trigger->Initiate(static_cast<VarndelTolboTriggerSequenceGourpEnum>(-1)); },
       msg::kInvalidValue, InvalidValue("-1", "Initiate")},
      {[&] { return trigger->Initiate(static_cast<VarndelTolboTriggerSequenceGourpEnum>(5)); },
       msg::kInvalidValue, InvalidValue("5", "Initiate")},
      {[&] { return simulation->put_ExecuteState(static_cast<VarndelTolboSimulationStateEnum>(2)); },
       msg::kInvalidValue, InvalidValue("2", "put_ExecuteState")},
      {[&] { return simulation->put_Polarity(static_cast<VarndelTolboPolarityEnum>(5)); }, msg::kInvalidValue,
       InvalidValue("5", "put_Polarity")},
      {[&] { return simulation->put_T1PhaseState(2); }, msg::kInvalidValue,
       InvalidValue("2", "put_T1PhaseState")},
      {[&] { return simulation->put_T5CycleState(-2); }, msg::kInvalidValue,
       InvalidValue("-2", "put_T5CycleState")},
      // No instrument takes a number that is not finite.
      {[&] { return simulation->put_T3Voltage(std::nan("")); }, msg::kInvalidValue,
       InvalidValue("nan", "put_T3Voltage", "val")},
      // Null out-pointers.
      {[&] { return simulation->QueryExecutionState(nullptr, nullptr); }, msg::kNullPointer,
       NullPointer("QueryExecutionState", "State")},
      {[&] { return simulation->QueryExecutionState(&state, nullptr); }, msg::kNullPointer,
       NullPointer("QueryExecutionState", "Loop")},
      {[&] { return simulation->get_Polarity(nullptr); }, msg::kNullPointer,
       NullPointer("get_Polarity", "val")},
      {[&] { return simulation->get_T5CycleState(nullptr); }, msg::kNullPointer,
       NullPointer("get_T5CycleState", "val")},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.description);
    EXPECT_EQ(refusal.call(), LookUpMessageId(refusal.message).hr);
    EXPECT_EQ(TakeErrorDescription(), refusal.description);
  }
  EXPECT_EQ(loop, 0);
  EXPECT_TRUE(emulator.commands().empty());
}

// A getter reply that is no token of its table.
TEST(LineSimulationRefusals, AReplyWithoutATokenIsAnUnexpectedResponse) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  ComPtr<IVarndelTolboSimulation> simulation = driver.Root<IVarndelTolboSimulation>();
  emulator->add_fault(vatolbo::emulator::fault::raw_reply("SIM:POL?", "LEFT\n"));
  VarndelTolboPolarityEnum polarity = VarndelTolboPolarityInverted;
  EXPECT_EQ(simulation->get_Polarity(&polarity), LookUpMessageId(msg::kUnexpectedResponse).hr);
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Unexpected response from the instrument.\r\n"
            "Unexpected value 'LEFT' for enum 'VarndelTolboPolarityEnum'.");
  emulator->add_fault(vatolbo::emulator::fault::raw_reply("SIM:T1:PHAS:STAT?", "2\n"));
  VARIANT_BOOL on = 3;
  EXPECT_EQ(simulation->get_T1PhaseState(&on), LookUpMessageId(msg::kUnexpectedResponse).hr);
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Unexpected response from the instrument.\r\nUnexpected value '2' for enum "
            "'VARIANT_BOOL'.");
}

}  // namespace
