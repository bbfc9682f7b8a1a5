// The all-phase members while the driver simulates: every property's value
// before any put, kept unchecked, dropped by Reset; and the methods, which
// have no simulation branch.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/ivi_interfaces.h"
#include "core/message_ids.h"
#include "outputphase/interfaces.h"
#include "tests/outputphase/member_calls.h"
#include "tests/outputphase/phase_checks.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::Getter;
using phase_test::Setter;
using phase_test::Text;

using All = IVarndelTolboOutputPhases;

using phase_test::Property;

// V is deduced from the getter, the setter and the value, and all three must agree. That is why
// the table writes LONG{16}, int16_t{-5} and VARIANT_BOOL{0}: a bare 16 or 0 is an int and would
// not compile. Getter and Setter bind the member to index 0, the all-phase level.
template <class V>
Property Prop(std::string_view name, HRESULT (All::*get)(V*), HRESULT (All::*put)(V), V value,
              std::string_view unset) {
  // The expected stored text is made from the value itself, so a row states its value just once.
  // The unset text is given separately because it differs by property.
  return {name, Getter(0, get), Setter(0, put, value), unset, Text(value)};
}

// Values without a token and out of any sensible range are kept as given.
std::vector<Property> Properties() {
  // Each value differs from the row's unset text; otherwise a put that stored nothing would go
  // unnoticed. Booleans start as -1, which is VARIANT_TRUE, so most rows put 0.
  // VoltageProtectionLowerState puts 1, which is neither VARIANT_TRUE nor VARIANT_FALSE, and
  // expects it back as 1, not normalized to -1.
  return {
      Prop("AverageCount", &All::get_AverageCount, &All::put_AverageCount, LONG{16}, "0"),
      Prop("CurrentLimitBehavior", &All::get_CurrentLimitBehavior, &All::put_CurrentLimitBehavior,
           static_cast<VarndelTolboCurrentLimitBehaviorEnum>(7), "0"),
      Prop("Enabled", &All::get_Enabled, &All::put_Enabled, VARIANT_BOOL{0}, "-1"),
      Prop("Frequency", &All::get_Frequency, &All::put_Frequency, 60.0, "0"),
      Prop("OVP", &All::get_OVP, &All::put_OVP, 264.0, "0"),
      Prop("UVP", &All::get_UVP, &All::put_UVP, 90.0, "0"),
      Prop("PeakHoldTime", &All::get_PeakHoldTime, &All::put_PeakHoldTime, -1.0, "0"),
      Prop("SyncEnabled", &All::get_SyncEnabled, &All::put_SyncEnabled, VARIANT_BOOL{0}, "-1"),
      Prop("SyncPhaseDelay", &All::get_SyncPhaseDelay, &All::put_SyncPhaseDelay, -90.0, "0"),
      Prop("SyncMode", &All::get_SyncMode, &All::put_SyncMode, static_cast<VarndelTolboSyncModeEnum>(7), "0"),
      Prop("FrequencyTrigger", &All::get_FrequencyTrigger, &All::put_FrequencyTrigger, 55.5, "0"),
      Prop("TriggerAcquireSource", &All::get_TriggerAcquireSource, &All::put_TriggerAcquireSource,
           VarndelTolboTriggerSourceBus, "0"),
      Prop("TriggerTransitionSource", &All::get_TriggerTransitionSource, &All::put_TriggerTransitionSource,
           VarndelTolboTriggerSourceBus, "0"),
      Prop("VoltageRange", &All::get_VoltageRange, &All::put_VoltageRange, 300.0, "0"),
      Prop("VoltageAverageCount", &All::get_VoltageAverageCount, &All::put_VoltageAverageCount, int16_t{-5}, "0"),
      Prop("VoltagePeakHoldTime", &All::get_VoltagePeakHoldTime, &All::put_VoltagePeakHoldTime, 2.0, "0"),
      Prop("CurrentLimitTripDelay", &All::get_CurrentLimitTripDelay, &All::put_CurrentLimitTripDelay, 0.5, "0"),
      Prop("VoltageCompMode", &All::get_VoltageCompMode, &All::put_VoltageCompMode,
           static_cast<VarndelTolboVoltageCompModeEnum>(7), "0"),
      Prop("VoltageCompRegAdjust", &All::get_VoltageCompRegAdjust, &All::put_VoltageCompRegAdjust, 1.25, "0"),
      Prop("VoltageCompSoftControl", &All::get_VoltageCompSoftControl, &All::put_VoltageCompSoftControl,
           VarndelTolboSoftSensTargetDC, "0"),
      Prop("VoltageCompSoftTerminal", &All::get_VoltageCompSoftTerminal, &All::put_VoltageCompSoftTerminal,
           VarndelTolboSoftTerminalSensing, "0"),
      Prop("VoltageExtInpExtDCAperture", &All::get_VoltageExtInpExtDCAperture,
           &All::put_VoltageExtInpExtDCAperture, 0.1, "0"),
      Prop("VoltageExtInpFuncMode", &All::get_VoltageExtInpFuncMode, &All::put_VoltageExtInpFuncMode,
           VarndelTolboFunctionModeExternalDC, "0"),
      Prop("VoltageExtInpVProgMap", &All::get_VoltageExtInpVProgMap, &All::put_VoltageExtInpVProgMap,
           static_cast<VarndelTolboVprogramMapEnum>(7), "0"),
      Prop("VoltageLimitLower", &All::get_VoltageLimitLower, &All::put_VoltageLimitLower, 10.0, "0"),
      Prop("VoltageLimitUpper", &All::get_VoltageLimitUpper, &All::put_VoltageLimitUpper, 280.0, "0"),
      Prop("VoltageLTLine", &All::get_VoltageLTLine, &All::put_VoltageLTLine, 200.0, "0"),
      Prop("VoltageOffsetLimitLower", &All::get_VoltageOffsetLimitLower, &All::put_VoltageOffsetLimitLower,
           -400.0, "0"),
      Prop("VoltageOffsetLimitUpper", &All::get_VoltageOffsetLimitUpper, &All::put_VoltageOffsetLimitUpper,
           400.0, "0"),
      Prop("VoltageOffsetLTLine", &All::get_VoltageOffsetLTLine, &All::put_VoltageOffsetLTLine, -2.5, "0"),
      Prop("VoltageProtectionPeakLower", &All::get_VoltageProtectionPeakLower,
           &All::put_VoltageProtectionPeakLower, -400.0, "0"),
      Prop("VoltageProtectionPeakUpper", &All::get_VoltageProtectionPeakUpper,
           &All::put_VoltageProtectionPeakUpper, 400.0, "0"),
      Prop("VoltageProtectionLowerState", &All::get_VoltageProtectionLowerState,
           &All::put_VoltageProtectionLowerState, VARIANT_BOOL{1}, "-1"),
      Prop("VoltageResponse", &All::get_VoltageResponse, &All::put_VoltageResponse,
           VarndelTolboResponseSpeedMedium, "0"),
      Prop("VoltageExtInpExtDCSignalSource", &All::get_VoltageExtInpExtDCSignalSource,
           &All::put_VoltageExtInpExtDCSignalSource, VarndelTolboSignalSourceInternalAndExternal, "0"),
  };
}

class PhaseSettingsSimulation : public phase_test::SimulatedTest {};

// The first loop covers the whole table before Reset runs, so at that moment every property holds
// a stored value. The second loop then shows that one Reset drops them all, back to the same text
// each property gave before its put.
TEST_F(PhaseSettingsSimulation, PropertiesAnswerTheirDefaultUntilSetThenTheStoredValueUntilReset) {
  const std::vector<Property> properties = Properties();
  for (const Property& p : properties) {
    SCOPED_TRACE(p.name);
    phase_test::ExpectUnsetThenStored(driver, p);
  }
  ASSERT_EQ(driver.Reset(), S_OK);
  for (const Property& p : properties) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.get(driver), p.unset);
  }
}

TEST_F(PhaseSettingsSimulation, EachPropertyAndEachInterfaceKeepsItsOwnValue) {
  ComPtr<All> phases = driver.Get<All>(0);
  ASSERT_EQ(phases->put_TriggerAcquireSource(VarndelTolboTriggerSourceBus), S_OK);
  ASSERT_EQ(phases->put_Enabled(VARIANT_FALSE), S_OK);
  // The acquire and transition sources share an enum type, so a store keyed by type or by a
  // mistaken id would show the Bus value here as well.
  EXPECT_EQ(Getter(0, &All::get_TriggerTransitionSource)(driver), "0");
  // Enabled exists on both interfaces under the same name. The impedance one still reads -1 after
  // the all-phase one was set to 0.
  EXPECT_EQ(Getter(0, &IVarndelTolboOutputPhasesImpedance::get_Enabled)(driver), "-1");
  ASSERT_EQ(driver.Get<IVarndelTolboOutputPhasesImpedance>(0)->put_Enabled(VARIANT_FALSE), S_OK);
  // The reverse direction: impedance is set to 0, then the all-phase value goes back to true. If
  // the two shared a slot, the last put would win and the line below would read -1.
  ASSERT_EQ(phases->put_Enabled(VARIANT_TRUE), S_OK);
  EXPECT_EQ(Getter(0, &IVarndelTolboOutputPhasesImpedance::get_Enabled)(driver), "0");
}

// Initialized with Simulate on, the session never opened: the methods still
// compose and call their slots, which answer message 12 and leave their
// in/out values; the collection answers as ever.
TEST_F(PhaseSettingsSimulation, MethodsAnswerMessage12AndLeaveTheirValues) {
  ComPtr<All> phases = driver.Get<All>(0);
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  int methods = 0;
  for (const auto& member : PHASE_TEST_MEMBER_CALLS(IVarndelTolboOutputPhases)) {
    // Skips the members that send no command, such as the collection and the sub-interface
    // getters, and the properties, which answer from the simulation store. What remains are the
    // methods that need a session.
    if (member.row->command == nullptr || member.row->keepsValue) continue;
    SCOPED_TRACE(member.row->memberName);
    ++methods;
    const phase_test::CallOutcome outcome = member.call(phases.Get());
    EXPECT_EQ(outcome.hr, notInitialized);
    EXPECT_TRUE(outcome.outputsKept);
    EXPECT_EQ(phase_test::TakeErrorDescription(),
              "VarndelTolbo: A connection to the instrument has not been established.");
  }
  // The count guards the filter above. If a change to the table made the loop skip every row, the
  // expectations inside it would pass without having run.
  EXPECT_EQ(methods, 25);
  LONG count = 0;
  EXPECT_EQ(phases->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
}

// Simulate switched on after a real Initialize: the properties answer from
// the store and send nothing, the methods still reach the instrument.
TEST(PhaseSettingsSimulateLater, MethodsReachTheInstrumentAndPropertiesStayLocal) {
  // Declared before the driver, so it is destroyed after it and the session has its instrument
  // until the end.
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  // Simulation is switched on after Initialize, so the session to the emulator is already open.
  // This is the difference from the fixture above, where the same methods fail for want of a
  // connection.
  ASSERT_EQ(driver.Get<IIviDriverOperation>(0)->put_Simulate(VARIANT_TRUE), S_OK);
  ComPtr<All> phases = driver.Get<All>(0);
  for (const auto& member : PHASE_TEST_MEMBER_CALLS(IVarndelTolboOutputPhases)) {
    if (member.row->command == nullptr) continue;
    SCOPED_TRACE(member.row->memberName);
    // Cleared for each member, so the single command expected below can come from this call alone
    // and the traffic of Initialize does not count.
    emulator->clear_received();
    EXPECT_EQ(member.call(phases.Get()).hr, S_OK);
    if (member.row->keepsValue) {
      // A property sends nothing even with an open session, since keepsValue marks the members
      // answered from the store.
      EXPECT_TRUE(emulator.commands().empty());
    } else {
      // A method without a reply can return before the emulator has read its command, so the test
      // waits for the first arrival. Only then is the exact count checked, which rules out a
      // second command received by that time.
      EXPECT_TRUE(emulator->wait_for_received(1, vatolbo::test::kEventLimit));
      EXPECT_EQ(emulator.commands().size(), 1u);
    }
  }
}

}  // namespace
