// Every class-compliant phase member against the emulator through a real
// socket, on each of the three phases: the exact message it sends (the same
// from every phase, but for the phase number of QueryCapabilities), the
// value it reads and what the instrument holds afterwards.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "tests/acpwr/phase_wire_cases.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/member_coverage.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::FailureText;
using phase_test::Text;

using Cur = IIviACPwrCurrentProtection;
using Vlt = IIviACPwrVoltageProtection;
using Imp = IIviACPwrImpedance;
// Holds a table of calls with the exact message each one puts on the wire, and runs it against an
// emulator on all three phases. A row names the member, its arguments, the expected message, the
// expected result and, where given, a setting the instrument holds. Cases() builds the rows
// through the phase_wire helpers and Capabilities(). One test runs the rows, a second checks the
// table against the members of the three interfaces, and a third reads the limits with a different
// reply on one phase.
constexpr VARIANT_BOOL kTrue = VARIANT_TRUE;
constexpr VARIANT_BOOL kFalse = VARIANT_FALSE;

using phase_wire::Get;
using phase_wire::Held;
using phase_wire::Method;
using phase_wire::Put;
using phase_wire::WireCase;

// Builds the row for QueryCapabilities, whose four outputs are folded into one text such as "R
// 0..1 L 0..1.5", so that a single comparison covers them all. In the wire text "(@n)" marks the
// place of the phase number.
WireCase Capabilities(std::string_view wire, std::string_view result) {
  return {IidOf<Imp>, "QueryCapabilities",
          [](Driver& driver, int number) {
            // No expected limit is negative, so an output the driver failed to write shows up as
            // -1 in the text.
            double rMin = -1, rMax = -1, lMin = -1, lMax = -1;
            const HRESULT hr = driver.Get<Imp>(number)->QueryCapabilities(&rMin, &rMax, &lMin, &lMax);
            // Tests for S_OK and not just for success, so another success code also ends up as
            // failure text and breaks the comparison.
            return hr == S_OK ? "R " + Text(rMin) + ".." + Text(rMax) + " L " + Text(lMin) + ".." + Text(lMax)
                              : FailureText(hr);
          },
          wire, std::string(result)};
}

// Gives one or more rows per member. Members with a boolean or a number that changes its printed
// form have several, since those are the places where the wire text can differ.
std::vector<WireCase> Cases() {
  // Protection Configure rounds to five significant digits (12.3456789 goes out as 12.346,
  // 123456.7 as 1.2346e+05), while the property puts keep up to fifteen, so 1.0 / 3 becomes
  // 0.333333333333333. Impedance Configure keeps fifteen too. Switches go out as 1 or 0 and come
  // back as -1 or 0. In a combined message a header continues the path before it: after CURR:PEAK,
  // PROT:STAT means CURR:PROT:STAT. The colon in ";:VOLT:PROT:UPP" returns to the root, so the
  // order of the parts matters.
  return {
      // Current protection: Configure sends the threshold first, with five
      // significant digits, and its relative headers reach the protection.
      Method("Configure", &Cur::Configure, std::tuple{kTrue, 12.3456789, 0.25},
             "CURR:PEAK 12.346;PROT:STAT 1;TRIP:DEL 0.25", "ok", {"CURR:PROT:TRIP:DEL", "0.25"}),
      Method("Configure", &Cur::Configure, std::tuple{kFalse, 123456.7, 1e-05},
             "CURR:PEAK 1.2346e+05;PROT:STAT 0;TRIP:DEL 1e-05", "ok", {"CURR:PROT:STAT", "0"}),
      Method("Configure", &Cur::Configure, std::tuple{VARIANT_BOOL{1}, 0.5, 2.0},
             "CURR:PEAK 0.5;PROT:STAT 1;TRIP:DEL 2", "ok", {"CURR:PEAK", "0.5"}),
      Method("Reset", &Cur::Reset, std::tuple{}, "OUTP:PROT:CLE"),
      Get("get_Delay", &Cur::get_Delay, "CURR:PROT:TRIP:DEL?", {"CURR:PROT:TRIP:DEL", "0.125"}, "0.125"),
      Put("put_Delay", &Cur::put_Delay, 1.0 / 3, "CURR:PROT:TRIP:DEL 0.333333333333333",
          {"CURR:PROT:TRIP:DEL", "0.333333333333333"}),
      Get("get_Enabled", &Cur::get_Enabled, "CURR:PROT:STAT?", {"CURR:PROT:STAT", "1"}, "-1"),
      Get("get_Enabled", &Cur::get_Enabled, "CURR:PROT:STAT?", {"CURR:PROT:STAT", "0"}, "0"),
      Put("put_Enabled", &Cur::put_Enabled, kTrue, "CURR:PROT:STAT 1", {"CURR:PROT:STAT", "1"}),
      Put("put_Enabled", &Cur::put_Enabled, VARIANT_BOOL{1}, "CURR:PROT:STAT 1"),
      Put("put_Enabled", &Cur::put_Enabled, kFalse, "CURR:PROT:STAT 0", {"CURR:PROT:STAT", "0"}),
      Get("get_Threshold", &Cur::get_Threshold, "CURR:PEAK?", {"CURR:PEAK", "12.5"}, "12.5"),
      Put("put_Threshold", &Cur::put_Threshold, 12.3456789, "CURR:PEAK 12.3456789",
          {"CURR:PEAK", "12.3456789"}),
      Get("get_Tripped", &Cur::get_Tripped, ":STAT:QUES:COND?", {"STAT:QUES:COND", "2"}, "-1"),
      // Voltage protection: OverEnabled is never sent, and the over limit of
      // Configure goes to another header than the OverLimit property's.
      Method("Configure", &Vlt::Configure, std::tuple{kFalse, kTrue, 80.123456, 300.5},
             "VOLT:PROT:LOW 80.123;LOW:STAT 0;:VOLT:PROT:UPP 300.5", "ok", {"VOLT:PROT:UPP", "300.5"}),
      Method("Configure", &Vlt::Configure, std::tuple{kTrue, kFalse, 80.123456, 300.5},
             "VOLT:PROT:LOW 80.123;LOW:STAT 1;:VOLT:PROT:UPP 300.5", "ok", {"VOLT:PROT:LOW:STAT", "1"}),
      Method("Configure", &Vlt::Configure, std::tuple{kFalse, VARIANT_BOOL{2}, 123456.7, 1e-05},
             "VOLT:PROT:LOW 1.2346e+05;LOW:STAT 0;:VOLT:PROT:UPP 1e-05", "ok",
             {"VOLT:PROT:LOW", "1.2346e+05"}),
      Method("Reset", &Vlt::Reset, std::tuple{}, "OUTP:PROT:CLE"),
      Get("get_OverEnabled", &Vlt::get_OverEnabled, "", {}, "-1"),
      Put("put_OverEnabled", &Vlt::put_OverEnabled, kFalse, ""),
      Get("get_OverLimit", &Vlt::get_OverLimit, "VOLT:PROT:PEAK:UPP?", {"VOLT:PROT:PEAK:UPP", "310"}, "310"),
      Put("put_OverLimit", &Vlt::put_OverLimit, 305.5, "VOLT:PROT:PEAK:UPP 305.5",
          {"VOLT:PROT:PEAK:UPP", "305.5"}),
      Get("get_UnderEnabled", &Vlt::get_UnderEnabled, "VOLT:PROT:LOW:STAT?", {"VOLT:PROT:LOW:STAT", "1"},
          "-1"),
      Put("put_UnderEnabled", &Vlt::put_UnderEnabled, kFalse, "VOLT:PROT:LOW:STAT 0",
          {"VOLT:PROT:LOW:STAT", "0"}),
      Get("get_UnderLimit", &Vlt::get_UnderLimit, "VOLT:PROT:LOW?", {"VOLT:PROT:LOW", "80.5"}, "80.5"),
      Put("put_UnderLimit", &Vlt::put_UnderLimit, 80.123456, "VOLT:PROT:LOW 80.123456",
          {"VOLT:PROT:LOW", "80.123456"}),
      Get("get_Tripped", &Vlt::get_Tripped, ":STAT:QUES:COND?", {"STAT:QUES:COND", "1"}, "-1"),
      // Impedance: Configure sends the resistive part first.
      Method("Configure", &Imp::Configure, std::tuple{kTrue, 1.5, 0.25}, "OUTP:IMP:REAL 1.5;REAC 0.25;STAT 1",
             "ok", {"OUTP:IMP", "1"}),
      Method("Configure", &Imp::Configure, std::tuple{kFalse, 1.0 / 3, 1e-05},
             "OUTP:IMP:REAL 0.333333333333333;REAC 1e-05;STAT 0", "ok", {"OUTP:IMP:REAC", "1e-05"}),
      Capabilities("OUTP:IMP:REAC? MIN,(@n);REAC? MAX,(@n);REAL? MIN,(@n);REAL? MAX,(@n)", "R 0..1 L 0..1.5"),
      Get("get_Inductive", &Imp::get_Inductive, "OUTP:IMP:REAC?", {"OUTP:IMP:REAC", "0.25"}, "0.25"),
      Put("put_Inductive", &Imp::put_Inductive, 0.5, "OUTP:IMP:REAC 0.5", {"OUTP:IMP:REAC", "0.5"}),
      Get("get_Enabled", &Imp::get_Enabled, "OUTP:IMP?", {"OUTP:IMP", "1"}, "-1"),
      Put("put_Enabled", &Imp::put_Enabled, kFalse, "OUTP:IMP 0", {"OUTP:IMP", "0"}),
      Get("get_Resistive", &Imp::get_Resistive, "OUTP:IMP:REAL?", {"OUTP:IMP:REAL", "0.125"}, "0.125"),
      Put("put_Resistive", &Imp::put_Resistive, 2.0, "OUTP:IMP:REAL 2", {"OUTP:IMP:REAL", "2"}),
  };
}

TEST(ClassCompliantPhaseOnEmulator, EveryMemberSendsTheSameCommandFromEveryPhase) {
  // Declared before the driver so that it is destroyed after it: the driver still has its peer
  // while it shuts down.
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  // A call paired with the one message it is known to send. The table has rows with no message at
  // all, the OverEnabled getter and put, and for those an empty wire text is the expected result.
  const phase_wire::Marker marker{[](Driver& d) {
                                    double value = 0;
                                    return d.Get<Imp>(1)->get_Resistive(&value);
                                  },
                                  "OUTP:IMP:REAL?"};
  // The list of phases applies to the whole table, so a row must hold for phases 1, 2 and 3
  // without change.
  phase_wire::RunWireCases(emulator, driver, Cases(), {1, 2, 3}, marker);
}

// The table above misses no member of the three interfaces.
TEST(ClassCompliantPhaseOnEmulator, TheTableCoversEveryMember) {
  // The three interfaces share member names such as Configure, Reset and get_Tripped, so a name
  // alone does not identify a row; the interface has to be counted with it.
  vatolbo::test::ExpectTableCovers<Cur, Vlt, Imp>(Cases());
}

// The limits query carries the phase number, so each phase reads its own.
TEST(ClassCompliantPhaseOnEmulator, CapabilitiesAreReadInTheReplysOrderForTheCalledPhase) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  // Replaces two of the four replies, and only for phase 2; the other phases keep the emulator's
  // own limits.
  emulator->set_canned("OUTP:IMP:REAC", "MAX", 2, {"2.5", false});
  emulator->set_canned("OUTP:IMP:REAL", "MIN", 2, {"0.1", false});
  // For phase 2 the canned 2.5 must land in the inductive maximum and 0.1 in the resistive
  // minimum. Swapping the two pairs, or asking for the wrong phase, would change at least one of
  // these texts.
  const std::vector<std::string> expected = {"R 0..1 L 0..1.5", "R 0.1..1 L 0..2.5", "R 0..1 L 0..1.5"};
  for (int number = 1; number <= 3; ++number) {
    SCOPED_TRACE(number);
    // Borrows only the call from the row, so the wire and result texts can be empty. Phases count
    // from 1 and the vector from 0, hence the subtraction.
    EXPECT_EQ(Capabilities("", "").call(driver, number), expected[static_cast<size_t>(number - 1)]);
  }
}

}  // namespace
