// Every line abnormality simulation and trigger member against the emulator
// through a real socket: the exact message it sends and the value it reads
// back; and a whole run followed to its stop.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "sequence/simulation_interfaces.h"
#include "tests/sequence/sequence_fixture.h"
#include "tests/sequence/wire_cases.h"
#include "tests/support/running_emulator.h"

namespace {

using sequence_test::Driver;
using sequence_test::Result;
using sequence_test::Text;
using Simulation = IVarndelTolboSimulation;
using Trigger = IVarndelTolboTrigger;
// The interface ID goes into each table row beside the member name, and the coverage test compares
// both with the member rows.
constexpr IID kSimulation = IidOf<Simulation>;
constexpr IID kTrigger = IidOf<Trigger>;

using sequence_test::WireCase;

// A getter of the simulation interface, its value as text.
template <class T>
std::function<std::string(Driver&)> Get(HRESULT (Simulation::*get)(T*)) {
  // The member pointer is captured by value because the returned function runs long after this one
  // has ended. The interface is fetched from the driver at each call, so the table can be built
  // before any driver exists.
  return [get](Driver& d) {
    T value{};
    const HRESULT hr = (d.Root<Simulation>().Get()->*get)(&value);
    // std::to_string would print 0.125 as "0.125000", so doubles take the Text helper, whose form
    // the table expects. Integers, enums and VARIANT_BOOL print as plain numbers, which is why a
    // true switch reads "-1" in the table.
    if constexpr (std::is_same_v<T, double>) {
      return Result(hr, Text(value));
    } else {
      return Result(hr, std::to_string(value));
    }
  };
}

// T is deduced from both the setter and the value, and the two must agree. A plain literal such as
// 2 is an int, so the rows for LONGLONG and VARIANT_BOOL setters name T themselves, as in
// Put<LONGLONG>.
template <class T>
std::function<std::string(Driver&)> Put(HRESULT (Simulation::*put)(T), T value) {
  return [put, value](Driver& d) { return Result((d.Root<Simulation>().Get()->*put)(value)); };
}

std::function<std::string(Driver&)> Initiate(VarndelTolboTriggerSequenceGourpEnum group) {
  return [group](Driver& d) { return Result(d.Root<Trigger>()->Initiate(group)); };
}

std::string ExecutionState(Driver& d) {
  // 7 and -1 are not results that any row expects, so an output left unwritten shows up in the
  // text.
  VarndelTolboSimulationStateEnum state = static_cast<VarndelTolboSimulationStateEnum>(7);
  LONG loop = -1;
  const HRESULT hr = d.Root<Simulation>()->QueryExecutionState(&state, &loop);
  // State comes first and the loop count second: "1 2" is a running simulation in its second
  // repetition.
  return Result(hr, std::to_string(state) + " " + std::to_string(loop));
}

// In order: each read finds what a write before it stored.
std::vector<WireCase> Cases() {
  using S = Simulation;
  // A row holds the interface, the member, the call, the exact message and the result as text.
  // Rows can't be moved freely. With a repeat count of 2, the queries after Initiate give "1 1",
  // "1 2" and "0 2", so one query more or less shifts the later answers. A stop by
  // put_ExecuteState keeps the count ("0 1"), while an abort before any query leaves "0 0".
  // Switches send 1 for both -1 and 1, yet read back as -1. The third of a second goes out with 15
  // digits. Only the execution-state query starts with a colon.
  return {
      {kSimulation, "put_Polarity", Put(&S::put_Polarity, VarndelTolboPolarityInverted), "SIM:POL INV", "ok"},
      {kSimulation, "get_Polarity", Get(&S::get_Polarity), "SIM:POL?", "1"},
      {kSimulation, "put_Polarity", Put(&S::put_Polarity, VarndelTolboPolarityNormal), "SIM:POL NORM", "ok"},
      {kSimulation, "get_Polarity", Get(&S::get_Polarity), "SIM:POL?", "0"},
      {kSimulation, "put_RepeatCount", Put<LONGLONG>(&S::put_RepeatCount, 4294967296),
       "SIM:REP:COUN 4294967296", "ok"},
      {kSimulation, "get_RepeatCount", Get(&S::get_RepeatCount), "SIM:REP:COUN?", "4294967296"},
      {kSimulation, "put_T1Phase", Put(&S::put_T1Phase, 90.5), "SIM:T1:PHAS 90.5", "ok"},
      {kSimulation, "get_T1Phase", Get(&S::get_T1Phase), "SIM:T1:PHAS?", "90.5"},
      {kSimulation, "put_T1PhaseState", Put<VARIANT_BOOL>(&S::put_T1PhaseState, VARIANT_TRUE),
       "SIM:T1:PHAS:STAT 1", "ok"},
      {kSimulation, "get_T1PhaseState", Get(&S::get_T1PhaseState), "SIM:T1:PHAS:STAT?", "-1"},
      {kSimulation, "put_T1PhaseState", Put<VARIANT_BOOL>(&S::put_T1PhaseState, 1), "SIM:T1:PHAS:STAT 1",
       "ok"},
      {kSimulation, "put_T1PhaseState", Put<VARIANT_BOOL>(&S::put_T1PhaseState, VARIANT_FALSE),
       "SIM:T1:PHAS:STAT 0", "ok"},
      {kSimulation, "get_T1PhaseState", Get(&S::get_T1PhaseState), "SIM:T1:PHAS:STAT?", "0"},
      {kSimulation, "put_T1Time", Put(&S::put_T1Time, 0.125), "SIM:T1:TIME 0.125", "ok"},
      {kSimulation, "get_T1Time", Get(&S::get_T1Time), "SIM:T1:TIME?", "0.125"},
      {kSimulation, "put_T2Time", Put(&S::put_T2Time, 0.5), "SIM:T2:TIME 0.5", "ok"},
      {kSimulation, "get_T2Time", Get(&S::get_T2Time), "SIM:T2:TIME?", "0.5"},
      {kSimulation, "put_T3Time", Put(&S::put_T3Time, 1.0 / 3), "SIM:T3:TIME 0.333333333333333", "ok"},
      {kSimulation, "get_T3Time", Get(&S::get_T3Time), "SIM:T3:TIME?", "0.333333333333333"},
      {kSimulation, "put_T3Voltage", Put(&S::put_T3Voltage, 100.0), "SIM:T3:VOLT 100", "ok"},
      {kSimulation, "get_T3Voltage", Get(&S::get_T3Voltage), "SIM:T3:VOLT?", "100"},
      {kSimulation, "put_T4Time", Put(&S::put_T4Time, -2.5), "SIM:T4:TIME -2.5", "ok"},  // no range check
      {kSimulation, "get_T4Time", Get(&S::get_T4Time), "SIM:T4:TIME?", "-2.5"},
      {kSimulation, "put_T5Cycle", Put(&S::put_T5Cycle, 2.5), "SIM:T5:CYCL 2.5", "ok"},
      {kSimulation, "get_T5Cycle", Get(&S::get_T5Cycle), "SIM:T5:CYCL?", "2.5"},
      {kSimulation, "put_T5CycleState", Put<VARIANT_BOOL>(&S::put_T5CycleState, VARIANT_TRUE),
       "SIM:T5:CYCL:STAT 1", "ok"},
      {kSimulation, "get_T5CycleState", Get(&S::get_T5CycleState), "SIM:T5:CYCL:STAT?", "-1"},
      {kSimulation, "put_T5Time", Put(&S::put_T5Time, 1e-3), "SIM:T5:TIME 0.001", "ok"},
      {kSimulation, "get_T5Time", Get(&S::get_T5Time), "SIM:T5:TIME?", "0.001"},
      // The run: two repetitions, one per query, then the stop.
      {kSimulation, "put_RepeatCount", Put<LONGLONG>(&S::put_RepeatCount, 2), "SIM:REP:COUN 2", "ok"},
      {kSimulation, "QueryExecutionState", ExecutionState, ":SIM:EXEC?", "0 0"},
      {kSimulation, "Initiate", [](Driver& d) { return Result(d.Root<Simulation>()->Initiate()); },
       "INIT:SIM", "ok"},
      {kSimulation, "QueryExecutionState", ExecutionState, ":SIM:EXEC?", "1 1"},
      {kSimulation, "QueryExecutionState", ExecutionState, ":SIM:EXEC?", "1 2"},
      {kSimulation, "QueryExecutionState", ExecutionState, ":SIM:EXEC?", "0 2"},
      {kSimulation, "put_ExecuteState", Put(&S::put_ExecuteState, VarndelTolboSimulationStateRun),
       "SIM:STAT RUN", "ok"},
      {kSimulation, "QueryExecutionState", ExecutionState, ":SIM:EXEC?", "1 1"},
      {kSimulation, "put_ExecuteState", Put(&S::put_ExecuteState, VarndelTolboSimulationStateStop),
       "SIM:STAT STOP", "ok"},
      {kSimulation, "QueryExecutionState", ExecutionState, ":SIM:EXEC?", "0 1"},
      // The trigger subsystems; the abort stops a running simulation.
      {kTrigger, "Initiate", Initiate(VarndelTolboTriggerSequenceGourpSimulation), "INIT:SIM", "ok"},
      {kTrigger, "Abort", [](Driver& d) { return Result(d.Root<Trigger>()->Abort()); }, "ABOR", "ok"},
      {kSimulation, "QueryExecutionState", ExecutionState, ":SIM:EXEC?", "0 0"},
      {kTrigger, "Initiate", Initiate(VarndelTolboTriggerSequenceGourpProgram), "INIT:PROG", "ok"},
      {kTrigger, "Initiate", Initiate(VarndelTolboTriggerSequenceGourpTransient), "INIT:TRAN", "ok"},
      {kTrigger, "Initiate", Initiate(VarndelTolboTriggerSequenceGourpAcquire), "INIT:ACQ", "ok"},
      {kTrigger, "SendSoftwareTrigger",
       [](Driver& d) { return Result(d.Root<Trigger>()->SendSoftwareTrigger()); }, "*TRG", "ok"},
  };
}

// One emulator and one driver serve the whole table, since later rows read what earlier ones
// stored.
TEST(SimulationMembersOnEmulator, EveryMemberSendsItsCommandAndReadsItsReply) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  sequence_test::RunWireCases(emulator, driver, Cases());
  // The single SendSoftwareTrigger row accounts for this 1. Another row that sends *TRG would
  // raise the number expected here.
  EXPECT_EQ(emulator->trigger_count(), 1);
  // The emulator must also have recorded no error, which a comparison of message texts alone would
  // not show.
  EXPECT_TRUE(emulator->errors().empty());
}

// The table above misses no member of either interface.
TEST(SimulationMembersOnEmulator, TheTableCoversEveryMember) {
  const std::vector<WireCase> cases = Cases();
  // The name alone is not enough: both interfaces have an Initiate, and a row for one must not
  // count for the other.
  auto covered = [&](const MemberRow& row) {
    for (const WireCase& c : cases)
      if (c.iid == row.iid && c.member == row.memberName) return true;
    return false;
  };
  // The spans give the two member lists one common type, which the braced list needs. A member
  // added to either list fails here until Cases() has a row for it, and EXPECT rather than ASSERT
  // lets one run name all that are missing.
  for (const auto& rows : {std::span<const MemberRow* const>(MemberRows<Simulation>::kAll),
                           std::span<const MemberRow* const>(MemberRows<Trigger>::kAll)})
    for (const MemberRow* row : rows)
      EXPECT_TRUE(covered(*row)) << row->interfaceName << "::" << row->memberName;
}

// With the status poll on, the execution-state query is followed by it, as
// every other query: an instrument error fails the call after the read.
TEST(SimulationMembersOnEmulator, TheExecutionStateQueryIsFollowedByTheStatusPoll) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  // The option string switches the poll on for this driver alone. The table test initializes
  // without it, and its rows expect no *ESR? after a query.
  ASSERT_EQ(driver.Initialize(emulator.resource(), "QueryInstrStatus=true"), S_OK);
  // Drops the messages received during initialization, so that the comparison at the end sees this
  // one call.
  emulator->clear_received();
  // Starts as Run, the opposite of the expected answer, so that Stop must have been read from the
  // reply.
  VarndelTolboSimulationStateEnum state = VarndelTolboSimulationStateRun;
  LONG loop = -1;
  EXPECT_EQ(driver.Root<Simulation>()->QueryExecutionState(&state, &loop), S_OK);
  EXPECT_EQ(state, VarndelTolboSimulationStateStop);
  // Nothing was started on this new emulator, so the count is still 0.
  EXPECT_EQ(loop, 0);
  // The order matters as well as the content: the poll goes out after the query, not before it.
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{":SIM:EXEC?", "*ESR?"}));
}

}  // namespace
