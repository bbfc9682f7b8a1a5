// The output-phase members while the driver simulates: defaults, stored
// values kept apart per object and per interface, Reset, and the members
// that have no simulation branch.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "tests/outputphase/phase_checks.h"
#include "tests/outputphase/phase_fixture.h"

namespace {

using phase_test::FailureText;
using phase_test::Getter;
using phase_test::Prop;
using phase_test::Property;
using phase_test::Setter;

using P = IVarndelTolboOutputPhase;
using O = IVarndelTolboOutputPhaseStatusOperation;
using Qs = IVarndelTolboOutputPhaseStatusQuestionable;
using Imp = IVarndelTolboOutputPhasesImpedance;
using Ctl = IVarndelTolboOutputPhasesPhaseControl;
using Sst = IVarndelTolboOutputPhasesSoftStart;

// Builds the table that the round-trip test walks twice. Number 0 addresses the root and 1 to 3 a
// phase. The expected text comes from the same Text overloads the getter uses, so 50.0 is expected
// back as "50" and int16_t{-32768} as "-32768". List an object's member once: puts last until
// Reset, so a second entry for it would find the first one's value where it expects the default.
std::vector<Property> Properties() {
  return {
      Prop(1, "CurrentLimit", &P::get_CurrentLimit, &P::put_CurrentLimit, 7.5, "0"),
      Prop(1, "CurrentPeakLower", &P::get_CurrentPeakLower, &P::put_CurrentPeakLower, -20.0, "0"),
      Prop(1, "CurrentPeakUpper", &P::get_CurrentPeakUpper, &P::put_CurrentPeakUpper, 20.0, "0"),
      Prop(1, "ImpedanceReac", &P::get_ImpedanceReac, &P::put_ImpedanceReac, 0.2, "0"),
      Prop(1, "ImpedanceReal", &P::get_ImpedanceReal, &P::put_ImpedanceReal, 0.3, "0"),
      Prop(1, "TriggeredVoltageLevel", &P::get_TriggeredVoltageLevel, &P::put_TriggeredVoltageLevel, 230.0,
           "0"),
      Prop(1, "VoltageLevel", &P::get_VoltageLevel, &P::put_VoltageLevel, 50.0, "0"),
      Prop(1, "VoltageOffset", &P::get_VoltageOffset, &P::put_VoltageOffset, -2.5, "0"),
      Prop(1, "TriggeredVoltageOffset", &P::get_TriggeredVoltageOffset, &P::put_TriggeredVoltageOffset, 1.5,
           "0"),
      Prop(1, "FunctionBank", &P::get_FunctionBank, &P::put_FunctionBank, int16_t{-3}, "0"),
      Prop(2, "Operation.Enable", &O::get_Enable, &O::put_Enable, int16_t{12}, "0"),
      Prop(2, "Operation.NegativeTransition", &O::get_NegativeTransition, &O::put_NegativeTransition,
           int16_t{-32768}, "0"),
      Prop(2, "Operation.PositiveTransition", &O::get_PositiveTransition, &O::put_PositiveTransition,
           int16_t{1}, "0"),
      Prop(3, "Questionable.Enable", &Qs::get_Enable, &Qs::put_Enable, int16_t{5}, "0"),
      Prop(3, "Questionable.NegativeTransition", &Qs::get_NegativeTransition, &Qs::put_NegativeTransition,
           int16_t{6}, "0"),
      Prop(3, "Questionable.PositiveTransition", &Qs::get_PositiveTransition, &Qs::put_PositiveTransition,
           int16_t{7}, "0"),
      // Booleans answer TRUE until set; a value without a token is kept as
      // it is.
      Prop(0, "Impedance.Enabled", &Imp::get_Enabled, &Imp::put_Enabled, VARIANT_BOOL{5}, "-1"),
      Prop(0, "PhaseControl.OnEnabled", &Ctl::get_OnEnabled, &Ctl::put_OnEnabled, VARIANT_TRUE, "-1"),
      Prop(0, "PhaseControl.OnLevel", &Ctl::get_OnLevel, &Ctl::put_OnLevel, 90.0, "0"),
      Prop(0, "SoftStart.RiseEnabled", &Sst::get_RiseEnabled, &Sst::put_RiseEnabled, VARIANT_BOOL{7}, "-1"),
      Prop(0, "SoftStart.RiseTime", &Sst::get_RiseTime, &Sst::put_RiseTime, 0.1, "0"),
      Prop(0, "SoftStart.FallTime", &Sst::get_FallTime, &Sst::put_FallTime, 2.5, "0"),
      Prop(0, "SoftStart.FallEnabled", &Sst::get_FallEnabled, &Sst::put_FallEnabled, VARIANT_FALSE, "-1"),
  };
}

// Gives the suite its name; the base's SetUp initializes a new simulating driver for each test, so
// no stored value carries over from one test to the next.
class PhaseSimulation : public phase_test::SimulatedTest {};

// The first pass checks each default just before its own put, with the earlier entries already
// stored, so a put that spilled into a later entry can show up there as a wrong default.
TEST_F(PhaseSimulation, PropertiesAnswerTheirDefaultUntilSetThenTheStoredValueUntilReset) {
  const std::vector<Property> properties = Properties();
  for (const Property& p : properties) {
    SCOPED_TRACE(p.name);
    phase_test::ExpectUnsetThenStored(driver, p);
  }
  // Reset runs once, after all the puts, so the second pass shows that it clears the whole table
  // and not just the last value. If it fails, the assertion ends the test, as the checks below
  // would mean nothing.
  ASSERT_EQ(driver.Reset(), S_OK);
  for (const Property& p : properties) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.get(driver), p.unset);
  }
}

// Two puts are made, 50 on phase 1 and 12 on phase 2, and the remaining reads must still answer
// the default "0".
TEST_F(PhaseSimulation, EachPhaseAndEachInterfaceKeepsItsOwnValues) {
  EXPECT_EQ(driver.Get<P>(1)->put_VoltageLevel(50), S_OK);
  EXPECT_EQ(driver.Get<O>(2)->put_Enable(12), S_OK);
  EXPECT_EQ(Getter(1, &P::get_VoltageLevel)(driver), "50");
  // The same member on the other phases: a value stored per member name alone would answer "50"
  // here.
  EXPECT_EQ(Getter(2, &P::get_VoltageLevel)(driver), "0");
  EXPECT_EQ(Getter(3, &P::get_VoltageLevel)(driver), "0");
  EXPECT_EQ(Getter(2, &O::get_Enable)(driver), "12");
  // Operation and Questionable both have an Enable. Reading the second on phase 2 shows that the
  // interface, and not just the phase and the member name, is part of what keeps values apart.
  EXPECT_EQ(Getter(2, &Qs::get_Enable)(driver), "0");
  EXPECT_EQ(Getter(1, &O::get_Enable)(driver), "0");
  EXPECT_EQ(Getter(3, &O::get_Enable)(driver), "0");
}

TEST_F(PhaseSimulation, ConditionRegistersAnswerZero) {
  for (int phase = 1; phase <= 3; ++phase) {
    // A failed call would come back as "hr=0x..." text, so matching "0" checks success and value
    // together.
    EXPECT_EQ(Getter(phase, &O::get_Condition)(driver), "0");
    EXPECT_EQ(Getter(phase, &Qs::get_Condition)(driver), "0");
  }
}

// Measurements, the all-phase impedance methods and the output-off phase
// control have no simulation branch: the session is not open, so message 12,
// and no output is written.
TEST_F(PhaseSimulation, MembersWithoutASimulationBranchFailAndLeaveTheirOutputs) {
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  // A marker address that is compared but must not be dereferenced or passed to Text, which would
  // try to destroy it. Starting from null would hide a member that sets its output to null. The
  // calls below are made directly because Getter starts from an empty value and drops it on
  // failure.
  SAFEARRAY* const untouched = reinterpret_cast<SAFEARRAY*>(0x1);
  SAFEARRAY* values = untouched;
  EXPECT_EQ(driver.Get<P>(1)->Fetch(VarndelTolboMeasItemVoltageAC, &values), notInitialized);
  EXPECT_EQ(driver.Get<P>(2)->FetchArray(VarndelTolboHarmItemVoltagePhase, &values), notInitialized);
  EXPECT_EQ(driver.Get<P>(3)->Measure(VarndelTolboMeasItemAll, &values), notInitialized);
  EXPECT_EQ(driver.Get<P>(1)->MeasureArray(VarndelTolboHarmItemCurrentAmplitude, &values), notInitialized);
  EXPECT_EQ(driver.Get<Imp>(0)->QueryReals(&values), notInitialized);
  // One check covers the five calls above, since they share the variable.
  EXPECT_EQ(values, untouched);
  // Two different nonzero values, so that clearing, swapping or overwriting either output shows.
  double min = 7, max = 8;
  EXPECT_EQ(driver.Get<Imp>(0)->QueryReactivesMinMax(&min, &max), notInitialized);
  EXPECT_EQ(min, 7);
  EXPECT_EQ(max, 8);
  EXPECT_EQ(driver.Get<Imp>(0)->Reals(1, 2, 3), notInitialized);
  // Setter and Getter answer text, so the expected code is formatted the same way before
  // comparing.
  EXPECT_EQ(Setter(0, &Ctl::put_OffLevel, 22.5)(driver), FailureText(notInitialized));
  EXPECT_EQ(Getter(0, &Ctl::get_OffEnabled)(driver), FailureText(notInitialized));
}

}  // namespace
