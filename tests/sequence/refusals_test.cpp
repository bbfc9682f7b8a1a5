// Calls the sequence members refuse: bad values and null out-pointers give
// their message and send nothing.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "tests/sequence/sequence_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using sequence_test::Driver;
using sequence_test::TakeErrorDescription;

struct Refusal {
  std::function<HRESULT(Driver&)> call;
  MessageId message;
};

std::string InvalidValue(const char* value, const char* method, const char* parameter = "nVal") {
  return std::string("VarndelTolbo: Invalid value '") + value + "' for method '" + method + "', parameter '" +
         parameter + "'.";
}

std::string NullPointer(const char* method, const char* parameter) {
  return std::string("VarndelTolbo: Null pointer passed for method '") + method + "', parameter '" + parameter +
         "'.";
}

TEST(SequenceRefusals, RefusedCallsSendNothingAndReportTheirMessage) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  emulator->clear_received();
  const auto phase = [](int value) { return static_cast<VarndelTolboPhaseEnum>(value); };
  const auto ramp = [](int value) { return static_cast<VarndelTolboRampEnum>(value); };
  VarndelTolboProgramStateEnum state{};
  double real = 0;
  LONG number = 0;
  VARIANT_BOOL enable = 0;
  LONGLONG whole = 0;
  const std::vector<std::pair<Refusal, std::string>> refusals = {
      // Values without a command token.
      {{[](Driver& d) { return d.Program().put_State(static_cast<VarndelTolboProgramStateEnum>(4)); },
        msg::kInvalidValue},
       InvalidValue("4", "put_State")},
      {{[&](Driver& d) { return d.Step(5)->EditVolt(100.5, phase(3)); }, msg::kInvalidValue},
       InvalidValue("3", "EditVolt")},
      {{[&](Driver& d) { return d.Step(5)->EditFuncBank(1, phase(-1)); }, msg::kInvalidValue},
       InvalidValue("-1", "EditFuncBank")},
      {{[&](Driver& d) { return d.Step(5)->QueryEditImpReal(phase(3), &real); }, msg::kInvalidValue},
       InvalidValue("3", "QueryEditImpReal")},
      {{[&](Driver& d) { return d.Step(2)->EditPhaseRamp(ramp(0), ramp(3), ramp(1)); }, msg::kInvalidValue},
       InvalidValue("3", "EditPhaseRamp")},
      {{[](Driver& d) { return d.Step(3)->EditJump(2, 5, 10); }, msg::kInvalidValue}, InvalidValue("2", "EditJump")},
      {{[](Driver& d) { return d.Step(3)->EditPhaseStart(VARIANT_TRUE, 90, -2); }, msg::kInvalidValue},
       InvalidValue("-2", "EditPhaseStart")},
      {{[](Driver& d) { return d.Step(3)->put_EditImpState(2); }, msg::kInvalidValue},
       InvalidValue("2", "put_EditImpState")},
      // No instrument takes a number that is not finite.
      {{[](Driver& d) { return d.Step(1)->EditVolt(std::nan(""), VarndelTolboPhaseU); }, msg::kInvalidValue},
       InvalidValue("nan", "EditVolt", "Volt")},
      // Null out-pointers, in parameter order.
      {{[](Driver& d) { return d.Program().QueryExecutionState(nullptr, nullptr, nullptr, nullptr); },
        msg::kNullPointer},
       NullPointer("QueryExecutionState", "State")},
      {{[&](Driver& d) { return d.Program().QueryExecutionState(&state, nullptr, &number, &number); },
        msg::kNullPointer},
       NullPointer("QueryExecutionState", "ElapsedStepTime")},
      {{[&](Driver& d) { return d.Program().QueryExecutionState(&state, &real, nullptr, &number); },
        msg::kNullPointer},
       NullPointer("QueryExecutionState", "RepetitionNumber")},
      {{[&](Driver& d) { return d.Program().QueryExecutionState(&state, &real, &number, nullptr); },
        msg::kNullPointer},
       NullPointer("QueryExecutionState", "StepNumber")},
      {{[](Driver& d) { return d.Program().get_EndPosition(nullptr); }, msg::kNullPointer},
       NullPointer("get_EndPosition", "val")},
      {{[](Driver& d) { return d.Step(0)->QueryEditJump(nullptr, nullptr, nullptr); }, msg::kNullPointer},
       NullPointer("QueryEditJump", "Enable")},
      {{[&](Driver& d) { return d.Step(0)->QueryEditJump(&enable, nullptr, &whole); }, msg::kNullPointer},
       NullPointer("QueryEditJump", "JumpStep")},
      {{[&](Driver& d) { return d.Step(0)->QueryEditJump(&enable, &whole, nullptr); }, msg::kNullPointer},
       NullPointer("QueryEditJump", "Count")},
      {{[](Driver& d) { return d.Step(0)->QueryEditPhaseRamp(nullptr); }, msg::kNullPointer},
       NullPointer("QueryEditPhaseRamp", "Ramp")},
      {{[](Driver& d) { return d.Step(0)->QueryEditFuncBank(VarndelTolboPhaseU, nullptr); }, msg::kNullPointer},
       NullPointer("QueryEditFuncBank", "Bank")},
      {{[](Driver& d) { return d.Step(0)->get_EditImpState(nullptr); }, msg::kNullPointer},
       NullPointer("get_EditImpState", "val")},
      {{[](Driver& d) { return d.Root<IVarndelTolboSteps>()->get_Count(nullptr); }, msg::kNullPointer},
       NullPointer("get_Count", "val")},
      {{[](Driver& d) { return d.Root<IVarndelTolboSteps>()->get_Name(1, nullptr); }, msg::kNullPointer},
       NullPointer("get_Name", "val")},
      {{[](Driver& d) { return d.Root<IVarndelTolboSteps>()->get_Item(nullptr, nullptr); }, msg::kNullPointer},
       NullPointer("get_Item", "val")},
  };
  for (const auto& [refusal, description] : refusals) {
    SCOPED_TRACE(description);
    EXPECT_EQ(refusal.call(driver), LookUpMessageId(refusal.message).hr);
    EXPECT_EQ(TakeErrorDescription(), description);
  }
  EXPECT_TRUE(emulator.commands().empty());
}

// The reply of a step query that is no token of its enum.
TEST(SequenceRefusals, AReplyWithoutATokenIsAnUnexpectedResponse) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  emulator->add_fault(vatolbo::emulator::fault::raw_reply("PROG:EDIT:PHAS:RAMP?", "OFF,SIDEWAYS\n"));
  SAFEARRAY* ramp = nullptr;
  EXPECT_EQ(driver.Step(2)->QueryEditPhaseRamp(&ramp), LookUpMessageId(msg::kUnexpectedResponse).hr);
  EXPECT_NE(TakeErrorDescription().find("Unexpected value 'SIDEWAYS' for enum"), std::string::npos);
  EXPECT_EQ(ramp, nullptr);
}

}  // namespace
