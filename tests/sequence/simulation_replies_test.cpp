// The simulation's execution-state reply, against replies the emulator
// sends in place of its own: the word is "RUN" exactly or the state is Stop,
// a reply that ends early is refused, and the next query reads its own reply.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "sequence/simulation_interfaces.h"
#include "tests/sequence/sequence_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using sequence_test::Driver;
using sequence_test::TakeErrorDescription;
namespace fault = vatolbo::emulator::fault;

class SimulationReplies : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
    simulation = driver.Root<IVarndelTolboSimulation>();
    ASSERT_NE(simulation, nullptr);
    // What the query after each case must read.
    ASSERT_EQ(simulation->put_T3Voltage(42.5), S_OK);
    emulator->wait_for_received(2, vatolbo::test::kEventLimit);
  }
  void ExpectTheNextQueryReadsItsOwnReply() {
    double volt = 0;
    EXPECT_EQ(simulation->get_T3Voltage(&volt), S_OK);
    EXPECT_EQ(volt, 42.5);
  }
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ComPtr<IVarndelTolboSimulation> simulation;
};

// State starts as 7 (never a state the reply gives), Loop as -1.
TEST_F(SimulationReplies, OnlyTheWordRunExactlyGivesRun) {
  struct Case {
    std::string reply;
    const char* result;  // State and Loop after the call
  };
  const std::vector<Case> cases = {
      {"RUN,3\n", "1 3"},
      {"STOP,0\n", "0 0"},
      // Case and blanks count; any other word is Stop, not an error.
      {"run,1\n", "0 1"},
      {" RUN,1\n", "0 1"},
      {"RUNNING,1\n", "0 1"},
      {"PAUS,2\n", "0 2"},
      // A word that fills its 16 bytes (15 characters) is no "RUN" either.
      {std::string(15, 'R') + ",4\n", "0 4"},
      {"RUN" + std::string(12, ' ') + ",5\n", "0 5"},
      // An empty word is Stop.
      {",6\n", "0 6"},
      // What follows the count is dropped.
      {"RUN,7,8,9\n", "1 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    emulator->add_fault(fault::raw_reply(":SIM:EXEC?", c.reply));
    emulator->clear_received();
    VarndelTolboSimulationStateEnum state = static_cast<VarndelTolboSimulationStateEnum>(7);
    LONG loop = -1;
    EXPECT_EQ(simulation->QueryExecutionState(&state, &loop), S_OK);
    EXPECT_EQ(TakeErrorDescription(), "");
    EXPECT_EQ(std::to_string(state) + " " + std::to_string(loop), c.result);
    EXPECT_EQ(emulator.commands(), std::vector<std::string>{":SIM:EXEC?"});
    ExpectTheNextQueryReadsItsOwnReply();
  }
}

// A reply that holds no word, a word longer than its 16 bytes take, and a
// count that is no number or missing fail the read: State stays as the
// caller passed it and the next query reads its own reply.
TEST_F(SimulationReplies, AnUnreadableReplyLeavesTheStateAsItWas) {
  const std::string replies[] = {"\n", "RUN,many\n", std::string(16, 'R') + ",4\n",
                                 "RUN" + std::string(37, ' ') + ",5\n", "RUN\n", "STOP,\n"};
  for (const std::string& reply : replies) {
    SCOPED_TRACE(reply);
    emulator->add_fault(fault::raw_reply(":SIM:EXEC?", reply));
    VarndelTolboSimulationStateEnum state = static_cast<VarndelTolboSimulationStateEnum>(7);
    LONG loop = -1;
    EXPECT_EQ(simulation->QueryExecutionState(&state, &loop), E_UNEXPECTED);
    EXPECT_EQ(TakeErrorDescription().rfind("VarndelTolbo: Unexpected response from the instrument.", 0), 0u);
    EXPECT_EQ(state, 7);
    EXPECT_EQ(loop, -1);
    ExpectTheNextQueryReadsItsOwnReply();
  }
}

// A reply that never comes times out with the session's timeout; the state
// is not written.
TEST_F(SimulationReplies, ATimeoutLeavesTheState) {
  emulator->add_fault(fault::no_reply(":SIM:EXEC?"));
  VarndelTolboSimulationStateEnum state = static_cast<VarndelTolboSimulationStateEnum>(7);
  LONG loop = -1;
  const HRESULT hr = simulation->QueryExecutionState(&state, &loop);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(TakeErrorDescription(), "");
  EXPECT_EQ(state, 7);
  EXPECT_EQ(loop, -1);
  ExpectTheNextQueryReadsItsOwnReply();
}

}  // namespace
