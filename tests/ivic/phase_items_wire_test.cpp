// A repeated-capability attribute on the driver's output phases against
// the instrument: what a selector sends, in what order, and where a write
// stops.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "include/vatolbo.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using vatolbo::emulator::EmulatorOptions;
using vatolbo::test::RunningEmulator;

using Commands = std::vector<std::string>;

// Each test opens its session into vi_, and TearDown closes it. The emulator is a local of the
// test body and so is destroyed before TearDown runs: vatolbo_close has to succeed after that.
class PhaseItemsOnEmulator : public IvicTest {
 protected:
  void TearDown() override {
    if (vi_ != VI_NULL) {
      EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    }
    IvicTest::TearDown();
  }

  // The instrument reports an error (event status bit 0x20) once the
  // second phase's voltage arrives.
  static EmulatorOptions FailingOnPhase2(std::atomic<vatolbo::emulator::Emulator*>* target) {
    EmulatorOptions options;
    // The lambda keeps the address of the atomic, not its value, because the emulator takes these
    // options before it exists and can be pointed to only afterwards. The pointer is read when a
    // matching message comes in, so it must be set by then.
    options.on_message = [target](int, std::string_view message) {
      if (message.starts_with("VOLT 5, (@2)")) target->load()->set_event_status(0x20);
    };
    return options;
  }

  void Open(RunningEmulator& emulator, const std::string& options) {
    vi_ = OpenSession(emulator.resource(), options);
    // Drops whatever opening the session sent, so that a test compares only what its own calls
    // send.
    emulator->clear_received();
  }

  // What reached the instrument since the last look: a query of the
  // driver's own goes after it on the same connection and is left out.
  Commands Sent(RunningEmulator& emulator) {
    // The value itself is not used. Messages on one connection keep their order, so once this
    // query is answered, the commands written before it have arrived too, even those that have no
    // reply.
    ViReal64 riseTime = 0;
    EXPECT_EQ(vatolbo_GetRiseTime(vi_, &riseTime), VI_SUCCESS);
    Commands commands = emulator.commands();
    EXPECT_EQ(commands.back(), "OUTP:SST:TIME?");
    commands.pop_back();
    emulator->clear_received();
    return commands;
  }

  ViStatus SetLevel(const char* selector, ViReal64 value) { return vatolbo_SetVoltageLevel2(vi_, selector, value); }

  ViSession vi_ = VI_NULL;
};

TEST_F(PhaseItemsOnEmulator, ASetterSendsOneCommandPerSelectedPhaseInOrder) {
  RunningEmulator emulator;
  Open(emulator, "");
  // The fourth and fifth rows name existing phases ahead of an unknown one and still expect
  // nothing sent: the whole selector is resolved before the first write. The third row finds its
  // phase although the case differs.
  const struct {
    const char* selector;
    ViStatus status;
    Commands sent;
  } cases[] = {
      {"OutputPhase1-OutputPhase3", VI_SUCCESS, {"VOLT 5, (@1)", "VOLT 5, (@2)", "VOLT 5, (@3)"}},
      {"OutputPhase3,OutputPhase1", VI_SUCCESS, {"VOLT 5, (@3)", "VOLT 5, (@1)"}},
      {"outputphase2", VI_SUCCESS, {"VOLT 5, (@2)"}},
      {"OutputPhase1,OutputPhase4", VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER, {}},
      {"OutputPhase1-OutputPhase4", VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER, {}},
      {"", VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    emulator->clear_received();
    EXPECT_EQ(Hex(SetLevel(c.selector, 5)), Hex(c.status));
    TakeError(vi_);
    EXPECT_EQ(Sent(emulator), c.sent);
  }
}

// Every resolver hands out the items its selector names with the interface
// its attributes reach: one write per item, in the selector's order.
TEST_F(PhaseItemsOnEmulator, EachResolverWritesTheItemsItNamesInOrder) {
  RunningEmulator emulator;
  Open(emulator, "");
  // The order is descending, so writes made in the phases' own order, 1 then 3, would fail the
  // rows whose commands carry the phase number.
  constexpr const char* kPhases = "OutputPhase3,OutputPhase1";
  const struct {
    const char* attribute;
    ViStatus (*set)(ViSession vi, ViConstString selector);
    Commands sent;
  } cases[] = {
      {"the driver's phase", [](ViSession vi, ViConstString sel) { return vatolbo_SetVoltageOffset(vi, sel, 5); },
       {"VOLT:OFFS 5,(@3)", "VOLT:OFFS 5,(@1)"}},
      {"operation summary", [](ViSession vi, ViConstString sel) { return vatolbo_SetEnable(vi, sel, 5); },
       {"STAT:OPER:INST:ISUM3:ENAB 5", "STAT:OPER:INST:ISUM1:ENAB 5"}},
      {"questionable summary", [](ViSession vi, ViConstString sel) { return vatolbo_SetEnable2(vi, sel, 5); },
       {"STAT:QUES:INST:ISUM3:ENAB 5", "STAT:QUES:INST:ISUM1:ENAB 5"}},
      {"class phase",
       [](ViSession vi, ViConstString sel) {
         return vatolbo_SetAttributeViReal64(vi, sel, VATOLBO_ATTR_VOLTAGE_LEVEL, 5);
       },
       {"VOLT 5, (@3)", "VOLT 5, (@1)"}},
      {"class impedance",
       [](ViSession vi, ViConstString sel) {
         // This command carries no phase number, so the two writes look alike and the row can show
         // only their count: two items, two equal commands. The two protection rows below work the
         // same way.
         return vatolbo_SetAttributeViBoolean(vi, sel, VATOLBO_ATTR_IMPEDANCE_ENABLED, VI_TRUE);
       },
       {"OUTP:IMP 1", "OUTP:IMP 1"}},
      {"class current protection",
       [](ViSession vi, ViConstString sel) {
         return vatolbo_SetAttributeViBoolean(vi, sel, VATOLBO_ATTR_CURRENT_PROTECTION_ENABLED, VI_TRUE);
       },
       {"CURR:PROT:STAT 1", "CURR:PROT:STAT 1"}},
      {"class voltage protection",
       [](ViSession vi, ViConstString sel) {
         return vatolbo_SetAttributeViBoolean(vi, sel, VATOLBO_ATTR_VOLTAGE_PROTECTION_UNDER_ENABLED, VI_TRUE);
       },
       {"VOLT:PROT:LOW:STAT 1", "VOLT:PROT:LOW:STAT 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    EXPECT_EQ(Hex(c.set(vi_, kPhases)), Hex(VI_SUCCESS)) << TakeError(vi_).text;
    EXPECT_EQ(Sent(emulator), c.sent);
  }

  // Steps follow the same rule as phases: the step number comes first in the command, and the
  // state, 1 for VI_TRUE, after it.
  EXPECT_EQ(Hex(vatolbo_SetEditImpState(vi_, "Step3,Step1", VI_TRUE)), Hex(VI_SUCCESS)) << TakeError(vi_).text;
  EXPECT_EQ(Sent(emulator), (Commands{"PROG:EDIT:IMP 3,1", "PROG:EDIT:IMP 1,1"}));

  // DC generation has no command: the first item's refusal is the generic
  // failure, and the second is not asked.
  EXPECT_EQ(Hex(vatolbo_SetAttributeViReal64(vi_, kPhases, VATOLBO_ATTR_DCGENERATION_DCVOLTAGE_LEVEL, 5)),
            Hex(INT32_MIN));
  EXPECT_EQ(Sent(emulator), Commands{});
}

// The class settings the instrument has no command for: on an instrument
// each read and write is the generic failure, recorded with the driver's
// result by name, and nothing is sent.
TEST_F(PhaseItemsOnEmulator, ClassSettingsWithoutACommandFailWithTheDriversText) {
  RunningEmulator emulator;
  Open(emulator, "");
  constexpr const char* kText = "VarndelTolbo: Not implemented (0x80004001).";
  ViChar text[64] = "kept";
  ViReal64 real = 7;
  ViInt32 integer = 7;
  const std::pair<const char*, std::function<ViStatus()>> calls[] = {
      {"set waveform", [&] { return vatolbo_SetAttributeViString(vi_, "OutputPhase1", VATOLBO_ATTR_WAVEFORM, "SIN"); }},
      {"get waveform",
       [&] { return vatolbo_GetAttributeViString(vi_, "OutputPhase1", VATOLBO_ATTR_WAVEFORM, sizeof text, text); }},
      {"set phase angle",
       [&] { return vatolbo_SetAttributeViReal64(vi_, "OutputPhase2", VATOLBO_ATTR_PHASE_ANGLE, 120); }},
      {"get phase angle",
       [&] { return vatolbo_GetAttributeViReal64(vi_, "OutputPhase2", VATOLBO_ATTR_PHASE_ANGLE, &real); }},
      {"set dc mode", [&] { return vatolbo_SetAttributeViInt32(vi_, "OutputPhase3", VATOLBO_ATTR_DCGENERATION_MODE, 1); }},
      {"get dc mode",
       [&] { return vatolbo_GetAttributeViInt32(vi_, "OutputPhase3", VATOLBO_ATTR_DCGENERATION_MODE, &integer); }},
  };
  for (const auto& [what, call] : calls) {
    SCOPED_TRACE(what);
    // The returned status is the generic INT32_MIN, 0x80000000, while the driver's own result,
    // 0x80004001, shows only in the recorded text.
    EXPECT_EQ(Hex(call()), Hex(INT32_MIN));
    const RecordedError recorded = TakeError(vi_);
    EXPECT_EQ(Hex(recorded.status), Hex(INT32_MIN));
    EXPECT_EQ(recorded.text, kText);
    EXPECT_EQ(Sent(emulator), Commands{});
  }
  // The getters had these variables as outputs; the unchanged starting values show that a refused
  // read leaves the caller's memory alone.
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(real, 7);
  EXPECT_EQ(integer, 7);
}

TEST_F(PhaseItemsOnEmulator, AGetterAsksTheFirstSelectedPhaseOnly) {
  RunningEmulator emulator;
  Open(emulator, "");
  emulator->set_setting("VOLT", 2, "101.5");
  ViReal64 value = 0;
  EXPECT_EQ(vatolbo_GetVoltageLevel2(vi_, "OutputPhase2,OutputPhase1", &value), VI_SUCCESS);
  EXPECT_EQ(value, 101.5);
  // Sent is not needed here: the getter has waited for its reply, so its query is already in the
  // record.
  EXPECT_EQ(emulator.commands(), (Commands{"VOLT? (@2)"}));
}

TEST_F(PhaseItemsOnEmulator, AFailingSecondPhaseLeavesTheFirstWrittenAndTheThirdUnsent) {
  // Declared before the emulator so that it is destroyed after it, since the message callback
  // reads it through its address.
  std::atomic<vatolbo::emulator::Emulator*> target{nullptr};
  RunningEmulator emulator(FailingOnPhase2(&target));
  target = &emulator.control();
  // With this option the driver follows each write with *ESR?, as the list below shows; the tests
  // that open with no options see no such query.
  Open(emulator, "QueryInstrStatus=true");
  EXPECT_EQ(Hex(SetLevel("OutputPhase1-OutputPhase3", 5)), Hex(VATOLBO_ERROR_INSTRUMENT_STATUS));
  // The first *ESR? reports no error and the setter goes on. The second VOLT sets bit 0x20, the
  // *ESR? after it reads that, and the setter stops before phase 3.
  EXPECT_EQ(emulator.commands(), (Commands{"VOLT 5, (@1)", "*ESR?", "VOLT 5, (@2)", "*ESR?"}));
  // The first write stands: a failure further on does not undo it.
  EXPECT_EQ(emulator->setting("VOLT", 1), "5");
  EXPECT_NE(emulator->setting("VOLT", 3), "5");
  EXPECT_EQ(TakeError(vi_).status, VATOLBO_ERROR_INSTRUMENT_STATUS);
}

}  // namespace
