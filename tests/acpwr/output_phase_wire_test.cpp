// Every member of the class-compliant output phase and DC generation
// against the emulator through a real socket, on each of the three phases:
// the one message it sends ("(@n)" for the phase number; the output switch
// and the voltage range name no phase), the value it reads and what the
// instrument holds afterwards. Members without an instrument command send
// nothing and answer E_NOTIMPL.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "platform/bstr.h"
#include "tests/acpwr/phase_wire_cases.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/member_coverage.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::FailureText;
using phase_test::Text;

using Out = IIviACPwrOutputPhase;
using Dc = IIviACPwrDCGeneration;
// E_NOTIMPL as FailureText writes it; the cases compare texts, so the spelling must match exactly.
constexpr const char* kNotImplemented = "hr=0x80004001";

using phase_wire::Get;
using phase_wire::Held;
using phase_wire::Method;
using phase_wire::Put;
using phase_wire::ValueText;
using phase_wire::WireCase;

// Answers the value only for S_OK and the HRESULT text otherwise, so one string comparison checks
// both the code and the value.
std::string Outcome(HRESULT hr, const std::string& value) { return phase_wire::HexFailures::Read(hr, value); }

// A member without a command: nothing sent, E_NOTIMPL, a getter's value 0.
template <class I, class V>
WireCase GetNothing(std::string_view member, HRESULT (I::*get)(V*)) {
  // The initialisers follow the field order of WireCase: interface, member name, call, message,
  // result. The empty message makes the runner check that nothing was sent.
  return {IidOf<I>, member,
          [=](Driver& driver, int number) {
            // Starts at 7 so that the getter has to write the 0 itself.
            V value = static_cast<V>(7);
            const HRESULT hr = (driver.Get<I>(number).Get()->*get)(&value);
            // A value other than 0 adds " value left" to the text, which then no longer equals the
            // expected failure.
            return FailureText(hr) + (value == V{} ? "" : " value left");
          },
          "", kNotImplemented};
}

// The getter answers the item itself through the interface J.
template <class J>
WireCase SubInterface(std::string_view member, HRESULT (Out::*get)(J**)) {
  // J is deduced from the getter's output type, and the result is compared with what the driver
  // hands out for J on the same phase.
  return {IidOf<Out>, member,
          [=](Driver& driver, int number) {
            ComPtr<J> itf;
            const HRESULT hr = (driver.Get<Out>(number).Get()->*get)(itf.ReleaseAndGetAddressOf());
            // Both sides are J pointers brought to IUnknown, so equal addresses mean the same
            // item. The test of itf comes first, so a null output reads as "another object" and
            // not as a match.
            const bool same = itf && static_cast<IUnknown*>(itf.Get()) ==
                                         static_cast<IUnknown*>(driver.Get<J>(number).Get());
            return Outcome(hr, same ? "the item" : "another object");
          },
          "", "the item"};
}

// The type is a plain number cast to the enum here, which keeps the table short. The wire text
// carries "(@n)", which the runner replaces with the phase number.
WireCase Fetch(int32_t type, std::string_view wire, std::string_view result) {
  return {IidOf<Out>, "FetchMeasurement",
          [=](Driver& driver, int number) {
            // An output left unwritten would read "-1", which no row expects.
            double value = -1;
            const HRESULT hr =
                driver.Get<Out>(number)->FetchMeasurement(static_cast<IviACPwrMeasurementTypeEnum>(type), &value);
            return Outcome(hr, Text(value));
          },
          wire, std::string(result)};
}

// Takes the type as a plain number so that the table can also pass values such as -1 and 5, for
// which the driver falls back to current amplitudes.
WireCase FetchArray(int32_t type, std::string_view wire, std::string_view result) {
  return {IidOf<Out>, "FetchMeasurementArray",
          [=](Driver& driver, int number) {
            SAFEARRAY* values = nullptr;
            const HRESULT hr = driver.Get<Out>(number)->FetchMeasurementArray(
                static_cast<IviACPwrMeasurementTypeArrayEnum>(type), &values);
            return Outcome(hr, Text(values));
          },
          wire, std::string(result)};
}

// setRange is put into the instrument before the call, while range is only the argument passed to
// it. The two are separate so that the table can show which one decides the answer.
WireCase RangeCapabilities(LONG range, std::string_view setRange, std::string_view result) {
  return {IidOf<Out>,
          "QueryVoltageRangeCapabilities",
          [=](Driver& driver, int number) {
            double min = -1, max = -1;
            BStr waveform = BStr::FromUtf8("SINE");
            const HRESULT hr = driver.Get<Out>(number)->QueryVoltageRangeCapabilities(range, waveform, &min, &max);
            // Joins both limits into one text, such as "0..157.5", so that a wrong minimum fails
            // the case as well.
            return Outcome(hr, Text(min) + ".." + Text(max));
          },
          "VOLT:RANG?",
          std::string(result),
          {"VOLT:RANG", setRange}};
}

// One builder serves the getter and the setter, since both must send nothing and answer E_NOTIMPL;
// put selects which one is called.
WireCase Waveform(std::string_view member, bool put) {
  return {IidOf<Out>, member,
          [=](Driver& driver, int number) {
            if (put) {
              BStr name = BStr::FromUtf8("SINE");
              return FailureText(driver.Get<Out>(number)->put_Waveform(name));
            }
            // A raw BSTR starting at null shows whether the failing getter handed out a string.
            BSTR name = nullptr;
            const HRESULT hr = driver.Get<Out>(number)->get_Waveform(&name);
            // Noted before the string is freed, because the pointer must not be used afterwards.
            // SysFreeString accepts null, so the usual case needs no branch.
            const bool left = name != nullptr;
            SysFreeString(name);
            return FailureText(hr) + (left ? " value left" : "");
          },
          "", kNotImplemented};
}

// The outputs of DC QueryCapabilities are not written.
WireCase DcCapabilities() {
  return {IidOf<Dc>, "QueryCapabilities",
          [](Driver& driver, int number) {
            // Unlike the getters, which must write 0, this method must leave its outputs alone, so
            // the expected text repeats the marks as "7..8".
            double min = 7, max = 8;
            const HRESULT hr = driver.Get<Dc>(number)->QueryCapabilities(1, &min, &max);
            return FailureText(hr) + " " + Text(min) + ".." + Text(max);
          },
          "", "hr=0x80004001 7..8"};
}

// The runner calls each row on each of the three phases. For get_CurrentLimit on phase 2 it sets
// CURR to 7.5 on channel 2, expects the single message "CURR? (@2)" and the result "7.5". A new
// member of either interface needs a row here, or the coverage test below fails.
std::vector<WireCase> Cases() {
  // Put deduces its value type from the member pointer and from the argument, and both must agree.
  // The typed constants ensure VARIANT_BOOL; for the same reason the double rows pass 12.0 and not
  // 12.
  const VARIANT_BOOL kTrue = VARIANT_TRUE, kFalse = VARIANT_FALSE;
  // In the capability rows, 157.5 gives the lower maximum, while 157.4 and 300 give 315, so a
  // nearby setting is not rounded to the low range. The limit of 1.0 / 3 pins the number format at
  // 15 significant digits. Rows without a trailing "(@n)" expect the same message from each phase.
  return {
      // The capabilities answer for the range the instrument is set to,
      // whatever range is asked.
      RangeCapabilities(0, "157.5", "0..157.5"),
      RangeCapabilities(7, "157.5", "0..157.5"),
      RangeCapabilities(1, "315", "0..315"),
      RangeCapabilities(0, "157.4", "0..315"),
      RangeCapabilities(0, "300", "0..315"),
      Method("RampCurrent", &Out::RampCurrent, std::tuple{1.0, 2.0, 0.5}, "", kNotImplemented),
      // The array types map to the per-phase harmonics; every type but 0, 3
      // and 4 reads current amplitudes.
      FetchArray(0, "FETC:ARR:CURR:HARM:PHAS? (@n)", "[0,-12.5,33,-48]"),
      FetchArray(1, "FETC:ARR:CURR:HARM? (@n)", "[2.5,0.12,0.06,0.03]"),
      FetchArray(2, "FETC:ARR:CURR:HARM? (@n)", "[2.5,0.12,0.06,0.03]"),
      FetchArray(3, "FETC:ARR:VOLT:HARM:PHAS? (@n)", "[0,1.5,-2.5,3.5]"),
      FetchArray(4, "FETC:ARR:VOLT:HARM? (@n)", "[100.1,0.4,0.2,0.1]"),
      FetchArray(5, "FETC:ARR:CURR:HARM? (@n)", "[2.5,0.12,0.06,0.03]"),
      FetchArray(-1, "FETC:ARR:CURR:HARM? (@n)", "[2.5,0.12,0.06,0.03]"),
      Method("RampVoltage", &Out::RampVoltage, std::tuple{100.0, 200.0, 1.5}, "", kNotImplemented),
      Method("AbortVoltageRamp", &Out::AbortVoltageRamp, std::tuple{}, "", kNotImplemented),
      // Each type the instrument measures, as its per-phase item.
      Fetch(0, "FETC:VOLT:AC? (@n)", "100.1"),
      Fetch(1, "FETC:CURR:AC? (@n)", "2.5"),
      Fetch(2, "FETC:FREQ? (@n)", "50"),
      Fetch(3, "FETC:VOLT? (@n)", "0.05"),
      Fetch(4, "FETC:CURR? (@n)", "0.01"),
      Fetch(5, "FETC:POW:AC:PFAC? (@n)", "0.989"),
      Fetch(6, "FETC:CURR:CRES? (@n)", "1.41"),
      Fetch(7, "FETC:CURR:AMPL:MAX? (@n)", "3.6"),
      Fetch(8, "FETC:POW:AC:APP? (@n)", "250.25"),
      Fetch(9, "FETC:POW:AC? (@n)", "247.5"),
      Fetch(10, "FETC:POW? (@n)", "0.2"),
      Fetch(12, "FETC:LTLV:AC? (@n)", "173.4"),
      Fetch(15, "FETC:CURR:HARM:THD? (@n)", "4.2"),
      Fetch(18, "FETC:VOLT:HARM:THD? (@n)", "0.8"),
      Method("AbortCurrentRamp", &Out::AbortCurrentRamp, std::tuple{}, "", kNotImplemented),
      // Current limit and voltage level are the per-phase commands.
      Get("get_CurrentLimit", &Out::get_CurrentLimit, "CURR? (@n)", {"CURR", "7.5", true}, "7.5"),
      Put("put_CurrentLimit", &Out::put_CurrentLimit, 12.0, "CURR 12, (@n)", {"CURR", "12", true}),
      Put("put_CurrentLimit", &Out::put_CurrentLimit, 1.0 / 3, "CURR 0.333333333333333, (@n)"),
      // The output switch is the instrument's, from any phase.
      Get("get_Enabled", &Out::get_Enabled, "OUTP?", {"OUTP", "1"}, "-1"),
      Get("get_Enabled", &Out::get_Enabled, "OUTP?", {"OUTP", "0"}, "0"),
      Put("put_Enabled", &Out::put_Enabled, kTrue, "OUTP 1", {"OUTP", "1"}),
      Put("put_Enabled", &Out::put_Enabled, kFalse, "OUTP 0", {"OUTP", "0"}),
      Get("get_NumVoltageRanges", &Out::get_NumVoltageRanges, "", {}, "2"),
      Get("get_VoltageLevel", &Out::get_VoltageLevel, "VOLT? (@n)", {"VOLT", "230.25", true}, "230.25"),
      Put("put_VoltageLevel", &Out::put_VoltageLevel, 100.5, "VOLT 100.5, (@n)", {"VOLT", "100.5", true}),
      Waveform("get_Waveform", false),
      Waveform("put_Waveform", true),
      GetNothing("get_PhaseAngle", &Out::get_PhaseAngle),
      Method("put_PhaseAngle", &Out::put_PhaseAngle, std::tuple{120.0}, "", kNotImplemented),
      Get("get_VoltageRange", &Out::get_VoltageRange, "VOLT:RANG?", {"VOLT:RANG", "157.5"}, "157.5"),
      Put("put_VoltageRange", &Out::put_VoltageRange, 315.0, "VOLT:RANG 315", {"VOLT:RANG", "315"}),
      SubInterface("get_Impedance", &Out::get_Impedance),
      SubInterface("get_CurrentProtection", &Out::get_CurrentProtection),
      SubInterface("get_VoltageProtection", &Out::get_VoltageProtection),
      SubInterface("get_DCGeneration", &Out::get_DCGeneration),
      GetNothing("get_VoltageRampBusy", &Out::get_VoltageRampBusy),
      GetNothing("get_CurrentRampBusy", &Out::get_CurrentRampBusy),
      // DC generation has no command at all.
      Method("Configure", &Dc::Configure, std::tuple{IviACPwrDCGenerationEnum{1}, 24.0}, "", kNotImplemented),
      DcCapabilities(),
      Method("ConfigureRange", &Dc::ConfigureRange, std::tuple{0.0, 100.0}, "", kNotImplemented),
      GetNothing("get_Mode", &Dc::get_Mode),
      Method("put_Mode", &Dc::put_Mode, std::tuple{IviACPwrDCGenerationEnum{2}}, "", kNotImplemented),
      GetNothing("get_DCVoltageLevel", &Dc::get_DCVoltageLevel),
      Method("put_DCVoltageLevel", &Dc::put_DCVoltageLevel, std::tuple{12.5}, "", kNotImplemented),
      GetNothing("get_RangeMin", &Dc::get_RangeMin),
      GetNothing("get_NumRanges", &Dc::get_NumRanges),
      GetNothing("get_RangeMax", &Dc::get_RangeMax),
  };
}

TEST(ClassCompliantOutputPhaseOnEmulator, EveryMemberSendsItsCommandFromEveryPhase) {
  // The emulator must outlive the driver connected to it, so it is declared first and destroyed
  // last.
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  // A silent member gives nothing to wait for, so the runner follows it with this query and
  // expects the query to be the only message received. After a write, its answer shows that the
  // instrument has already run the write. The range query suits both uses because it changes
  // nothing and names no phase.
  const phase_wire::Marker marker{[](Driver& d) {
                                    double value = 0;
                                    return d.Get<Out>(1)->get_VoltageRange(&value);
                                  },
                                  "VOLT:RANG?"};
  // The cases run in table order on one connection. A row that needs a certain instrument value
  // brings it along in its before field and does not rely on an earlier row.
  phase_wire::RunWireCases(emulator, driver, Cases(), {1, 2, 3}, marker);
}

// The table above misses no member of the two interfaces.
TEST(ClassCompliantOutputPhaseOnEmulator, TheTableCoversEveryMember) {
  // The cases are only built here, not called, so the test needs neither an emulator nor a driver.
  // It is given the interfaces and the member names each row carries.
  vatolbo::test::ExpectTableCovers<Out, Dc>(Cases());
}

// Each phase reads its own channel's measurement.
TEST(ClassCompliantOutputPhaseOnEmulator, EachPhaseFetchesItsOwnChannel) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  // The channels answer 171.5, 172.5 and 173.5. They differ from each other and from the
  // emulator's usual 173.4, so a reply from the wrong channel cannot pass.
  for (int number = 1; number <= 3; ++number)
    emulator->set_canned("FETC:LTLV:AC", "", number, {std::to_string(170 + number) + ".5", false});
  for (int number = 1; number <= 3; ++number) {
    SCOPED_TRACE(number);
    // Only the call of the case is used, so its message and result stay empty; type 12 is the one
    // that sends "FETC:LTLV:AC?".
    EXPECT_EQ(Fetch(12, "", "").call(driver, number), std::to_string(170 + number) + ".5");
  }
}

}  // namespace
