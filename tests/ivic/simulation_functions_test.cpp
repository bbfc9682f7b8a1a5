// The C functions of the line abnormality simulation and the trigger: the
// attribute functions by name, the write-only execute state and the method
// functions, simulated and against the emulator through a real socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "include/vatolbo.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using vatolbo::test::RunningEmulator;
using Commands = std::vector<std::string>;

// Keeps the session a test opened in vi_, so that TearDown closes it however the test body ends. A
// test must not close vi_ itself without setting it back to VI_NULL: the second close would fail
// the expectation there.
class SimulationFunctions : public IvicTest {
 protected:
  // Runs after the test body has returned, so an emulator declared in the body is already
  // destroyed: the close must succeed with no peer left to answer. The session goes before the
  // base fixture is torn down.
  void TearDown() override {
    if (vi_ != VI_NULL) {
      EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    }
    IvicTest::TearDown();
  }
  ViSession vi_ = VI_NULL;
};

TEST_F(SimulationFunctions, SettingsGoOutAndComeBackAsCTypes) {
  RunningEmulator emulator;
  vi_ = OpenSession(emulator.resource(), "");
  // Drops whatever opening the session sent, so the list compared below starts with the first set.
  emulator->clear_received();
  EXPECT_EQ(vatolbo_SetPolarity(vi_, VATOLBO_VAL_POLARITY_INVERTED), VI_SUCCESS);
  // 2 to the power of 32, one more than 32 bits can hold: a count narrowed on its way out or back
  // would become 0.
  EXPECT_EQ(vatolbo_SetRepeatCount(vi_, 4294967296LL), VI_SUCCESS);
  EXPECT_EQ(vatolbo_SetT1PhaseState(vi_, 2), VI_SUCCESS);  // any non-zero is true
  EXPECT_EQ(vatolbo_SetT5CycleState(vi_, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(vatolbo_SetT3Voltage(vi_, 100), VI_SUCCESS);
  EXPECT_EQ(vatolbo_SetExecuteState(vi_, VATOLBO_VAL_SIMULATION_STATE_STOP), VI_SUCCESS);
  ViInt32 polarity = -1;
  ViInt64 count = -1;
  // 7 is neither VI_TRUE nor VI_FALSE, so a getter that succeeds without writing its output is
  // noticed.
  ViBoolean phaseState = 7, cycleState = 7;
  ViReal64 volt = -1;
  EXPECT_EQ(vatolbo_GetPolarity(vi_, &polarity), VI_SUCCESS);
  EXPECT_EQ(vatolbo_GetRepeatCount(vi_, &count), VI_SUCCESS);
  EXPECT_EQ(vatolbo_GetT1PhaseState(vi_, &phaseState), VI_SUCCESS);
  EXPECT_EQ(vatolbo_GetT5CycleState(vi_, &cycleState), VI_SUCCESS);
  EXPECT_EQ(vatolbo_GetT3Voltage(vi_, &volt), VI_SUCCESS);
  EXPECT_EQ(polarity, VATOLBO_VAL_POLARITY_INVERTED);
  EXPECT_EQ(count, 4294967296LL);
  EXPECT_EQ(phaseState, VI_TRUE);
  EXPECT_EQ(cycleState, VI_FALSE);
  EXPECT_EQ(volt, 100);
  // Six sets, then five queries, in call order: each getter asks the instrument and does not
  // answer from the value set before. No wait is needed, because the last getter returned only
  // after its reply.
  EXPECT_EQ(emulator.commands(),
            (Commands{"SIM:POL INV", "SIM:REP:COUN 4294967296", "SIM:T1:PHAS:STAT 1", "SIM:T5:CYCL:STAT 0",
                      "SIM:T3:VOLT 100", "SIM:STAT STOP", "SIM:POL?", "SIM:REP:COUN?", "SIM:T1:PHAS:STAT?",
                      "SIM:T5:CYCL:STAT?", "SIM:T3:VOLT?"}));

  // The execute state has no getter.
  ViInt32 state = 5;
  EXPECT_EQ(Hex(vatolbo_GetAttributeViInt32(vi_, VI_NULL, VATOLBO_ATTR_EXECUTE_STATE, &state)),
            Hex(VATOLBO_ERROR_ATTR_NOT_READABLE));
  EXPECT_EQ(state, 5);
  TakeError(vi_);
}

TEST_F(SimulationFunctions, MethodsRunTheSimulationAndTheTriggers) {
  RunningEmulator emulator;
  vi_ = OpenSession(emulator.resource(), "");
  EXPECT_EQ(vatolbo_SetRepeatCount(vi_, 1), VI_SUCCESS);
  ViInt64 count = 0;  // the reply comes after the write was taken
  EXPECT_EQ(vatolbo_GetRepeatCount(vi_, &count), VI_SUCCESS);
  EXPECT_EQ(count, 1);
  // Cleared only after the count was read back; right after the set, its command could still be on
  // the way and turn up in the list below.
  emulator->clear_received();
  ViInt32 state = -1, loop = -1;
  EXPECT_EQ(vatolbo_Initiate(vi_), VI_SUCCESS);
  // With a repeat count of 1 the first query sees loop 1 running and the next one sees it stopped,
  // the loop number staying at 1.
  EXPECT_EQ(vatolbo_QueryExecutionState2(vi_, &state, &loop), VI_SUCCESS);
  EXPECT_EQ(state, VATOLBO_VAL_SIMULATION_STATE_RUN);
  EXPECT_EQ(loop, 1);
  EXPECT_EQ(vatolbo_QueryExecutionState2(vi_, &state, &loop), VI_SUCCESS);
  EXPECT_EQ(state, VATOLBO_VAL_SIMULATION_STATE_STOP);
  EXPECT_EQ(loop, 1);
  EXPECT_EQ(vatolbo_Initiate2(vi_, VATOLBO_VAL_TRIGGER_SEQUENCE_GOURP_TRANSIENT), VI_SUCCESS);
  EXPECT_EQ(vatolbo_Initiate2(vi_, VATOLBO_VAL_TRIGGER_SEQUENCE_GOURP_ACQUIRE), VI_SUCCESS);
  EXPECT_EQ(vatolbo_SendSoftwareTrigger(vi_), VI_SUCCESS);
  EXPECT_EQ(vatolbo_Abort(vi_), VI_SUCCESS);
  // The group 2 is no subsystem: refused, nothing sent.
  EXPECT_EQ(Hex(vatolbo_Initiate2(vi_, 2)), Hex(VATOLBO_ERROR_INVALID_VALUE));
  EXPECT_EQ(TakeError(vi_).text, "VarndelTolbo: Invalid value '2' for method 'Initiate', parameter 'nVal'.");
  // The last four commands have no reply to wait on, so the list is compared only once all seven
  // have arrived: INIT:SIM, two queries, two INIT, *TRG and ABOR.
  emulator->wait_for_received(7, vatolbo::test::kEventLimit);
  EXPECT_EQ(emulator.commands(),
            (Commands{"INIT:SIM", ":SIM:EXEC?", ":SIM:EXEC?", "INIT:TRAN", "INIT:ACQ", "*TRG", "ABOR"}));

  // Outputs are tested before the driver is reached.
  EXPECT_EQ(Hex(vatolbo_QueryExecutionState2(vi_, &state, nullptr)), Hex(VATOLBO_ERROR_NULL_POINTER));
  EXPECT_EQ(TakeError(vi_).text, "Parameter Loop is VI_NULL.");
}

TEST_F(SimulationFunctions, SimulatedSettingsAreKeptAndTheStateIsFixed) {
  vi_ = OpenSimulated();
  ViBoolean on = 7;
  EXPECT_EQ(vatolbo_GetT1PhaseState(vi_, &on), VI_SUCCESS);
  EXPECT_EQ(on, VI_FALSE);
  EXPECT_EQ(vatolbo_SetT1PhaseState(vi_, VI_TRUE), VI_SUCCESS);
  EXPECT_EQ(vatolbo_GetT1PhaseState(vi_, &on), VI_SUCCESS);
  EXPECT_EQ(on, VI_TRUE);
  EXPECT_EQ(vatolbo_SetExecuteState(vi_, VATOLBO_VAL_SIMULATION_STATE_RUN), VI_SUCCESS);
  ViInt32 state = -1, loop = -1;
  EXPECT_EQ(vatolbo_QueryExecutionState2(vi_, &state, &loop), VI_SUCCESS);
  // The RUN set above was accepted, yet a simulated session still reports STOP and loop 0.
  EXPECT_EQ(state, VATOLBO_VAL_SIMULATION_STATE_STOP);
  EXPECT_EQ(loop, 0);
  // Unlike the settings, Abort is refused in simulation, with the status of a driver that has no
  // connection.
  EXPECT_EQ(Hex(vatolbo_Abort(vi_)), Hex(VATOLBO_ERROR_NOT_INITIALIZED));
  EXPECT_EQ(TakeError(vi_).text, "VarndelTolbo: A connection to the instrument has not been established.");
}

}  // namespace
