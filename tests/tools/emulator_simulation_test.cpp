// The emulated line abnormality simulation and the abort of the trigger
// subsystems, driven through a real socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/running_emulator.h"
#include "tests/support/socket_client.h"
#include "tests/tools/exchanges.h"

namespace vatolbo::test {
namespace {


// The count 4294967296 is 2 to the 32nd, one more than 32 unsigned bits hold; cut to 32 bits it
// would read back as 0. The first exchange reads the values of a fresh emulator, before anything
// is set.
TEST(EmulatorSimulation, EverySettingReadsBackAndTheCountKeepsSixtyFourBits) {
  RunningEmulator emulator;
  run_exchanges(emulator,
                {
                    {"SIM:POL?;REP:COUN?;:SIM:T1:PHAS:STAT?;:SIM:T5:CYCL:STAT?", "NORM;1;0;0"},
                    {"SIM:POL INV;REP:COUN 4294967296;:SIM:T1:PHAS 90;PHAS:STAT 1;:SIM:T1:TIME 0.25", ""},
                    {"SIM:T2:TIME 0.5;:SIM:T3:TIME 1.5;VOLT 100;:SIM:T4:TIME 2;:SIM:T5:CYCL 2.5", ""},
                    {"SIM:T5:CYCL:STAT ON;:SIM:T5:TIME 3", ""},
                    {"SIM:POL?;REP:COUN?;:SIM:T1:PHAS?;PHAS:STAT?;:SIM:T1:TIME?", "INV;4294967296;90;1;0.25"},
                    {"SIM:T2:TIME?;:SIM:T3:TIME?;VOLT?;:SIM:T4:TIME?;:SIM:T5:CYCL?", "0.5;1.5;100;2;2.5"},
                    {"SIM:T5:CYCL:STAT?;:SIM:T5:TIME?", "1;3"},
                });
}

// One repetition per query up to the count, then the stop with the count
// done; a stop, an abort or a reset ends the run.
TEST(EmulatorSimulation, TheRunFinishesARepetitionPerQuery) {
  RunningEmulator emulator;
  // With a count of 3 the queries give RUN,1 to RUN,3, and the fourth finds the run over and gives
  // STOP,3. Asking for the state does not use up a repetition. A stop keeps the count reached,
  // while a reset returns it to 0. A count of 0 still runs one repetition.
  run_exchanges(emulator, {
                              {":SIM:EXEC?;:SIM:STAT?", "STOP,0;STOP"},
                              {"SIM:REP:COUN 3;:INIT:SIM", ""},
                              {":SIM:STAT?;:SIM:EXEC?;EXEC?;EXEC?", "RUN;RUN,1;RUN,2;RUN,3"},
                              {":SIM:EXEC?;EXEC?;STAT?", "STOP,3;STOP,3;STOP"},
                              {"SIM:STAT run;:SIM:EXEC?;STAT STOP;EXEC?", "RUN,1;STOP,1"},
                              {"SIM:REP:COUN 0;:SIM:STAT RUN;:SIM:EXEC?;EXEC?", "RUN,1;STOP,1"},
                              {"SIM:STAT PAUS", ""},
                              {"SYST:ERR?", "-224,\"Illegal parameter value\""},
                              {"SIM:REP:COUN 5;:INIT:SIM;:SIM:EXEC?;*RST;:SIM:EXEC?", "RUN,1;STOP,0"},
                          });
}

TEST(EmulatorSimulation, AbortStopsTheSequenceAndTheSimulation) {
  RunningEmulator emulator;
  // Each run is queried once before the abort. The simulation then keeps its one finished
  // repetition of two, while the sequence goes back to 0,0,-1. The abort has no query form, so
  // asking it queues an error.
  run_exchanges(emulator, {
                              {"PROG:LOOP 2;:SIM:REP:COUN 2;:INIT:PROG;:INIT:SIM", ""},
                              {":PROG:EXEC?;:SIM:EXEC?", "RUN,0,1,0;RUN,1"},
                              {"ABOR;:PROG:EXEC?;:SIM:EXEC?", "STOP,0,0,-1;STOP,1"},
                              {"INIT:TRAN;:INIT:ACQ;*TRG", ""},
                              {"ABOR?", ""},
                              {"SYST:ERR?", "-113,\"Undefined header\""},
                          });
  // Two subsystems were initiated, but the single *TRG counts once.
  EXPECT_EQ(emulator->trigger_count(), 1);
}

}  // namespace
}  // namespace vatolbo::test
