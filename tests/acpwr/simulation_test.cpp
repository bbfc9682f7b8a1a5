// The class-compliant phase members while the driver simulates: defaults,
// values kept apart per phase and per interface, Reset, the trip flags, and
// the methods without a simulation branch.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "core/ivi_interfaces.h"
#include "core/message_ids.h"
#include "outputphase/interfaces.h"
#include "tests/outputphase/phase_checks.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::Getter;

using Cur = IIviACPwrCurrentProtection;
using Vlt = IIviACPwrVoltageProtection;
using Imp = IIviACPwrImpedance;

using phase_test::Property;

using phase_test::Prop;

// Booleans answer TRUE until set and keep a value without a token as it is.
std::vector<Property> Properties(int number) {
  return {
      Prop(number, "Current.Delay", &Cur::get_Delay, &Cur::put_Delay, 0.25, "0"),
      Prop(number, "Current.Enabled", &Cur::get_Enabled, &Cur::put_Enabled, VARIANT_BOOL{2}, "-1"),
      Prop(number, "Current.Threshold", &Cur::get_Threshold, &Cur::put_Threshold, 12.5, "0"),
      Prop(number, "Voltage.OverEnabled", &Vlt::get_OverEnabled, &Vlt::put_OverEnabled, VARIANT_FALSE, "-1"),
      Prop(number, "Voltage.OverLimit", &Vlt::get_OverLimit, &Vlt::put_OverLimit, 300.5, "0"),
      Prop(number, "Voltage.UnderEnabled", &Vlt::get_UnderEnabled, &Vlt::put_UnderEnabled, VARIANT_BOOL{5}, "-1"),
      Prop(number, "Voltage.UnderLimit", &Vlt::get_UnderLimit, &Vlt::put_UnderLimit, 80.5, "0"),
      Prop(number, "Impedance.Inductive", &Imp::get_Inductive, &Imp::put_Inductive, 0.5, "0"),
      Prop(number, "Impedance.Enabled", &Imp::get_Enabled, &Imp::put_Enabled, VARIANT_FALSE, "-1"),
      Prop(number, "Impedance.Resistive", &Imp::get_Resistive, &Imp::put_Resistive, 2.0, "0"),
  };
}

class ClassCompliantSimulation : public phase_test::SimulatedTest {};

TEST_F(ClassCompliantSimulation, PropertiesAnswerTheirDefaultUntilSetThenTheStoredValueUntilReset) {
  for (int number = 1; number <= 3; ++number) {
    for (const Property& p : Properties(number)) {
      SCOPED_TRACE(std::string(p.name) + " on phase " + std::to_string(number));
      phase_test::ExpectUnsetThenStored(driver, p);
    }
  }
  ASSERT_EQ(driver.Reset(), S_OK);
  for (int number = 1; number <= 3; ++number) {
    for (const Property& p : Properties(number)) {
      SCOPED_TRACE(std::string(p.name) + " on phase " + std::to_string(number));
      EXPECT_EQ(p.get(driver), p.unset);
    }
  }
}

// The commands name no phase, yet each item keeps its own values, and the
// instrument-specific interface keeps its own under its own keys.
TEST_F(ClassCompliantSimulation, EachPhaseAndEachInterfaceKeepsItsOwnValues) {
  EXPECT_EQ(driver.Get<Imp>(1)->put_Resistive(2.0), S_OK);
  EXPECT_EQ(driver.Get<Cur>(3)->put_Threshold(7.5), S_OK);
  EXPECT_EQ(Getter(1, &Imp::get_Resistive)(driver), "2");
  EXPECT_EQ(Getter(2, &Imp::get_Resistive)(driver), "0");
  EXPECT_EQ(Getter(3, &Cur::get_Threshold)(driver), "7.5");
  EXPECT_EQ(Getter(1, &Cur::get_Threshold)(driver), "0");
  EXPECT_EQ(Getter(1, &IVarndelTolboOutputPhase::get_ImpedanceReal)(driver), "0");
  EXPECT_EQ(Getter(3, &IVarndelTolboOutputPhase::get_CurrentPeakUpper)(driver), "0");
  EXPECT_EQ(driver.Get<IVarndelTolboOutputPhase>(2)->put_ImpedanceReal(0.3), S_OK);
  EXPECT_EQ(Getter(2, &Imp::get_Resistive)(driver), "0");
}

TEST_F(ClassCompliantSimulation, TripFlagsAnswerTrue) {
  for (int number = 1; number <= 3; ++number) {
    EXPECT_EQ(Getter(number, &Cur::get_Tripped)(driver), "-1");
    EXPECT_EQ(Getter(number, &Vlt::get_Tripped)(driver), "-1");
  }
}

// Configure, Reset and QueryCapabilities have no simulation branch: the
// session was never opened, so message 12, and nothing is stored or read.
TEST_F(ClassCompliantSimulation, MethodsWithoutASimulationBranchFailWithMessage12) {
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  EXPECT_EQ(driver.Get<Imp>(2)->put_Resistive(1.25), S_OK);
  EXPECT_EQ(driver.Get<Cur>(1)->Configure(VARIANT_TRUE, 12.5, 0.25), notInitialized);
  EXPECT_EQ(driver.Get<Cur>(2)->Reset(), notInitialized);
  EXPECT_EQ(driver.Get<Vlt>(3)->Configure(VARIANT_TRUE, VARIANT_TRUE, 80, 300), notInitialized);
  EXPECT_EQ(driver.Get<Vlt>(1)->Reset(), notInitialized);
  EXPECT_EQ(driver.Get<Imp>(2)->Configure(VARIANT_TRUE, 3.0, 0.5), notInitialized);
  EXPECT_NE(phase_test::TakeErrorDescription().find("A connection to the instrument has not been established."),
            std::string::npos);
  double rMin = 1, rMax = 2, lMin = 3, lMax = 4;
  EXPECT_EQ(driver.Get<Imp>(3)->QueryCapabilities(&rMin, &rMax, &lMin, &lMax), notInitialized);
  EXPECT_EQ(std::vector<double>({rMin, rMax, lMin, lMax}), std::vector<double>({1, 2, 3, 4}));
  EXPECT_EQ(Getter(2, &Imp::get_Resistive)(driver), "1.25");
  EXPECT_EQ(Getter(1, &Cur::get_Threshold)(driver), "0");
  EXPECT_EQ(Getter(2, &Imp::get_Enabled)(driver), "-1");
}

// Simulation switched on after a real Initialize: the kept properties and
// the trip flags answer from the store, the methods still reach the
// instrument.
TEST(ClassCompliantSimulationLater, MethodsReachTheInstrumentWhilePropertiesAreKept) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  emulator->set_setting("STAT:QUES:COND", 0, "0");
  ASSERT_EQ(driver.Get<IIviDriverOperation>(0)->put_Simulate(VARIANT_TRUE), S_OK);
  emulator->clear_received();
  EXPECT_EQ(driver.Get<Cur>(2)->put_Delay(0.5), S_OK);
  EXPECT_EQ(Getter(2, &Cur::get_Tripped)(driver), "-1");
  EXPECT_EQ(driver.Get<Cur>(2)->Configure(VARIANT_TRUE, 12.3456789, 0.25), S_OK);
  double rMin = 0, rMax = 0, lMin = 0, lMax = 0;
  EXPECT_EQ(driver.Get<Imp>(2)->QueryCapabilities(&rMin, &rMax, &lMin, &lMax), S_OK);
  EXPECT_EQ(lMax, 1.5);
  EXPECT_EQ(emulator.commands(),
            (std::vector<std::string>{"CURR:PEAK 12.346;PROT:STAT 1;TRIP:DEL 0.25",
                                      "OUTP:IMP:REAC? MIN,(@2);REAC? MAX,(@2);REAL? MIN,(@2);REAL? MAX,(@2)"}));
  EXPECT_EQ(Getter(2, &Cur::get_Delay)(driver), "0.5");
}

}  // namespace
