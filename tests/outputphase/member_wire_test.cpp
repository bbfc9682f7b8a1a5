// Every output-phase member against the emulator through a real socket: the
// exact message it sends and the value it reads back.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "outputphase/interfaces.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/member_coverage.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::FailureText;
using phase_test::Text;

using phase_test::Call;
using phase_test::Getter;
using phase_test::Setter;

// The instrument's value of a header on a channel before the call.
struct Setup {
  // Spelt as in the query but without the question mark and without a leading colon: the row that
  // expects ":VOLT:OFFS:LIM:LOW?" on the wire sets "VOLT:OFFS:LIM:LOW". An empty header means the
  // row sets nothing and relies on what the emulator already holds.
  std::string_view header;
  // 1 to 3 for a setting whose query names a phase as "(@n)", and then the same number the row
  // passes to Get, since the value would otherwise land on another phase. It stays 0 where the
  // query carries no channel list, which includes the ISUM registers.
  int channel = 0;
  // Reply text, not a number, so a row also pins how the driver parses it: "1.2345E+03" is read as
  // 1234.5, and the token "SOFT" as enumeration value 2.
  std::string_view value;
};

// One row of the table: what to prepare, what to call, and the two texts that must come out of it.
// The views point at string literals in Cases(), which live as long as the program; a view of a
// temporary std::string would dangle before the row is run.
struct WireCase {
  // Needed next to the member name because names repeat between interfaces: get_Enable exists on
  // both status registers, and get_Enabled on both the impedance and the all-phases interface.
  IID iid;
  // Spelt as the interface declares it, with the get_ or put_ prefix for a property and the bare
  // name for a method.
  std::string_view member;
  // Runs the member on the given driver and returns text: the value read, "ok", or the failure.
  // Folding all outcomes into one string lets a single comparison serve members of very different
  // signatures.
  Call call;
  // Compared character by character, spaces included. The instrument's commands differ here: CURR
  // is expected with ", (@2)" but CURR:PEAK with ",(@2)", so the separators must not be made
  // uniform.
  std::string_view wire;    // the one message sent
  // Booleans appear as -1 or 0, enumerations as their number, lists as "[a,b,c]" and pairs as
  // "min;max".
  std::string_view result;  // the value read, "ok" for a member that only writes
  // The default initializer leaves the struct an aggregate, so the helpers can build a row from
  // the first five values alone and get an empty setup.
  Setup setup{};
};

template <class I, class V>
WireCase Get(int number, std::string_view member, HRESULT (I::*get)(V*), std::string_view wire, Setup setup,
             std::string_view result) {
  // The parameters take the setup before the result, so that a table row reads in the order of
  // events, while the struct keeps the setup last. The two are swapped here.
  return {IidOf<I>, member, Getter(number, get), wire, result, setup};
}

// V is deduced from the member pointer and again from the value, and the two must agree exactly.
// That is why rows write int16_t{-3}, LONG{4} or 25.0: a plain 25 for a double member would not
// compile.
template <class I, class V>
WireCase Put(int number, std::string_view member, HRESULT (I::*put)(V), V value, std::string_view wire) {
  // No setup is given, because the message a setter sends is checked and not what the instrument
  // held before. The "ok" is the same word that Three and Do produce for a member that succeeds.
  return {IidOf<I>, member, Setter(number, put, value), wire, "ok"};
}

// For the measuring members, which take an item and hand back an array even for a single number:
// the current item on phase 1 gives "[2.5]", while the item for everything on phase 3 gives
// "[100.1,2.5,50]". There is no setup parameter, so the expected numbers are the emulator's own.
template <class I, class E>
WireCase Items(int number, std::string_view member, HRESULT (I::*read)(E, SAFEARRAY**), E item,
               std::string_view wire, std::string_view result) {
  // The lambda captures by value because it runs long after this helper has returned, when the
  // test walks the table. References to the member pointer, the item or the number would dangle by
  // then.
  return {IidOf<I>, member,
          [=](Driver& driver) {
            // Starts as null so that the member gets no existing array to deal with, and a fresh
            // variable is used each time the row is called.
            SAFEARRAY* values = nullptr;
            // Get<I>(number) picks the interface of that phase and .Get() takes the raw pointer
            // that ->* is applied to. The call sits in the same expression, so a temporary holder
            // returned by Get<I> lives until the member has returned.
            const HRESULT hr = (driver.Get<I>(number).Get()->*read)(item, &values);
            // Only S_OK counts as success; another success code such as S_FALSE also ends in the
            // failure text. The array is not looked at in that case. The failure text then differs
            // from the expected list, and the mismatch report shows why the call failed.
            return hr == S_OK ? Text(values) : FailureText(hr);
          },
          wire, result};
}

// For an all-phase member that returns one value per phase without taking an input. One message
// asks for all of them: "OUTP:IMP:REAL?" carries no channel list and is answered with
// "[0.1,0.2,0.3]", in phase order.
template <class I>
WireCase List(std::string_view member, HRESULT (I::*read)(SAFEARRAY**), std::string_view wire,
              std::string_view result) {
  // The setup stays empty, so the expected list is the one the emulator holds by itself. Rows
  // further up that set or write the reactance of a single phase do not change what is expected
  // here.
  return {IidOf<I>, member,
          [=](Driver& driver) {
            // Null on entry, as in Items; the array is created by the member.
            SAFEARRAY* values = nullptr;
            // Number 0 is fixed because the interface exists once for all phases, not once for
            // each of them.
            const HRESULT hr = (driver.Get<I>(0).Get()->*read)(&values);
            // Text is only called after S_OK, so it is never handed the null pointer of a refused
            // call.
            return hr == S_OK ? Text(values) : FailureText(hr);
          },
          wire, result};
}

// For members that ask for both ends of a range in one message, joined by a semicolon, such as
// "FREQ? MIN;FREQ? MAX". Two separate messages with the same queries would fail the test, which
// expects exactly one.
template <class I>
WireCase Pair(std::string_view member, HRESULT (I::*read)(double*, double*), std::string_view wire,
              std::string_view result) {
  // The limits come from the emulator without a setup: 40 and 500 for the frequency, for example,
  // give the result "40;500".
  return {IidOf<I>, member,
          [=](Driver& driver) {
            // No row expects -1, so an output that the member forgot to write shows up in the
            // text, as in "40;-1", instead of passing for a real limit of 0.
            double min = -1, max = -1;
            // The order of the two outputs is part of the check. For a range of 0 to 1.5, a member
            // that swapped them would give "1.5;0".
            const HRESULT hr = (driver.Get<I>(0).Get()->*read)(&min, &max);
            // The semicolon here is only the separator of the table's result text. It is added
            // after both replies have been parsed and does not come from the wire.
            return hr == S_OK ? Text(min) + ";" + Text(max) : FailureText(hr);
          },
          wire, result};
}

// For members that write one value to each phase at once: u goes to "(@1)", v to "(@2)" and w to
// "(@3)". The rows use three different values, so a mix-up of the phases changes the message.
template <class I>
WireCase Three(std::string_view member, HRESULT (I::*write)(double, double, double), double u, double v,
               double w, std::string_view wire) {
  // Both rows send one message with three parts, and only the first part has the full header:
  // "OUTP:IMP:REAC 1.5,(@1);REAC 2.5,(@2);REAC 3.5,(@3)". The form for the real parts has a space
  // after each comma, and the exact comparison keeps that difference.
  return {IidOf<I>, member,
          [=](Driver& driver) {
            // The captured values are doubles and reach the member unrounded. Shortening happens
            // in the driver: 1.0 / 3 for the third phase is expected as 0.333333333333333, with 15
            // significant digits.
            const HRESULT hr = (driver.Get<I>(0).Get()->*write)(u, v, w);
            // S_OK says nothing about the text that was sent. That is checked separately by the
            // test, against the wire column.
            return hr == S_OK ? std::string("ok") : FailureText(hr);
          },
          wire, "ok"};
}

// A method that only writes, with its inputs.
template <class I, class... A>
WireCase Do(std::string_view member, HRESULT (I::*act)(A...), std::type_identity_t<std::tuple<A...>> args,
            std::string_view wire) {
  // The input types A come from the member pointer alone; type_identity_t keeps the tuple out of
  // the deduction. A row can therefore give its inputs as a braced list, which converts to the
  // declared types, and a method without inputs takes {}.
  return {IidOf<I>, member,
          [=](Driver& driver) {
            I* itf = driver.Get<I>(0).Get();
            // Unpacks the tuple into the argument list; an empty tuple gives a call without
            // arguments. With {VarndelTolboChannelB, 0.5} the member gets the channel and the
            // gain, and "VOLT:EXT:INP:VPR:ADJ:GAIN 1,0.5" is expected. The values are copied out,
            // so the stored tuple stays intact and the row can be called again.
            const HRESULT hr = std::apply([&](A... a) { return (itf->*act)(a...); }, args);
            // Same success rule as in the reading helpers: a code other than S_OK turns into the
            // failure text and so differs from "ok".
            return hr == S_OK ? std::string("ok") : FailureText(hr);
          },
          wire, "ok"};
}

// A method that reads one value for its one input.
template <class I, class In, class V>
WireCase Ask(std::string_view member, HRESULT (I::*read)(In, V*), std::type_identity_t<In> input,
             std::string_view wire, Setup setup, std::string_view result) {
  // Setup and result are both parameters here, because the rows come in two kinds. The first
  // FetchTotal row sets "0.1" and reads it back; the per-channel queries pass {} and depend on the
  // Do row before them.
  return {IidOf<I>, member,
          [=](Driver& driver) {
            // V is a double, an enumeration or a VARIANT_BOOL depending on the row, and empty
            // braces give zero for each of these.
            V value{};
            // The input selects what is asked for and becomes part of the message: the channel in
            // "VOLT:EXT:INP:EXTDC:SIGN:POL? 2", or the header itself for the total powers, where
            // the item chooses between "FETC:POW:TOT?" and "FETC:POW:ACDC:REAC:TOT?".
            const HRESULT hr = (driver.Get<I>(0).Get()->*read)(input, &value);
            // The value is turned into text by its type, so a true VARIANT_BOOL reads as "-1"
            // although the wire carried "1".
            return hr == S_OK ? Text(value) : FailureText(hr);
          },
          wire, result, setup};
}

using P = IVarndelTolboOutputPhase;
using O = IVarndelTolboOutputPhaseStatusOperation;
using Qs = IVarndelTolboOutputPhaseStatusQuestionable;
using Imp = IVarndelTolboOutputPhasesImpedance;
using Ctl = IVarndelTolboOutputPhasesPhaseControl;
using Sst = IVarndelTolboOutputPhasesSoftStart;
using All = IVarndelTolboOutputPhases;
// Typed as VARIANT_BOOL, so Put deduces the same V from the value as from the member. VARIANT_TRUE
// is -1, which explains the "-1" in the results; the wire still expects "1". Separate rows pass
// VARIANT_BOOL{1} to pin that other nonzero values are sent as "1" as well.
constexpr VARIANT_BOOL kTrue = VARIANT_TRUE;
constexpr VARIANT_BOOL kFalse = VARIANT_FALSE;

// The rows share one driver and one emulator and run from top to bottom, so their order matters.
// VoltageExtInpVProgState is written true, queried as -1, written false and queried as 0; sorting
// the rows by member would break this. A new row without a setup must be placed with what earlier
// rows have stored in mind.
std::vector<WireCase> Cases() {
  // A member has several rows where one value would not settle its rule. An inverted token needs
  // both directions: for get_OnEnabled "0" reads as -1 and "1" as 0. A boolean reply of "10" must
  // also read as true. Numbers are chosen to show the formatting: 1234.5678901234567 goes out as
  // 1234.56789012346, 0.30000000000000004 as 0.3 and 0.00001 as 1e-05.
  return {
      // Measurements: the reply's numbers in order, one element each.
      Items(1, "Fetch", &P::Fetch, VarndelTolboMeasItemCurrentAC, "FETC:CURR:AC? (@1)", "[2.5]"),
      Items(3, "Fetch", &P::Fetch, VarndelTolboMeasItemAll, "FETC:ALL? (@3)", "[100.1,2.5,50]"),
      Items(2, "FetchArray", &P::FetchArray, VarndelTolboHarmItemVoltagePhase,
            "FETC:ARR:VOLT:HARM:PHAS? (@2)", "[0,1.5,-2.5,3.5]"),
      Items(2, "Measure", &P::Measure, VarndelTolboMeasItemFrequencey, "MEAS:FREQ? (@2)", "[50]"),
      Items(1, "Measure", &P::Measure, VarndelTolboMeasItemPowerACApparent, "MEAS:POW:AC:APP? (@1)",
            "[250.25]"),
      Items(1, "MeasureArray", &P::MeasureArray, VarndelTolboHarmItemCurrentAmplitude,
            "MEAS:ARR:CURR:HARM? (@1)", "[2.5,0.12,0.06,0.03]"),
      // Per-phase settings: separators as the instrument takes them.
      Get(1, "get_CurrentLimit", &P::get_CurrentLimit, "CURR? (@1)", {"CURR", 1, "4.5"}, "4.5"),
      Put(2, "put_CurrentLimit", &P::put_CurrentLimit, 7.25, "CURR 7.25, (@2)"),
      Get(3, "get_CurrentPeakLower", &P::get_CurrentPeakLower, "CURR:PEAK:LOW? (@3)",
          {"CURR:PEAK:LOW", 3, "-12"}, "-12"),
      Put(3, "put_CurrentPeakLower", &P::put_CurrentPeakLower, 25.0, "CURR:PEAK:LOW 25,(@3)"),
      Get(1, "get_CurrentPeakUpper", &P::get_CurrentPeakUpper, "CURR:PEAK? (@1)", {"CURR:PEAK", 1, "12.5"},
          "12.5"),
      Put(2, "put_CurrentPeakUpper", &P::put_CurrentPeakUpper, 12.5, "CURR:PEAK 12.5,(@2)"),
      Get(2, "get_ImpedanceReac", &P::get_ImpedanceReac, "OUTP:IMP:REAC? (@2)", {"OUTP:IMP:REAC", 2, "0.25"},
          "0.25"),
      Put(3, "put_ImpedanceReac", &P::put_ImpedanceReac, 0.5, "OUTP:IMP:REAC 0.5, (@3)"),
      Get(3, "get_ImpedanceReal", &P::get_ImpedanceReal, "OUTP:IMP:REAL? (@3)", {"OUTP:IMP:REAL", 3, "0.125"},
          "0.125"),
      Put(1, "put_ImpedanceReal", &P::put_ImpedanceReal, 0.1, "OUTP:IMP:REAL 0.1, (@1)"),
      Get(2, "get_TriggeredVoltageLevel", &P::get_TriggeredVoltageLevel, "VOLT:TRIG? (@2)",
          {"VOLT:TRIG", 2, "230"}, "230"),
      Put(1, "put_TriggeredVoltageLevel", &P::put_TriggeredVoltageLevel, 115.0, "VOLT:TRIG 115, (@1)"),
      Get(3, "get_VoltageLevel", &P::get_VoltageLevel, "VOLT? (@3)", {"VOLT", 3, "120.5"}, "120.5"),
      Put(2, "put_VoltageLevel", &P::put_VoltageLevel, 100.5, "VOLT 100.5, (@2)"),
      Put(1, "put_VoltageLevel", &P::put_VoltageLevel, 1.0 / 3, "VOLT 0.333333333333333, (@1)"),
      Put(3, "put_VoltageLevel", &P::put_VoltageLevel, 1e-05, "VOLT 1e-05, (@3)"),
      Get(1, "get_VoltageOffset", &P::get_VoltageOffset, "VOLT:OFFS? (@1)", {"VOLT:OFFS", 1, "-2.5"}, "-2.5"),
      Put(1, "put_VoltageOffset", &P::put_VoltageOffset, -2.5, "VOLT:OFFS -2.5,(@1)"),
      Get(2, "get_TriggeredVoltageOffset", &P::get_TriggeredVoltageOffset, "VOLT:OFFS:TRIG? (@2)",
          {"VOLT:OFFS:TRIG", 2, "1.5"}, "1.5"),
      Put(3, "put_TriggeredVoltageOffset", &P::put_TriggeredVoltageOffset, -1.0, "VOLT:OFFS:TRIG -1,(@3)"),
      Get(3, "get_FunctionBank", &P::get_FunctionBank, "FUNC:BANK? (@3)", {"FUNC:BANK", 3, "7"}, "7"),
      Put(1, "put_FunctionBank", &P::put_FunctionBank, int16_t{-3}, "FUNC:BANK -3, (@1)"),
      // Summary registers: the phase number inside the header.
      Get(1, "get_Condition", &O::get_Condition, "STAT:OPER:INST:ISUM1:COND?",
          {"STAT:OPER:INST:ISUM1:COND", 0, "512"}, "512"),
      Get(2, "get_Enable", &O::get_Enable, "STAT:OPER:INST:ISUM2:ENAB?",
          {"STAT:OPER:INST:ISUM2:ENAB", 0, "-32768"}, "-32768"),
      Put(2, "put_Enable", &O::put_Enable, int16_t{4}, "STAT:OPER:INST:ISUM2:ENAB 4"),
      Get(3, "get_NegativeTransition", &O::get_NegativeTransition, "STAT:OPER:INST:ISUM3:NTR?",
          {"STAT:OPER:INST:ISUM3:NTR", 0, "8"}, "8"),
      Put(3, "put_NegativeTransition", &O::put_NegativeTransition, int16_t{8}, "STAT:OPER:INST:ISUM3:NTR 8"),
      Get(1, "get_PositiveTransition", &O::get_PositiveTransition, "STAT:OPER:INST:ISUM1:PTR?",
          {"STAT:OPER:INST:ISUM1:PTR", 0, "16"}, "16"),
      Put(1, "put_PositiveTransition", &O::put_PositiveTransition, int16_t{-1},
          "STAT:OPER:INST:ISUM1:PTR -1"),
      Get(3, "get_Condition", &Qs::get_Condition, "STAT:QUES:INST:ISUM3:COND?", {}, "0"),
      Get(1, "get_Enable", &Qs::get_Enable, "STAT:QUES:INST:ISUM1:ENAB?",
          {"STAT:QUES:INST:ISUM1:ENAB", 0, "2"}, "2"),
      Put(2, "put_Enable", &Qs::put_Enable, int16_t{-32768}, "STAT:QUES:INST:ISUM2:ENAB -32768"),
      Get(2, "get_NegativeTransition", &Qs::get_NegativeTransition, "STAT:QUES:INST:ISUM2:NTR?",
          {"STAT:QUES:INST:ISUM2:NTR", 0, "3"}, "3"),
      Put(3, "put_NegativeTransition", &Qs::put_NegativeTransition, int16_t{32},
          "STAT:QUES:INST:ISUM3:NTR 32"),
      Get(3, "get_PositiveTransition", &Qs::get_PositiveTransition, "STAT:QUES:INST:ISUM3:PTR?",
          {"STAT:QUES:INST:ISUM3:PTR", 0, "64"}, "64"),
      Put(1, "put_PositiveTransition", &Qs::put_PositiveTransition, int16_t{1}, "STAT:QUES:INST:ISUM1:PTR 1"),
      // All-phase impedance: one message for the three phases.
      Pair("QueryReactivesMinMax", &Imp::QueryReactivesMinMax, "OUTP:IMP:REAC? MIN,(@1);REAC? MAX,(@1)",
           "0;1.5"),
      List("QueryReactives", &Imp::QueryReactives, "OUTP:IMP:REAC?", "[0.5,0.6,0.7]"),
      List("QueryReals", &Imp::QueryReals, "OUTP:IMP:REAL?", "[0.1,0.2,0.3]"),
      Three("Reactives", &Imp::Reactives, 1.5, 2.5, 3.5,
            "OUTP:IMP:REAC 1.5,(@1);REAC 2.5,(@2);REAC 3.5,(@3)"),
      Three("Reals", &Imp::Reals, 0.1, 0.2, 1.0 / 3,
            "OUTP:IMP:REAL 0.1, (@1);REAL 0.2, (@2);REAL 0.333333333333333, (@3)"),
      Pair("QueryRealsMinMax", &Imp::QueryRealsMinMax, "OUTP:IMP:REAL? MIN,(@1);REAL? MAX,(@1)", "0;1"),
      Get(0, "get_Enabled", &Imp::get_Enabled, "OUTP:IMP?", {"OUTP:IMP", 0, "1"}, "-1"),
      Get(0, "get_Enabled", &Imp::get_Enabled, "OUTP:IMP?", {"OUTP:IMP", 0, "10"}, "-1"),
      Get(0, "get_Enabled", &Imp::get_Enabled, "OUTP:IMP?", {"OUTP:IMP", 0, "0"}, "0"),
      Put(0, "put_Enabled", &Imp::put_Enabled, kTrue, "OUTP:IMP 1"),
      Put(0, "put_Enabled", &Imp::put_Enabled, VARIANT_BOOL{1}, "OUTP:IMP 1"),
      Put(0, "put_Enabled", &Imp::put_Enabled, kFalse, "OUTP:IMP 0"),
      // Phase control: output-on has the inverted tokens.
      Get(0, "get_OffEnabled", &Ctl::get_OffEnabled, "OUTP:PHAS:OFF?", {"OUTP:PHAS:OFF", 0, "1"}, "-1"),
      Put(0, "put_OffEnabled", &Ctl::put_OffEnabled, kTrue, "OUTP:PHAS:OFF 1"),
      Get(0, "get_OffLevel", &Ctl::get_OffLevel, "OUTP:PHAS:OFF:LEV?", {"OUTP:PHAS:OFF:LEV", 0, "22.5"},
          "22.5"),
      Put(0, "put_OffLevel", &Ctl::put_OffLevel, 22.5, "OUTP:PHAS:OFF:LEV 22.5"),
      Get(0, "get_OnEnabled", &Ctl::get_OnEnabled, "OUTP:PHAS:ON?", {"OUTP:PHAS:ON", 0, "0"}, "-1"),
      Get(0, "get_OnEnabled", &Ctl::get_OnEnabled, "OUTP:PHAS:ON?", {"OUTP:PHAS:ON", 0, "1"}, "0"),
      Put(0, "put_OnEnabled", &Ctl::put_OnEnabled, kTrue, "OUTP:PHAS:ON 0"),
      Put(0, "put_OnEnabled", &Ctl::put_OnEnabled, kFalse, "OUTP:PHAS:ON 1"),
      Get(0, "get_OnLevel", &Ctl::get_OnLevel, "OUTP:PHAS:ON:LEV?", {"OUTP:PHAS:ON:LEV", 0, "90"}, "90"),
      Put(0, "put_OnLevel", &Ctl::put_OnLevel, 90.0, "OUTP:PHAS:ON:LEV 90"),
      // Soft start and soft stop.
      Get(0, "get_RiseEnabled", &Sst::get_RiseEnabled, "OUTP:SST?", {"OUTP:SST", 0, "1"}, "-1"),
      Put(0, "put_RiseEnabled", &Sst::put_RiseEnabled, kTrue, "OUTP:SST 1"),
      Get(0, "get_RiseTime", &Sst::get_RiseTime, "OUTP:SST:TIME?", {"OUTP:SST:TIME", 0, "0.1"}, "0.1"),
      Put(0, "put_RiseTime", &Sst::put_RiseTime, 0.1, "OUTP:SST:TIME 0.1"),
      Get(0, "get_FallTime", &Sst::get_FallTime, "OUTP:SST:TIME:FALL?", {"OUTP:SST:TIME:FALL", 0, "2.5"},
          "2.5"),
      Put(0, "put_FallTime", &Sst::put_FallTime, 1e-05, "OUTP:SST:TIME:FALL 1e-05"),
      Get(0, "get_FallEnabled", &Sst::get_FallEnabled, "OUTP:SST:FALL?", {"OUTP:SST:FALL", 0, "0"}, "0"),
      Put(0, "put_FallEnabled", &Sst::put_FallEnabled, kFalse, "OUTP:SST:FALL 0"),
      // All phases: output, frequency, synchronisation and triggers.
      Do("InitiateTransition", &All::InitiateTransition, {}, "INIT:TRAN"),
      Pair("QueryFrequencyMinMax", &All::QueryFrequencyMinMax, "FREQ? MIN;FREQ? MAX", "40;500"),
      Pair("QueryVoltageLevelMinMax", &All::QueryVoltageLevelMinMax, "VOLT? MIN,(@1);VOLT? MAX,(@1)", "0;310"),
      Do("InitiateProgram", &All::InitiateProgram, {}, "INIT:PROG"),
      Do("InitiateSimulation", &All::InitiateSimulation, {}, "INIT:SIM"),
      Get(0, "get_Enabled", &All::get_Enabled, "OUTP?", {"OUTP", 0, "1"}, "-1"),
      Get(0, "get_Enabled", &All::get_Enabled, "OUTP?", {"OUTP", 0, "0"}, "0"),
      Put(0, "put_Enabled", &All::put_Enabled, kTrue, "OUTP 1"),
      Put(0, "put_Enabled", &All::put_Enabled, VARIANT_BOOL{1}, "OUTP 1"),
      Put(0, "put_Enabled", &All::put_Enabled, kFalse, "OUTP 0"),
      Get(0, "get_Frequency", &All::get_Frequency, "FREQ?", {"FREQ", 0, "60"}, "60"),
      Put(0, "put_Frequency", &All::put_Frequency, 1234.5678901234567, "FREQ 1234.56789012346"),
      Put(0, "put_Frequency", &All::put_Frequency, 0.00001, "FREQ 1e-05"),
      Get(0, "get_SyncEnabled", &All::get_SyncEnabled, "FREQ:SYNC?", {"FREQ:SYNC", 0, "1"}, "-1"),
      Put(0, "put_SyncEnabled", &All::put_SyncEnabled, kFalse, "FREQ:SYNC 0"),
      Get(0, "get_SyncPhaseDelay", &All::get_SyncPhaseDelay, "FREQ:SYNC:PHAS:DEL?", {"FREQ:SYNC:PHAS:DEL", 0, "45"},
          "45"),
      Put(0, "put_SyncPhaseDelay", &All::put_SyncPhaseDelay, -90.0, "FREQ:SYNC:PHAS:DEL -90"),
      Get(0, "get_SyncMode", &All::get_SyncMode, "FREQ:SYNC:MODE?", {"FREQ:SYNC:MODE", 0, "EXT"}, "1"),
      Put(0, "put_SyncMode", &All::put_SyncMode, VarndelTolboSyncModeExternal, "FREQ:SYNC:MODE EXT"),
      Put(0, "put_SyncMode", &All::put_SyncMode, VarndelTolboSyncModeLINE, "FREQ:SYNC:MODE LINE"),
      Get(0, "get_FrequencyTrigger", &All::get_FrequencyTrigger, "FREQ:TRIG?", {"FREQ:TRIG", 0, "55.5"}, "55.5"),
      Put(0, "put_FrequencyTrigger", &All::put_FrequencyTrigger, 50.0, "FREQ:TRIG 50"),
      Get(0, "get_TriggerAcquireSource", &All::get_TriggerAcquireSource, "TRIG:ACQ:SOUR?",
          {"TRIG:ACQ:SOUR", 0, "BUS"}, "1"),
      Put(0, "put_TriggerAcquireSource", &All::put_TriggerAcquireSource, VarndelTolboTriggerSourceBus,
          "TRIG:ACQ:SOUR BUS"),
      Get(0, "get_TriggerTransitionSource", &All::get_TriggerTransitionSource, "TRIG:TRAN:SOUR?",
          {"TRIG:TRAN:SOUR", 0, "IMM"}, "0"),
      Put(0, "put_TriggerTransitionSource", &All::put_TriggerTransitionSource, VarndelTolboTriggerSourceImmediate,
          "TRIG:TRAN:SOUR IMM"),
      Get(0, "get_VoltageRange", &All::get_VoltageRange, "VOLT:RANG?", {"VOLT:RANG", 0, "300"}, "300"),
      Put(0, "put_VoltageRange", &All::put_VoltageRange, 150.0, "VOLT:RANG 150"),
      Get(0, "get_VoltageResponse", &All::get_VoltageResponse, "VOLT:RESP?", {"VOLT:RESP", 0, "MED"}, "1"),
      Put(0, "put_VoltageResponse", &All::put_VoltageResponse, VarndelTolboResponseSpeedMedium, "VOLT:RESP MED"),
      // All phases: protection and limits. Regulate is the token "1".
      Pair("QueryCurrentLimitMinMax", &All::QueryCurrentLimitMinMax, "CURR? MIN,(@1);CURR? MAX,(@1)", "0;10"),
      Do("ClearOutputProtection", &All::ClearOutputProtection, {}, "OUTP:PROT:CLE"),
      Get(0, "get_CurrentLimitBehavior", &All::get_CurrentLimitBehavior, "CURR:PROT:STAT?",
          {"CURR:PROT:STAT", 0, "0"}, "1"),
      Get(0, "get_CurrentLimitBehavior", &All::get_CurrentLimitBehavior, "CURR:PROT:STAT?",
          {"CURR:PROT:STAT", 0, "1"}, "0"),
      Put(0, "put_CurrentLimitBehavior", &All::put_CurrentLimitBehavior, VarndelTolboCurrentLimitBehaviorRegulate,
          "CURR:PROT:STAT 1"),
      Put(0, "put_CurrentLimitBehavior", &All::put_CurrentLimitBehavior, VarndelTolboCurrentLimitBehaviorTrip,
          "CURR:PROT:STAT 0"),
      Get(0, "get_OVP", &All::get_OVP, "VOLT:PROT:UPP?", {"VOLT:PROT:UPP", 0, "264"}, "264"),
      Put(0, "put_OVP", &All::put_OVP, 250.0, "VOLT:PROT:UPP 250"),
      Get(0, "get_UVP", &All::get_UVP, "VOLT:PROT:LOW?", {"VOLT:PROT:LOW", 0, "90.5"}, "90.5"),
      Put(0, "put_UVP", &All::put_UVP, 1.0 / 3, "VOLT:PROT:LOW 0.333333333333333"),
      Get(0, "get_CurrentLimitTripDelay", &All::get_CurrentLimitTripDelay, "CURR:PROT:TRIP:DEL?",
          {"CURR:PROT:TRIP:DEL", 0, "0.5"}, "0.5"),
      Put(0, "put_CurrentLimitTripDelay", &All::put_CurrentLimitTripDelay, 0.00001, "CURR:PROT:TRIP:DEL 1e-05"),
      Get(0, "get_VoltageLimitLower", &All::get_VoltageLimitLower, "VOLT:LIM:LOW?", {"VOLT:LIM:LOW", 0, "10"},
          "10"),
      Put(0, "put_VoltageLimitLower", &All::put_VoltageLimitLower, 10.0, "VOLT:LIM:LOW 10"),
      Get(0, "get_VoltageLimitUpper", &All::get_VoltageLimitUpper, "VOLT:LIM:UPP?", {"VOLT:LIM:UPP", 0, "280"},
          "280"),
      Put(0, "put_VoltageLimitUpper", &All::put_VoltageLimitUpper, 280.0, "VOLT:LIM:UPP 280"),
      Get(0, "get_VoltageLTLine", &All::get_VoltageLTLine, "VOLT:LTL?", {"VOLT:LTL", 0, "200"}, "200"),
      Put(0, "put_VoltageLTLine", &All::put_VoltageLTLine, 200.0, "VOLT:LTL 200"),
      Get(0, "get_VoltageOffsetLimitLower", &All::get_VoltageOffsetLimitLower, ":VOLT:OFFS:LIM:LOW?",
          {"VOLT:OFFS:LIM:LOW", 0, "-400"}, "-400"),
      Put(0, "put_VoltageOffsetLimitLower", &All::put_VoltageOffsetLimitLower, -400.0, "VOLT:OFFS:LIM:LOW -400"),
      Get(0, "get_VoltageOffsetLimitUpper", &All::get_VoltageOffsetLimitUpper, "VOLT:OFFS:LIM:UPP?",
          {"VOLT:OFFS:LIM:UPP", 0, "400"}, "400"),
      Put(0, "put_VoltageOffsetLimitUpper", &All::put_VoltageOffsetLimitUpper, 400.0, "VOLT:OFFS:LIM:UPP 400"),
      Get(0, "get_VoltageOffsetLTLine", &All::get_VoltageOffsetLTLine, "VOLT:OFFS:LTL?",
          {"VOLT:OFFS:LTL", 0, "-2.5"}, "-2.5"),
      Put(0, "put_VoltageOffsetLTLine", &All::put_VoltageOffsetLTLine, -2.5, "VOLT:OFFS:LTL -2.5"),
      Get(0, "get_VoltageProtectionPeakLower", &All::get_VoltageProtectionPeakLower, "VOLT:PROT:PEAK:LOW?",
          {"VOLT:PROT:PEAK:LOW", 0, "-400"}, "-400"),
      Put(0, "put_VoltageProtectionPeakLower", &All::put_VoltageProtectionPeakLower, -400.0,
          "VOLT:PROT:PEAK:LOW -400"),
      Get(0, "get_VoltageProtectionPeakUpper", &All::get_VoltageProtectionPeakUpper, "VOLT:PROT:PEAK:UPP?",
          {"VOLT:PROT:PEAK:UPP", 0, "400"}, "400"),
      Put(0, "put_VoltageProtectionPeakUpper", &All::put_VoltageProtectionPeakUpper, 400.0,
          "VOLT:PROT:PEAK:UPP 400"),
      Get(0, "get_VoltageProtectionLowerState", &All::get_VoltageProtectionLowerState, "VOLT:PROT:LOW:STAT?",
          {"VOLT:PROT:LOW:STAT", 0, "1"}, "-1"),
      Put(0, "put_VoltageProtectionLowerState", &All::put_VoltageProtectionLowerState, kTrue,
          "VOLT:PROT:LOW:STAT 1"),
      Put(0, "put_VoltageProtectionLowerState", &All::put_VoltageProtectionLowerState, kFalse,
          "VOLT:PROT:LOW:STAT 0"),
      // All phases: measurement settings and total powers.
      Do("InitiateMeasurement", &All::InitiateMeasurement, {}, "INIT:ACQ"),
      Do("ClearCurrentPeakHold", &All::ClearCurrentPeakHold, {}, "SENS:CURR:HOLD:CLE"),
      Do("ClearPeakVoltageHoldTime", &All::ClearPeakVoltageHoldTime, {}, "SENS:VOLT:HOLD:CLE"),
      Ask("MeasureTotal", &All::MeasureTotal, VarndelTolboMeasItemTotalPowerACDCPowerFactor,
          "MEAS:POW:ACDC:PFAC:TOT?", {"MEAS:POW:ACDC:PFAC:TOT", 0, "1.2345E+03"}, "1234.5"),
      Ask("MeasureTotal", &All::MeasureTotal, VarndelTolboMeasItemTotalPowerACApparent, "MEAS:POW:AC:APP:TOT?", {},
          "750.75"),
      Ask("FetchTotal", &All::FetchTotal, VarndelTolboMeasItemTotalPowerDC, "FETC:POW:TOT?",
          {"FETC:POW:TOT", 0, "0.1"}, "0.1"),
      Ask("FetchTotal", &All::FetchTotal, VarndelTolboMeasItemTotalPowerACDCReactive, "FETC:POW:ACDC:REAC:TOT?",
          {}, "105.6"),
      Get(0, "get_AverageCount", &All::get_AverageCount, "SENS:AVER:COUN?", {"SENS:AVER:COUN", 0, "-2147483648"},
          "-2147483648"),
      Put(0, "put_AverageCount", &All::put_AverageCount, LONG{4}, "SENS:AVER:COUN 4"),
      Get(0, "get_PeakHoldTime", &All::get_PeakHoldTime, "SENS:CURR:HOLD:TIME?", {"SENS:CURR:HOLD:TIME", 0, "0.3"},
          "0.3"),
      Put(0, "put_PeakHoldTime", &All::put_PeakHoldTime, 0.30000000000000004, "SENS:CURR:HOLD:TIME 0.3"),
      Get(0, "get_VoltageAverageCount", &All::get_VoltageAverageCount, "SENS:VOLT:AVER:COUN?",
          {"SENS:VOLT:AVER:COUN", 0, "16"}, "16"),
      Put(0, "put_VoltageAverageCount", &All::put_VoltageAverageCount, int16_t{8}, "SENS:VOLT:AVER:COUN 8"),
      Get(0, "get_VoltagePeakHoldTime", &All::get_VoltagePeakHoldTime, "SENS:VOLT:HOLD:TIME?",
          {"SENS:VOLT:HOLD:TIME", 0, "2"}, "2"),
      Put(0, "put_VoltagePeakHoldTime", &All::put_VoltagePeakHoldTime, 2.0, "SENS:VOLT:HOLD:TIME 2"),
      // All phases: voltage compensation.
      Get(0, "get_VoltageCompMode", &All::get_VoltageCompMode, "VOLT:COMP:MODE?", {"VOLT:COMP:MODE", 0, "SOFT"},
          "2"),
      Put(0, "put_VoltageCompMode", &All::put_VoltageCompMode, VarndelTolboVoltageCompModeRegAdjust,
          "VOLT:COMP:MODE RADJ"),
      Put(0, "put_VoltageCompMode", &All::put_VoltageCompMode, VarndelTolboVoltageCompModeDisabled,
          "VOLT:COMP:MODE DIS"),
      Get(0, "get_VoltageCompRegAdjust", &All::get_VoltageCompRegAdjust, "VOLT:COMP:RADJ?",
          {"VOLT:COMP:RADJ", 0, "2.5E+00"}, "2.5"),
      Put(0, "put_VoltageCompRegAdjust", &All::put_VoltageCompRegAdjust, 1.25, "VOLT:COMP:RADJ 1.25"),
      Get(0, "get_VoltageCompSoftControl", &All::get_VoltageCompSoftControl, "VOLT:COMP:SOFT:CONT?",
          {"VOLT:COMP:SOFT:CONT", 0, "DC"}, "1"),
      Put(0, "put_VoltageCompSoftControl", &All::put_VoltageCompSoftControl, VarndelTolboSoftSensTargetDC,
          "VOLT:COMP:SOFT:CONT DC"),
      Get(0, "get_VoltageCompSoftTerminal", &All::get_VoltageCompSoftTerminal, "VOLT:COMP:SOFT:TERM?",
          {"VOLT:COMP:SOFT:TERM", 0, "SENS"}, "1"),
      Get(0, "get_VoltageCompSoftTerminal", &All::get_VoltageCompSoftTerminal, "VOLT:COMP:SOFT:TERM?",
          {"VOLT:COMP:SOFT:TERM", 0, "OUTP"}, "0"),
      Put(0, "put_VoltageCompSoftTerminal", &All::put_VoltageCompSoftTerminal, VarndelTolboSoftTerminalSensing,
          "VOLT:COMP:SOFT:TERM SENS"),
      // All phases: the external analog input. Each per-channel query reads
      // what the setter before it stored on the instrument.
      Do("VoltageExtInpExtDCSignalPol", &All::VoltageExtInpExtDCSignalPol,
         {VarndelTolboChannelA, VarndelTolboPolarityInverted}, "VOLT:EXT:INP:EXTDC:SIGN:POL 0,INV"),
      Ask("QueryVoltageExtInpExtDCSignalPol", &All::QueryVoltageExtInpExtDCSignalPol, VarndelTolboChannelA,
          "VOLT:EXT:INP:EXTDC:SIGN:POL? 0", {}, "1"),
      Ask("QueryVoltageExtInpExtDCSignalPol", &All::QueryVoltageExtInpExtDCSignalPol, VarndelTolboChannelC,
          "VOLT:EXT:INP:EXTDC:SIGN:POL? 2", {}, "0"),
      Get(0, "QueryVoltageExtInpExtDCSignalSource", &All::QueryVoltageExtInpExtDCSignalSource,
          "VOLT:EXT:INP:EXTDC:SIGN:SOUR?", {"VOLT:EXT:INP:EXTDC:SIGN:SOUR", 0, "INT_EXT"}, "1"),
      Do("VoltageExtInpVProgAdjGain", &All::VoltageExtInpVProgAdjGain, {VarndelTolboChannelB, 0.5},
         "VOLT:EXT:INP:VPR:ADJ:GAIN 1,0.5"),
      Ask("QueryVoltageExtInpVProgAdjGain", &All::QueryVoltageExtInpVProgAdjGain, VarndelTolboChannelB,
          "VOLT:EXT:INP:VPR:ADJ:GAIN? 1", {}, "0.5"),
      Do("VoltageExtInpVProgAdjOffset", &All::VoltageExtInpVProgAdjOffset, {VarndelTolboChannelC, -10.0},
         "VOLT:EXT:INP:VPR:ADJ:OFFS 2,-10"),
      Ask("QueryVoltageExtInpVProgAdjOffset", &All::QueryVoltageExtInpVProgAdjOffset, VarndelTolboChannelC,
          "VOLT:EXT:INP:VPR:ADJ:OFFS? 2", {}, "-10"),
      Do("VoltageExtInpVProgState", &All::VoltageExtInpVProgState, {VarndelTolboChannelA, kTrue},
         "VOLT:EXT:INP:VPR:STAT 0,1"),
      Ask("QueryVoltageExtInpVProgState", &All::QueryVoltageExtInpVProgState, VarndelTolboChannelA,
          "VOLT:EXT:INP:VPR:STAT? 0", {}, "-1"),
      Do("VoltageExtInpVProgState", &All::VoltageExtInpVProgState, {VarndelTolboChannelA, kFalse},
         "VOLT:EXT:INP:VPR:STAT 0,0"),
      Ask("QueryVoltageExtInpVProgState", &All::QueryVoltageExtInpVProgState, VarndelTolboChannelA,
          "VOLT:EXT:INP:VPR:STAT? 0", {}, "0"),
      Do("VoltageExtInpExtDCAdjustGain", &All::VoltageExtInpExtDCAdjustGain, {VarndelTolboChannelB, 2.5},
         "VOLT:EXT:INP:EXTDC:ADJ:GAIN 1,2.5"),
      Ask("QueryVoltageExtInpExtDCAdjustGain", &All::QueryVoltageExtInpExtDCAdjustGain, VarndelTolboChannelB,
          "VOLT:EXT:INP:EXTDC:ADJ:GAIN? 1", {}, "2.5"),
      Ask("QueryVoltageExtInpExtDCAdjustGain", &All::QueryVoltageExtInpExtDCAdjustGain, VarndelTolboChannelA,
          "VOLT:EXT:INP:EXTDC:ADJ:GAIN? 0", {}, "1"),
      Do("VoltageExtInpExtDCAdjustOffset", &All::VoltageExtInpExtDCAdjustOffset, {VarndelTolboChannelC, 0.5},
         "VOLT:EXT:INP:EXTDC:ADJ:OFFS 2,0.5"),
      Ask("QueryVoltageExtInpExtDCAdjustOffset", &All::QueryVoltageExtInpExtDCAdjustOffset, VarndelTolboChannelC,
          "VOLT:EXT:INP:EXTDC:ADJ:OFFS? 2", {}, "0.5"),
      Get(0, "get_VoltageExtInpExtDCAperture", &All::get_VoltageExtInpExtDCAperture, "VOLT:EXT:INP:EXTDC:APER?",
          {"VOLT:EXT:INP:EXTDC:APER", 0, "0.2"}, "0.2"),
      Put(0, "put_VoltageExtInpExtDCAperture", &All::put_VoltageExtInpExtDCAperture, 0.1,
          "VOLT:EXT:INP:EXTDC:APER 0.1"),
      Get(0, "get_VoltageExtInpFuncMode", &All::get_VoltageExtInpFuncMode, "VOLT:EXT:INP:FUNC:MODE?",
          {"VOLT:EXT:INP:FUNC:MODE", 0, "EXTDC"}, "1"),
      Put(0, "put_VoltageExtInpFuncMode", &All::put_VoltageExtInpFuncMode, VarndelTolboFunctionModeVProgram,
          "VOLT:EXT:INP:FUNC:MODE VPR"),
      Get(0, "get_VoltageExtInpVProgMap", &All::get_VoltageExtInpVProgMap, "VOLT:EXT:INP:VPR:MAP?",
          {"VOLT:EXT:INP:VPR:MAP", 0, "ACV"}, "1"),
      Put(0, "put_VoltageExtInpVProgMap", &All::put_VoltageExtInpVProgMap, VarndelTolboVprogramMapDCVoltage,
          "VOLT:EXT:INP:VPR:MAP DCV"),
      Get(0, "get_VoltageExtInpExtDCSignalSource", &All::get_VoltageExtInpExtDCSignalSource,
          "VOLT:EXT:INP:EXTDC:SIGN:SOUR?", {"VOLT:EXT:INP:EXTDC:SIGN:SOUR", 0, "EXT"}, "0"),
      Put(0, "put_VoltageExtInpExtDCSignalSource", &All::put_VoltageExtInpExtDCSignalSource,
          VarndelTolboSignalSourceExternal, "VOLT:EXT:INP:EXTDC:SIGN:SOUR EXT"),
  };
}

// Each row goes through the same steps: set the instrument's value, empty the record, call, wait
// for the message, compare. The row checks use EXPECT, so one wrong member does not hide the
// results of the rows after it.
TEST(PhaseMembersOnEmulator, EveryMemberSendsItsCommandAndReadsItsReply) {
  // Declared before the driver and therefore destroyed after it, so the instrument's end of the
  // connection is still there while the driver shuts down.
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  // ASSERT leaves the test here, because without a connection every row below would fail for the
  // same reason.
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  for (const WireCase& c : Cases()) {
    // All rows fail at the same two source lines, so this trace is what tells them apart. The
    // views are copied into std::string for the concatenation.
    SCOPED_TRACE(std::string(c.member) + " -> " + std::string(c.wire));
    // Must come before the call, since the query reads this value. Rows without a header skip it
    // and leave the emulator's state alone.
    if (!c.setup.header.empty())
      emulator->set_setting(c.setup.header, c.setup.channel, std::string(c.setup.value));
    // Drops what the connection set-up and earlier rows left in the record. It has to stand before
    // the call: after it, the row's own message could be erased, and without it the wait for one
    // message would be satisfied by an old one.
    emulator->clear_received();
    // For a query the reply has been received and parsed by the time the call returns, so its text
    // can be compared at once. Only the message of a pure write may still be on its way.
    EXPECT_EQ(c.call(driver), c.result);
    // A write returns before the instrument has taken it.
    emulator->wait_for_received(1, vatolbo::test::kEventLimit);
    // Compares the whole list and not just its first entry, so a member that sends nothing, splits
    // its command in two or adds a further query fails as well.
    EXPECT_EQ(emulator.commands(), std::vector<std::string>{std::string(c.wire)});
  }
}

// The table above misses no member that talks to the instrument.
TEST(PhaseMembersOnEmulator, TheTableCoversEveryMemberThatSends) {
  // A new output-phase interface has to be added to this list, or its members go unchecked.
  // IVarndelTolboOutputPhaseStatus is named although no row uses it, which keeps it subject to the
  // same check. The last argument limits the demand to members that send, so others need no row.
  vatolbo::test::ExpectTableCovers<
      IVarndelTolboOutputPhase, IVarndelTolboOutputPhaseStatus, IVarndelTolboOutputPhaseStatusOperation,
      IVarndelTolboOutputPhaseStatusQuestionable, IVarndelTolboOutputPhasesImpedance,
      IVarndelTolboOutputPhasesPhaseControl, IVarndelTolboOutputPhasesSoftStart, IVarndelTolboOutputPhases>(
      Cases(), vatolbo::test::MemberThatSends);
}

}  // namespace
