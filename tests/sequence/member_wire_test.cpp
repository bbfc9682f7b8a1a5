// Every program and step member against the emulator through a real socket:
// the exact message it sends and the value it reads back.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/safearray.h"
#include "tests/sequence/sequence_fixture.h"
#include "tests/sequence/wire_cases.h"
#include "tests/support/member_coverage.h"
#include "tests/support/running_emulator.h"

namespace {

using sequence_test::Driver;
using sequence_test::Result;
using sequence_test::Text;

// "[a,b,c]" of an array of 32-bit values; destroys the array.
std::string Elements(SAFEARRAY* array) {
  // A getter that leaves its array unset shows up as "null", distinct from "[]" for an array with
  // no elements.
  if (array == nullptr) return "null";
  // Stays -1 if the bound can't be read, so the loop below runs zero times and the text is "[]".
  LONG upper = -1;
  SafeArrayGetUBound(array, 1, &upper);
  void* data = nullptr;
  std::string text = "[";
  if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
    // Counts from 0, so the array must have lower bound 0 and 4-byte elements. With an upper bound
    // of 2 and the values 0, 1, 2 the text grows to "[0,1,2"; the comma is left out only before
    // index 0.
    for (LONG i = 0; i <= upper; ++i) text += (i ? "," : "") + std::to_string(static_cast<int32_t*>(data)[i]);
    SafeArrayUnaccessData(array);
  }
  // Has to follow the unaccess call, because a SAFEARRAY that is still locked refuses to be
  // destroyed. It also runs when access failed, so the array is released on that path as well.
  SafeArrayDestroy(array);
  return text + "]";
}

using sequence_test::WireCase;

using Program = IVarndelTolboProgram;
using Step = IVarndelTolboStep;
// A row pairs one of these ids with a member name, which tells the interface the name belongs to.
constexpr IID kProgram = IidOf<Program>;
constexpr IID kStep = IidOf<Step>;

// In order: each read finds what a write before it stored.
std::vector<WireCase> Cases() {
  // A row holds the interface, the member name, the call, the exact command expected on the wire
  // and the expected result as text. Rows that only write expect "ok". A member may have several
  // rows, as put_State has for its four states. Numbers are checked in their wire form: 1.0 / 3
  // must go out as 0.333333333333333, with 15 digits, and VARIANT_TRUE as 1 although its value is
  // -1.
  return {
      {kProgram, "Clear", [](Driver& d) { return Result(d.Program().Clear()); }, "PROG:CLE", "ok"},
      {kProgram, "InitiateProgram", [](Driver& d) { return Result(d.Program().InitiateProgram()); }, "INIT:PROG",
       "ok"},
      {kProgram, "put_State", [](Driver& d) { return Result(d.Program().put_State(VarndelTolboProgramStateStop)); },
       "PROG:STAT STOP", "ok"},
      {kProgram, "put_State", [](Driver& d) { return Result(d.Program().put_State(VarndelTolboProgramStateRun)); },
       "PROG:STAT RUN", "ok"},
      {kProgram, "put_State",
       [](Driver& d) { return Result(d.Program().put_State(VarndelTolboProgramStatePause)); }, "PROG:STAT PAUS",
       "ok"},
      {kProgram, "put_State",
       [](Driver& d) { return Result(d.Program().put_State(VarndelTolboProgramStateContinue)); },
       "PROG:STAT CONT", "ok"},
      {kProgram, "QueryExecutionState",
       [](Driver& d) {
         // The outputs start at values other than the expected "1 0 1 0", so one the call leaves
         // untouched shows up in the text: an unwritten elapsed would print -1 in place of 0.
         VarndelTolboProgramStateEnum state = VarndelTolboProgramStateContinue;
         double elapsed = -1;
         LONG repetition = -1, step = -2;
         // The call gets its own statement, here and in the other reading rows, because C++ does
         // not fix the order in which arguments are evaluated. Inside Result(...) the outputs
         // might be turned into text before the call had filled them.
         const HRESULT hr = d.Program().QueryExecutionState(&state, &elapsed, &repetition, &step);
         return Result(hr, std::to_string(state) + " " + Text(elapsed) + " " + std::to_string(repetition) + " " +
                               std::to_string(step));
       },
       ":PROG:EXEC?", "1 0 1 0"},
      {kProgram, "put_EndPosition", [](Driver& d) { return Result(d.Program().put_EndPosition(4294967296)); },
       "PROG:STEP:END 4294967296", "ok"},
      {kProgram, "get_EndPosition",
       [](Driver& d) {
         // The row above stored 4294967296, which is 2^32. Cut to 32 bits it would become 0, so
         // the pair proves that the position keeps its 64-bit width in both directions.
         LONGLONG value = 0;
         const HRESULT hr = d.Program().get_EndPosition(&value);
         return Result(hr, std::to_string(value));
       },
       "PROG:STEP:END?", "4294967296"},
      {kProgram, "put_Loop", [](Driver& d) { return Result(d.Program().put_Loop(-9007199254740993)); },
       "PROG:LOOP -9007199254740993", "ok"},
      {kProgram, "get_Loop",
       [](Driver& d) {
         // The stored -9007199254740993 is -(2^53 + 1), which a double can't hold: a detour
         // through floating point would come back as -9007199254740992. It also covers the
         // negative sign.
         LONGLONG value = 0;
         const HRESULT hr = d.Program().get_Loop(&value);
         return Result(hr, std::to_string(value));
       },
       "PROG:LOOP?", "-9007199254740993"},
      {kProgram, "put_StartPosition", [](Driver& d) { return Result(d.Program().put_StartPosition(12)); },
       "PROG:STEP:STAR 12", "ok"},
      {kProgram, "get_StartPosition",
       [](Driver& d) {
         // Expects 12 although the end position was set to 4294967296 earlier, so the two
         // positions must be stored apart.
         LONGLONG value = 0;
         const HRESULT hr = d.Program().get_StartPosition(&value);
         return Result(hr, std::to_string(value));
       },
       "PROG:STEP:STAR?", "12"},
      // Steps: the step number first, the phase as its channel list.
      {kStep, "EditPhaseRamp",
       [](Driver& d) {
         // Three different ramps, so that a swapped pair of arguments changes the message. They go
         // out as the words OFF, LEAD, LAG and come back in the next row as the numbers 0, 1, 2.
         return Result(d.Step(2)->EditPhaseRamp(VarndelTolboRampOff, VarndelTolboRampLeading, VarndelTolboRampLagging));
       },
       "PROG:EDIT:PHAS:RAMP 2,OFF,LEAD,LAG", "ok"},
      {kStep, "QueryEditPhaseRamp",
       [](Driver& d) {
         SAFEARRAY* ramp = nullptr;
         const HRESULT hr = d.Step(2)->QueryEditPhaseRamp(&ramp);
         // Elements takes over the array and frees it, so ramp must not be used after this line.
         // It runs whatever hr is, and a ramp still null becomes "null".
         return Result(hr, Elements(ramp));
       },
       "PROG:EDIT:PHAS:RAMP? 2", "[0,1,2]"},
      {kStep, "EditPhaseStart",
       [](Driver& d) { return Result(d.Step(3)->EditPhaseStart(VARIANT_TRUE, 90, VARIANT_FALSE)); },
       "PROG:EDIT:PHAS:STAR 3,1,90,0", "ok"},
      {kStep, "EditPhaseUOffset", [](Driver& d) { return Result(d.Step(4)->EditPhaseUOffset(VARIANT_TRUE, -12.5)); },
       "PROG:EDIT:PHASE:UOFF 4,1,-12.5", "ok"},
      {kStep, "EditPhaseUVDifference",
       [](Driver& d) { return Result(d.Step(5)->EditPhaseUVDifference(VARIANT_FALSE, 120)); },
       "PROG:EDIT:PHAS:UV 5,0,120", "ok"},
      {kStep, "EditPhaseUWDifference", [](Driver& d) { return Result(d.Step(6)->EditPhaseUWDifference(1, 240)); },
       "PROG:EDIT:PHAS:UW 6,1,240", "ok"},
      {kStep, "EditPhaseStop", [](Driver& d) { return Result(d.Step(7)->EditPhaseStop(VARIANT_TRUE, 1.0 / 3)); },
       "PROG:EDIT:PHAS:STOP 7,1,0.333333333333333", "ok"},
      {kStep, "EditVolt", [](Driver& d) { return Result(d.Step(5)->EditVolt(100.5, VarndelTolboPhaseV)); },
       "PROG:EDIT:VOLT 5,100.5,(@2)", "ok"},
      {kStep, "QueryEditVolt",
       [](Driver& d) {
         // Reads what the EditVolt row stored for step 5. That write named a phase, sent as (@2),
         // but this query takes none and sends the step number alone.
         double volt = -1;
         const HRESULT hr = d.Step(5)->QueryEditVolt(&volt);
         return Result(hr, Text(volt));
       },
       "PROG:EDIT:VOLTAGE? 5", "100.5"},
      {kStep, "EditVoltOffset", [](Driver& d) { return Result(d.Step(5)->EditVoltOffset(-2, VarndelTolboPhaseU)); },
       "PROG:EDIT:VOLT:OFFS 5,-2,(@1)", "ok"},
      {kStep, "QueryEditVoltOffset",
       [](Driver& d) {
         // The start value -1 differs from the expected -2, so an unwritten output can't pass. The
         // whole number is expected without a decimal point.
         double volt = -1;
         const HRESULT hr = d.Step(5)->QueryEditVoltOffset(&volt);
         return Result(hr, Text(volt));
       },
       "PROG:EDIT:VOLT:OFFS? 5", "-2"},
      {kStep, "EditFuncBank", [](Driver& d) { return Result(d.Step(0)->EditFuncBank(3, VarndelTolboPhaseW)); },
       "PROG:EDIT:FUNC:BANK 0,3,(@3)", "ok"},
      {kStep, "QueryEditFuncBank",
       [](Driver& d) {
         // Unlike the voltage queries this one names a phase, and it must be the phase of the
         // write above: W, sent as (@3). Step 0 also shows that numbering from zero reaches the
         // wire unshifted.
         SHORT bank = -1;
         const HRESULT hr = d.Step(0)->QueryEditFuncBank(VarndelTolboPhaseW, &bank);
         return Result(hr, std::to_string(bank));
       },
       "PROG:EDIT:FUNC:BANK? 0,(@3)", "3"},
      {kStep, "EditImpReactive",
       [](Driver& d) { return Result(d.Step(599)->EditImpReactive(1.5, VarndelTolboPhaseV)); },
       "PROG:EDIT:IMP:REAC 599,1.5,(@2)", "ok"},
      {kStep, "QueryEditImpReactive",
       [](Driver& d) {
         // Asks for phase V, the phase the reactive value 1.5 was written to.
         double reactance = -1;
         const HRESULT hr = d.Step(599)->QueryEditImpReactive(VarndelTolboPhaseV, &reactance);
         return Result(hr, Text(reactance));
       },
       "PROG:EDIT:IMP:REAC? 599,(@2)", "1.5"},
      {kStep, "EditImpReal", [](Driver& d) { return Result(d.Step(599)->EditImpReal(0.25, VarndelTolboPhaseU)); },
       "PROG:EDIT:IMP:REAL 599,0.25,(@1)", "ok"},
      {kStep, "QueryEditImpReal",
       [](Driver& d) {
         // The real part was written to phase U of the same step 599, with 0.25 against the
         // reactive 1.5, so mixing up the two quantities would give the wrong number.
         double real = -1;
         const HRESULT hr = d.Step(599)->QueryEditImpReal(VarndelTolboPhaseU, &real);
         return Result(hr, Text(real));
       },
       "PROG:EDIT:IMP:REAL? 599,(@1)", "0.25"},
      {kStep, "EditJump", [](Driver& d) { return Result(d.Step(3)->EditJump(VARIANT_TRUE, 5, 10)); },
       "PROG:EDIT:JUMP 3,1,5,10", "ok"},
      {kStep, "QueryEditJump",
       [](Driver& d) {
         // Enable starts at 0 and must end as -1, the value of VARIANT_TRUE, though the command
         // carried 1. Jump and count start at -7 and expect 5 and 10, so neither a missing output
         // nor a swap of the two goes unnoticed.
         VARIANT_BOOL enable = 0;
         LONGLONG jump = -7, count = -7;
         const HRESULT hr = d.Step(3)->QueryEditJump(&enable, &jump, &count);
         return Result(hr, std::to_string(enable) + " " + std::to_string(jump) + " " + std::to_string(count));
       },
       ":PROG:EDIT:JUMP? 3", "-1 5 10"},
      {kStep, "put_EditImpState", [](Driver& d) { return Result(d.Step(7)->put_EditImpState(VARIANT_FALSE)); },
       "PROG:EDIT:IMP 7,0", "ok"},
      {kStep, "get_EditImpState",
       [](Driver& d) {
         // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0). Starting from 0 would let a
         // getter that writes nothing pass this row, which expects "0".
         VARIANT_BOOL state = 5;
         const HRESULT hr = d.Step(7)->get_EditImpState(&state);
         return Result(hr, std::to_string(state));
       },
       "PROG:EDIT:IMP? 7", "0"},
      {kStep, "put_EditImpState", [](Driver& d) { return Result(d.Step(8)->put_EditImpState(VARIANT_TRUE)); },
       "PROG:EDIT:IMP 8,1", "ok"},
      {kStep, "get_EditImpState",
       [](Driver& d) {
         // Step 8 was switched on right after step 7 was switched off, so this row and the one for
         // step 7 together cover both states.
         VARIANT_BOOL state = 5;
         const HRESULT hr = d.Step(8)->get_EditImpState(&state);
         return Result(hr, std::to_string(state));
       },
       "PROG:EDIT:IMP? 8", "-1"},
  };
}

TEST(SequenceMembersOnEmulator, EveryMemberSendsItsCommandAndReadsItsReply) {
  // Declared before the driver and therefore destroyed after it, so the emulator is still there
  // while the driver is torn down.
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  // An assertion that ends the test here, since the rows need an initialized driver.
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  sequence_test::RunWireCases(emulator, driver, Cases());
}

// The table above misses no member that talks to the instrument: every one
// but the interface getter.
TEST(SequenceMembersOnEmulator, TheTableCoversEveryMemberThatSends) {
  // Building the table only stores the calls without running them, so this test needs no emulator
  // or driver. The filter drops the rows whose slot is SubInterface; a member added to either
  // interface in another slot needs a row in Cases.
  vatolbo::test::ExpectTableCovers<IVarndelTolboProgram, IVarndelTolboStep>(
      Cases(), [](const MemberRow& row) { return row.slot != SlotDefault::SubInterface; });
}

}  // namespace
