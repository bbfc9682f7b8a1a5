// The two hand-read replies, the execution state and a step's jump, against
// replies the emulator sends in place of its own: what each reply gives,
// what it leaves as it was, and that the next query reads its own reply.
#include <charconv>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "tests/sequence/sequence_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using sequence_test::Driver;
using sequence_test::TakeErrorDescription;
namespace fault = vatolbo::emulator::fault;

std::string Text(double value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

class SequenceReplies : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
    // What the query after each case must read.
    ASSERT_EQ(driver.Step(1)->EditVolt(42.5, VarndelTolboPhaseU), S_OK);
    emulator->wait_for_received(2, vatolbo::test::kEventLimit);
  }
  // The next query reads its own reply, not what is left of the one before.
  void ExpectTheNextQueryReadsItsOwnReply() {
    double volt = 0;
    EXPECT_EQ(driver.Step(1)->QueryEditVolt(&volt), S_OK);
    EXPECT_EQ(volt, 42.5);
  }
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
};

struct ReplyCase {
  const char* reply;   // the bytes the instrument sends
  MessageId message;   // msg::kSuccess: success
  const char* detail;  // the error's detail line
  const char* result;  // the four or three outputs after the call
};

// The outputs start as State 3 (never a state the reply gives), -1, -1, -2.
TEST_F(SequenceReplies, TheExecutionStateReplyGivesItsFourValues) {
  const std::vector<ReplyCase> cases = {
      {"RUN,12.5,3,7\n", msg::kSuccess, "", "1 12.5 3 7"},
      {"PAUS,0,1,0\n", msg::kSuccess, "", "2 0 1 0"},
      {"STOP,0,0,-1\n", msg::kSuccess, "", "0 0 0 -1"},
      // A word that is no state leaves State; the numbers are read.
      {"CONT,0,1,0\n", msg::kUnexpectedResponse, "CONT", "3 0 1 0"},
      {"run,0,1,0\n", msg::kUnexpectedResponse, "run", "3 0 1 0"},
      // What follows the four values is dropped.
      {"RUN,1,2,3,4,5\n", msg::kSuccess, "", "1 1 2 3"},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.reply);
    emulator->add_fault(fault::raw_reply(":PROG:EXEC?", c.reply));
    VarndelTolboProgramStateEnum state = VarndelTolboProgramStateContinue;
    double elapsed = -1;
    LONG repetition = -1, step = -2;
    const HRESULT hr = driver.Program().QueryExecutionState(&state, &elapsed, &repetition, &step);
    EXPECT_EQ(hr, LookUpMessageId(c.message).hr);
    const std::string description = TakeErrorDescription();
    if (c.message == msg::kSuccess) {
      EXPECT_EQ(description, "");
    } else {
      const std::string detail = *c.detail != '\0' ? std::string("\r\n") + c.detail : "";
      EXPECT_EQ(description, "VarndelTolbo: Unexpected response from the instrument." + detail);
    }
    EXPECT_EQ(std::to_string(state) + " " + Text(elapsed) + " " + std::to_string(repetition) + " " +
                  std::to_string(step),
              c.result);
    ExpectTheNextQueryReadsItsOwnReply();
  }
}

// An empty reply, or one that ends before its last number, holds less than
// the formats read: both queries fail as unreadable (the execution state
// with message 23, as for a word that names no state), leave the outputs
// they set as the caller passed them, and the next query reads its own
// reply.
TEST_F(SequenceReplies, AnEmptyOrShortReplyIsUnreadableAndChangesNothing) {
  for (const char* reply : {"\n", "STOP\n", "RUN,2.5,1\n"}) {
    SCOPED_TRACE(reply);
    emulator->add_fault(fault::raw_reply(":PROG:EXEC?", reply));
    VarndelTolboProgramStateEnum state = VarndelTolboProgramStateContinue;
    double elapsed = -1;
    LONG repetition = -1, step = -2;
    EXPECT_EQ(driver.Program().QueryExecutionState(&state, &elapsed, &repetition, &step),
              LookUpMessageId(msg::kUnexpectedResponse).hr);
    EXPECT_EQ(TakeErrorDescription().rfind("VarndelTolbo: Unexpected response from the instrument.", 0), 0u);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(step, -2);
    ExpectTheNextQueryReadsItsOwnReply();
  }
  for (const char* reply : {"\n", "0\n", "1,12\n"}) {
    SCOPED_TRACE(reply);
    emulator->add_fault(fault::raw_reply(":PROG:EDIT:JUMP?", reply));
    VARIANT_BOOL enable = 3;
    LONGLONG jump = 81604378624, count = -81604378624;
    EXPECT_EQ(driver.Step(9)->QueryEditJump(&enable, &jump, &count), E_UNEXPECTED);
    EXPECT_EQ(TakeErrorDescription().rfind("VarndelTolbo: Unexpected response from the instrument.", 0), 0u);
    EXPECT_EQ(std::to_string(enable) + " " + std::to_string(jump) + " " + std::to_string(count),
              "3 81604378624 -81604378624");
    ExpectTheNextQueryReadsItsOwnReply();
  }
}

// The outputs start as 3, and 64-bit values no 32-bit reply can give.
TEST_F(SequenceReplies, TheJumpReplyGivesTheFlagAndTwoWholeNumbers) {
  const std::vector<ReplyCase> cases = {
      {"1,12,100\n", msg::kSuccess, "", "-1 12 100"},
      {"0,4,1\n", msg::kSuccess, "", "0 4 1"},
      {"-1,-1,-1\n", msg::kSuccess, "", "-1 -1 -1"},
      {"7,2147483647,-2147483648\n", msg::kSuccess, "", "-1 2147483647 -2147483648"},
      // What follows the three numbers is dropped.
      {"1,2,3,4\n", msg::kSuccess, "", "-1 2 3"},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.reply);
    emulator->add_fault(fault::raw_reply(":PROG:EDIT:JUMP?", c.reply));
    emulator->clear_received();
    VARIANT_BOOL enable = 3;
    LONGLONG jump = 81604378624, count = -81604378624;
    EXPECT_EQ(driver.Step(9)->QueryEditJump(&enable, &jump, &count), LookUpMessageId(c.message).hr);
    EXPECT_EQ(TakeErrorDescription(), "");
    EXPECT_EQ(std::to_string(enable) + " " + std::to_string(jump) + " " + std::to_string(count), c.result);
    EXPECT_EQ(emulator.commands(), std::vector<std::string>{":PROG:EDIT:JUMP? 9"});
    ExpectTheNextQueryReadsItsOwnReply();
  }
}

// The rest of a long reply that comes too late to be dropped within the
// session's timeout fails only the drop: the member's own result and error
// object stand, and the query after it still reads its own reply.
TEST_F(SequenceReplies, ARestThatCannotBeDroppedLeavesTheMembersOwnResult) {
  struct Case {
    const char* state;
    HRESULT result;
    std::string description;
  };
  const Case cases[] = {
      {"RUN", S_OK, ""},
      {"CONT", LookUpMessageId(msg::kUnexpectedResponse).hr,
       "VarndelTolbo: Unexpected response from the instrument.\r\nCONT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // More than the 4096 bytes one read takes; the rest comes 2.5 s later.
    const std::string reply = std::string(c.state) + ",1,2,3," + std::string(5000, 'x') + "\n";
    emulator->add_fault(fault::raw_reply(":PROG:EXEC?", reply));
    emulator->add_fault(fault::split_at(":PROG:EXEC?", 4500, std::chrono::milliseconds(2500)));
    VarndelTolboProgramStateEnum state{};
    double elapsed = 0;
    LONG repetition = 0, step = 0;
    EXPECT_EQ(driver.Program().QueryExecutionState(&state, &elapsed, &repetition, &step), c.result);
    EXPECT_EQ(TakeErrorDescription(), c.description);
    EXPECT_EQ(std::to_string(elapsed) + " " + std::to_string(repetition) + " " + std::to_string(step),
              "1.000000 2 3");
    ExpectTheNextQueryReadsItsOwnReply();
  }
}

// Neither hand-read query is followed by the status poll.
TEST(SequenceRepliesWithStatusPoll, TheHandReadQueriesDoNotPoll) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource(), "QueryInstrStatus=true"), S_OK);
  emulator->set_event_status(0x10);
  emulator->clear_received();
  VarndelTolboProgramStateEnum state{};
  double elapsed = 0;
  LONG repetition = 0, step = 0;
  VARIANT_BOOL enable = 0;
  LONGLONG jump = 0, count = 0;
  EXPECT_EQ(driver.Program().QueryExecutionState(&state, &elapsed, &repetition, &step), S_OK);
  EXPECT_EQ(driver.Step(4)->QueryEditJump(&enable, &jump, &count), S_OK);
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{":PROG:EXEC?", ":PROG:EDIT:JUMP? 4"}));
}

}  // namespace
