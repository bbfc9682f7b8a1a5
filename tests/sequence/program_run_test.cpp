// A sequence edited, run, paused, continued and followed to its end against
// the emulator, and Clear's longer timeout.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "session/visa_com_session.h"
#include "tests/sequence/sequence_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using namespace std::chrono_literals;
using sequence_test::Driver;
using sequence_test::TakeErrorDescription;
namespace fault = vatolbo::emulator::fault;

// "state,repetition,step" of the execution state.
std::string Where(Driver& driver) {
  VarndelTolboProgramStateEnum state{};
  double elapsed = 0;
  LONG repetition = 0, step = 0;
  if (driver.Program().QueryExecutionState(&state, &elapsed, &repetition, &step) != S_OK) return "failed";
  return std::to_string(state) + "," + std::to_string(repetition) + "," + std::to_string(step);
}

TEST(ProgramRun, AnEditedSequenceRunsThroughItsStepsAndRepetitions) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  for (int step = 0; step < 3; ++step) ASSERT_EQ(driver.Step(step)->EditVolt(100.0 + step, VarndelTolboPhaseU), S_OK);
  ASSERT_EQ(driver.Program().put_StartPosition(0), S_OK);
  ASSERT_EQ(driver.Program().put_EndPosition(2), S_OK);
  ASSERT_EQ(driver.Program().put_Loop(2), S_OK);
  EXPECT_EQ(Where(driver), "0,0,-1");

  ASSERT_EQ(driver.Program().InitiateProgram(), S_OK);
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) seen.push_back(Where(driver));
  ASSERT_EQ(driver.Program().put_State(VarndelTolboProgramStatePause), S_OK);
  seen.push_back(Where(driver));
  seen.push_back(Where(driver));
  ASSERT_EQ(driver.Program().put_State(VarndelTolboProgramStateContinue), S_OK);
  for (std::string where; where != "0,0,-1" && seen.size() < 20;) seen.push_back(where = Where(driver));
  EXPECT_EQ(seen, (std::vector<std::string>{"1,1,0", "1,1,1", "1,1,2", "2,2,0", "2,2,0", "1,2,0", "1,2,1",
                                            "1,2,2", "0,0,-1"}));

  ASSERT_EQ(driver.Program().put_State(VarndelTolboProgramStateRun), S_OK);
  EXPECT_EQ(Where(driver), "1,1,0");
  ASSERT_EQ(driver.Program().put_State(VarndelTolboProgramStateStop), S_OK);
  EXPECT_EQ(Where(driver), "0,0,-1");
  double volt = 0;
  EXPECT_EQ(driver.Step(2)->QueryEditVolt(&volt), S_OK);
  EXPECT_EQ(volt, 102.0);
}

class ProgramClear : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.Initialize(emulator.resource(), "QueryInstrStatus=true"), S_OK);
    emulator->clear_received();
  }
  int32_t SessionTimeout() {
    int32_t timeout = 0;
    EXPECT_EQ(driver.Session().GetTimeout(&timeout), S_OK);
    return timeout;
  }
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
};

// The status poll after the clear may take longer than the session's 2000
// ms; the same delay after another command is an instrument error.
TEST_F(ProgramClear, WritesAndPollsUnderALongerTimeoutAndRestoresTheSessions) {
  ASSERT_EQ(SessionTimeout(), 2000);
  emulator->add_fault(fault::delay("*ESR?", 3000ms));
  EXPECT_EQ(driver.Program().Clear(), S_OK);
  EXPECT_EQ(TakeErrorDescription(), "");
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{"PROG:CLE", "*ESR?"}));
  EXPECT_EQ(SessionTimeout(), 2000);

  emulator->add_fault(fault::delay("*ESR?", 3000ms));
  EXPECT_EQ(driver.Program().InitiateProgram(), LookUpMessageId(msg::kInstrumentError).hr);
  TakeErrorDescription();
  EXPECT_EQ(SessionTimeout(), 2000);
}

TEST_F(ProgramClear, AFailedWriteIsTheResultAndTheTimeoutIsRestored) {
  driver.Session().SetTimeout(1500);
  // The connection is gone and cannot be made again.
  emulator->reset_connections();
  emulator->stop();
  const HRESULT hr = driver.Program().Clear();
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(hr, LookUpMessageId(msg::kIoError).hr);
  EXPECT_NE(TakeErrorDescription().find("I/O error"), std::string::npos);
  EXPECT_EQ(SessionTimeout(), 1500);
}

}  // namespace
