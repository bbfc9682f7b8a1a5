// Every output-phase member against the emulator through a real socket: the
// exact message it sends and the value it reads back.
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "outputphase/interfaces.h"
#include "tests/outputphase/phase_fixture.h"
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
  std::string_view header;
  int channel = 0;
  std::string_view value;
};

struct WireCase {
  IID iid;
  std::string_view member;
  Call call;
  std::string_view wire;    // the one message sent
  std::string_view result;  // the value read, "ok" for a member that only writes
  Setup setup{};
};

template <class I, class V>
WireCase Get(int number, std::string_view member, HRESULT (I::*get)(V*), std::string_view wire, Setup setup,
             std::string_view result) {
  return {IidOf<I>, member, Getter(number, get), wire, result, setup};
}

template <class I, class V>
WireCase Put(int number, std::string_view member, HRESULT (I::*put)(V), V value, std::string_view wire) {
  return {IidOf<I>, member, Setter(number, put, value), wire, "ok"};
}

template <class I, class E>
WireCase Items(int number, std::string_view member, HRESULT (I::*read)(E, SAFEARRAY**), E item,
               std::string_view wire, std::string_view result) {
  return {IidOf<I>, member,
          [=](Driver& driver) {
            SAFEARRAY* values = nullptr;
            const HRESULT hr = (driver.Get<I>(number).Get()->*read)(item, &values);
            return hr == S_OK ? Text(values) : FailureText(hr);
          },
          wire, result};
}

template <class I>
WireCase List(std::string_view member, HRESULT (I::*read)(SAFEARRAY**), std::string_view wire,
              std::string_view result) {
  return {IidOf<I>, member,
          [=](Driver& driver) {
            SAFEARRAY* values = nullptr;
            const HRESULT hr = (driver.Get<I>(0).Get()->*read)(&values);
            return hr == S_OK ? Text(values) : FailureText(hr);
          },
          wire, result};
}

template <class I>
WireCase Pair(std::string_view member, HRESULT (I::*read)(double*, double*), std::string_view wire,
              std::string_view result) {
  return {IidOf<I>, member,
          [=](Driver& driver) {
            double min = -1, max = -1;
            const HRESULT hr = (driver.Get<I>(0).Get()->*read)(&min, &max);
            return hr == S_OK ? Text(min) + ";" + Text(max) : FailureText(hr);
          },
          wire, result};
}

template <class I>
WireCase Three(std::string_view member, HRESULT (I::*write)(double, double, double), double u, double v,
               double w, std::string_view wire) {
  return {IidOf<I>, member,
          [=](Driver& driver) {
            const HRESULT hr = (driver.Get<I>(0).Get()->*write)(u, v, w);
            return hr == S_OK ? std::string("ok") : FailureText(hr);
          },
          wire, "ok"};
}

using P = IVarndelTolboOutputPhase;
using O = IVarndelTolboOutputPhaseStatusOperation;
using Qs = IVarndelTolboOutputPhaseStatusQuestionable;
using Imp = IVarndelTolboOutputPhasesImpedance;
using Ctl = IVarndelTolboOutputPhasesPhaseControl;
using Sst = IVarndelTolboOutputPhasesSoftStart;
constexpr VARIANT_BOOL kTrue = VARIANT_TRUE;
constexpr VARIANT_BOOL kFalse = VARIANT_FALSE;

std::vector<WireCase> Cases() {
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
  };
}

TEST(PhaseMembersOnEmulator, EveryMemberSendsItsCommandAndReadsItsReply) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  for (const WireCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.member) + " -> " + std::string(c.wire));
    if (!c.setup.header.empty())
      emulator->set_setting(c.setup.header, c.setup.channel, std::string(c.setup.value));
    emulator->clear_received();
    EXPECT_EQ(c.call(driver), c.result);
    // A write returns before the instrument has taken it.
    emulator->wait_for_received(1, std::chrono::seconds(2));
    EXPECT_EQ(emulator.commands(), std::vector<std::string>{std::string(c.wire)});
  }
}

// The table above misses no member that talks to the instrument.
TEST(PhaseMembersOnEmulator, TheTableCoversEveryMemberThatSends) {
  const std::vector<WireCase> cases = Cases();
  auto covered = [&](const MemberRow& row) {
    for (const WireCase& c : cases)
      if (c.iid == row.iid && c.member == row.memberName) return true;
    return false;
  };
  for (const auto& rows : {std::span<const MemberRow* const>(MemberRows<IVarndelTolboOutputPhase>::kAll),
                           std::span<const MemberRow* const>(MemberRows<IVarndelTolboOutputPhaseStatus>::kAll),
                           std::span<const MemberRow* const>(MemberRows<IVarndelTolboOutputPhaseStatusOperation>::kAll),
                           std::span<const MemberRow* const>(MemberRows<IVarndelTolboOutputPhaseStatusQuestionable>::kAll),
                           std::span<const MemberRow* const>(MemberRows<IVarndelTolboOutputPhasesImpedance>::kAll),
                           std::span<const MemberRow* const>(MemberRows<IVarndelTolboOutputPhasesPhaseControl>::kAll),
                           std::span<const MemberRow* const>(MemberRows<IVarndelTolboOutputPhasesSoftStart>::kAll)})
    for (const MemberRow* row : rows) {
      if (row->command != nullptr) {
        EXPECT_TRUE(covered(*row)) << row->interfaceName << "::" << row->memberName;
      }
    }
}

}  // namespace
