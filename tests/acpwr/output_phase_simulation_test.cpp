// The class-compliant output phase and DC generation while the driver
// simulates: kept values per phase and apart from the per-phase interface,
// Reset, the fixed answers, and the members without a simulation branch.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "core/ivi_interfaces.h"
#include "core/message_ids.h"
#include "outputphase/interfaces.h"
#include "platform/bstr.h"
#include "tests/outputphase/phase_checks.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Call;
using phase_test::Driver;
using phase_test::FailureText;
using phase_test::Getter;
using phase_test::Setter;
using phase_test::Text;

using Out = IIviACPwrOutputPhase;
using Dc = IIviACPwrDCGeneration;
using PerPhase = IVarndelTolboOutputPhase;

// A getter of a 32-bit value (counts, enums) as text.
template <class I, class V>
Call Getter32(int number, HRESULT (I::*get)(V*)) {
  // The lambda copies the number and the member pointer and asks the driver for the phase on every
  // call, so one Call can be run before a set, after it and again after Reset.
  return [=](Driver& driver) {
    // V{} starts at 0, so a getter that answers S_OK without writing its output would read as "0"
    // here.
    V value{};
    const HRESULT hr = (driver.Get<I>(number).Get()->*get)(&value);
    // std::to_string takes no scoped enum, and the cast to int32_t keeps the sign: a stored mode
    // of -10 reads "-10". Success means exactly S_OK; another success code such as S_FALSE goes to
    // FailureText.
    return hr == S_OK ? std::to_string(static_cast<int32_t>(value)) : FailureText(hr);
  };
}

// A BSTR needs an owner to free it, so this getter receives it in a BStr local to the call.
Call WaveformGetter(int number) {
  return [=](Driver& driver) {
    BStr name;
    const HRESULT hr = driver.Get<Out>(number)->get_Waveform(name.Receive());
    // The quotes make an empty waveform visible as '' and keep a name apart from a failure text.
    return hr == S_OK ? "'" + name.ToUtf8() + "'" : FailureText(hr);
  };
}

// The lambda keeps the pointer, not a copy of the characters, so text must outlive the Call; a
// string literal does.
Call WaveformSetter(int number, const char* text) {
  return [=](Driver& driver) {
    // The string is built anew for each call and ends with it, so the 'SINE' read later comes from
    // what the driver kept.
    BStr name = BStr::FromUtf8(text);
    const HRESULT hr = driver.Get<Out>(number)->put_Waveform(name);
    return hr == S_OK ? std::string("ok") : FailureText(hr);
  };
}

using phase_test::Property;

// Booleans answer TRUE until set; values are kept unchanged, also those
// without a token or outside the class's enum.
std::vector<Property> Properties(int number) {
  // Each row holds a name, the getter, the setter, the text expected before the set and the text
  // expected after it. Enabled has two rows: 0 shows that the TRUE default can be changed, and 2
  // that the raw VARIANT_BOOL is kept and not normalised to -1. The DC mode is -5 * number, so
  // phase 2 stores -10 and each phase gets a different value.
  return {
      {"CurrentLimit", Getter(number, &Out::get_CurrentLimit), Setter(number, &Out::put_CurrentLimit, 5.0), "0",
       "5"},
      {"Enabled", Getter(number, &Out::get_Enabled), Setter(number, &Out::put_Enabled, VARIANT_BOOL{0}), "-1", "0"},
      {"Enabled", Getter(number, &Out::get_Enabled), Setter(number, &Out::put_Enabled, VARIANT_BOOL{2}), "-1", "2"},
      {"VoltageLevel", Getter(number, &Out::get_VoltageLevel), Setter(number, &Out::put_VoltageLevel, 230.5), "0",
       "230.5"},
      {"Waveform", WaveformGetter(number), WaveformSetter(number, "SINE"), "''", "'SINE'"},
      {"PhaseAngle", Getter(number, &Out::get_PhaseAngle), Setter(number, &Out::put_PhaseAngle, 120.0), "0", "120"},
      {"VoltageRange", Getter(number, &Out::get_VoltageRange), Setter(number, &Out::put_VoltageRange, 157.5), "0",
       "157.5"},
      {"DC Mode", Getter32(number, &Dc::get_Mode),
       Setter(number, &Dc::put_Mode, static_cast<IviACPwrDCGenerationEnum>(-5 * number)), "0",
       std::to_string(-5 * number)},
      {"DC Level", Getter(number, &Dc::get_DCVoltageLevel), Setter(number, &Dc::put_DCVoltageLevel, 24.5), "0",
       "24.5"},
  };
}

// Gives these tests their own suite name; the driver they use is a member of the base fixture.
class ClassOutputPhaseSimulation : public phase_test::SimulatedTest {};

// Runs each row on each phase as one cycle: reset, default, set, stored value, reset, default
// again.
TEST_F(ClassOutputPhaseSimulation, PropertiesAnswerTheirDefaultUntilSetThenTheStoredValueUntilReset) {
  for (int number = 1; number <= 3; ++number) {
    for (const Property& p : Properties(number)) {
      SCOPED_TRACE(std::string(p.name) + " on phase " + std::to_string(number));
      // The rows share one driver, so each must start from the defaults: the second Enabled row
      // expects -1 before its set, although the first one stored 0.
      ASSERT_EQ(driver.Reset(), S_OK);
      phase_test::ExpectUnsetThenStored(driver, p);
      // This second Reset follows the store, so the check below fails if Reset leaves the stored
      // value in place.
      ASSERT_EQ(driver.Reset(), S_OK);
      EXPECT_EQ(p.get(driver), p.unset);
    }
  }
}

// Level and limit share their commands with the per-phase interface, yet
// each interface and each phase keeps its own values.
TEST_F(ClassOutputPhaseSimulation, EachPhaseAndEachInterfaceKeepsItsOwnValues) {
  // The three writes go to different phases through different interfaces, and the reads below look
  // at the written value and at its neighbours.
  EXPECT_EQ(driver.Get<Out>(1)->put_CurrentLimit(5.0), S_OK);
  EXPECT_EQ(driver.Get<PerPhase>(3)->put_VoltageLevel(99.5), S_OK);
  EXPECT_EQ(driver.Get<Dc>(2)->put_Mode(IviACPwrDCGenerationEnum{1}), S_OK);
  EXPECT_EQ(Getter(1, &Out::get_CurrentLimit)(driver), "5");
  // Phase 2 still answers the default, so the limit of 5 is not shared between phases.
  EXPECT_EQ(Getter(2, &Out::get_CurrentLimit)(driver), "0");
  // Same phase and same property through the other interface: 0 shows that the class value did not
  // cross over.
  EXPECT_EQ(Getter(1, &PerPhase::get_CurrentLimit)(driver), "0");
  // The opposite direction: 99.5 written through the per-phase interface on phase 3 must not
  // appear in the class interface.
  EXPECT_EQ(Getter(3, &Out::get_VoltageLevel)(driver), "0");
  EXPECT_EQ(Getter(3, &PerPhase::get_VoltageLevel)(driver), "99.5");
  EXPECT_EQ(Getter32(2, &Dc::get_Mode)(driver), "1");
  EXPECT_EQ(Getter32(1, &Dc::get_Mode)(driver), "0");
  EXPECT_EQ(Getter32(3, &Dc::get_Mode)(driver), "0");
}

TEST_F(ClassOutputPhaseSimulation, FixedAnswersNeedNoInstrument) {
  for (int number = 1; number <= 3; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(Getter32(number, &Out::get_NumVoltageRanges)(driver), "2");
    // Both busy flags answer VARIANT_TRUE here, read as -1, while without simulation the same
    // getters answer E_NOTIMPL.
    EXPECT_EQ(Getter(number, &Out::get_VoltageRampBusy)(driver), "-1");
    EXPECT_EQ(Getter(number, &Out::get_CurrentRampBusy)(driver), "-1");
    EXPECT_EQ(Getter(number, &Dc::get_RangeMin)(driver), "0");
    EXPECT_EQ(Getter32(number, &Dc::get_NumRanges)(driver), "0");
    EXPECT_EQ(Getter(number, &Dc::get_RangeMax)(driver), "0");
    // Both start at -1, a value the call does not answer, so the 0 expected for min proves that it
    // was written.
    double min = -1, max = -1;
    // Index 3 lies beyond the two ranges reported above and the waveform is null, yet the answer
    // is still 0 to 315: neither argument is needed for it.
    EXPECT_EQ(driver.Get<Out>(number)->QueryVoltageRangeCapabilities(3, nullptr, &min, &max), S_OK);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 315);
  }
}

// Methods have no simulation branch: the ramps and DC methods answer
// E_NOTIMPL, DC Configure stores nothing, and the fetches need the session
// that was never opened.
TEST_F(ClassOutputPhaseSimulation, MethodsWithoutASimulationBranch) {
  ComPtr<Out> phase = driver.Get<Out>(2);
  ComPtr<Dc> dc = driver.Get<Dc>(2);
  EXPECT_EQ(phase->RampCurrent(1, 2, 3), E_NOTIMPL);
  EXPECT_EQ(phase->RampVoltage(1, 2, 3), E_NOTIMPL);
  EXPECT_EQ(phase->AbortVoltageRamp(), E_NOTIMPL);
  EXPECT_EQ(phase->AbortCurrentRamp(), E_NOTIMPL);

  // Mode 2 and level 12.5 are stored first, so the failing Configure(7, 48) has something it could
  // overwrite; both are read back at the end of this block.
  EXPECT_EQ(dc->put_Mode(IviACPwrDCGenerationEnum{2}), S_OK);
  EXPECT_EQ(dc->put_DCVoltageLevel(12.5), S_OK);
  EXPECT_EQ(dc->Configure(IviACPwrDCGenerationEnum{7}, 48.0), E_NOTIMPL);
  EXPECT_EQ(dc->ConfigureRange(0, 100), E_NOTIMPL);
  // 7 and 8 are marks: finding them unchanged shows that the failing query leaves its outputs
  // alone.
  double min = 7, max = 8;
  EXPECT_EQ(dc->QueryCapabilities(0, &min, &max), E_NOTIMPL);
  EXPECT_EQ(min, 7);
  EXPECT_EQ(max, 8);
  EXPECT_EQ(Getter32(2, &Dc::get_Mode)(driver), "2");
  EXPECT_EQ(Getter(2, &Dc::get_DCVoltageLevel)(driver), "12.5");

  // The expected code comes from the driver's own message table, so the test follows the table if
  // the code changes.
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  double value = 7;
  SAFEARRAY* values = nullptr;
  // The fetches must fail with this code and not with E_NOTIMPL, and leave both the 7 and the null
  // array as they were.
  EXPECT_EQ(phase->FetchMeasurement(static_cast<IviACPwrMeasurementTypeEnum>(0), &value), notInitialized);
  EXPECT_EQ(phase->FetchMeasurementArray(static_cast<IviACPwrMeasurementTypeArrayEnum>(0), &values), notInitialized);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(values, nullptr);
}

// Simulation switched on after a real Initialize: the kept properties and
// the range capabilities answer without I/O, the fetches reach the
// instrument.
TEST(ClassOutputPhaseSimulationLater, FetchesReachTheInstrumentWhilePropertiesAreKept) {
  // Declared before the driver so that it is destroyed after it; the driver's connection then ends
  // while the emulator still exists.
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  // The instrument is put on the 157.5 range, so a capability query that really asked it would
  // give 157.5 and not the 315 expected below.
  emulator->set_setting("VOLT:RANG", 0, "157.5");
  // Simulate is switched on only after Initialize has opened the session, which the fetches below
  // still need.
  ASSERT_EQ(driver.Get<IIviDriverOperation>(0)->put_Simulate(VARIANT_TRUE), S_OK);
  // Drops what Initialize and the switch sent, so that the list compared at the end holds only
  // this test's messages.
  emulator->clear_received();
  ComPtr<Out> phase = driver.Get<Out>(3);
  EXPECT_EQ(phase->put_VoltageLevel(120), S_OK);
  EXPECT_EQ(Getter(3, &Out::get_VoltageLevel)(driver), "120");
  // Enabled was not set, so it answers the simulated default TRUE without an "OUTP?" query.
  EXPECT_EQ(Getter(3, &Out::get_Enabled)(driver), "-1");
  double min = -1, max = -1;
  EXPECT_EQ(phase->QueryVoltageRangeCapabilities(0, nullptr, &min, &max), S_OK);
  EXPECT_EQ(max, 315);
  double value = 0;
  EXPECT_EQ(phase->FetchMeasurement(static_cast<IviACPwrMeasurementTypeEnum>(1), &value), S_OK);
  EXPECT_EQ(value, 2.5);
  SAFEARRAY* values = nullptr;
  EXPECT_EQ(phase->FetchMeasurementArray(static_cast<IviACPwrMeasurementTypeArrayEnum>(4), &values), S_OK);
  EXPECT_EQ(Text(values), "[100.1,0.4,0.2,0.1]");
  // The exact list proves both halves: the two fetches arrived in order, and the level, Enabled
  // and range calls sent nothing.
  EXPECT_EQ(emulator.commands(),
            (std::vector<std::string>{"FETC:CURR:AC? (@3)", "FETC:ARR:VOLT:HARM? (@3)"}));
}

}  // namespace
