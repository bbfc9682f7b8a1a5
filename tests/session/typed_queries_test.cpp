// Typed queries against the emulator: the command leaves as one message,
// the reply is read as a number or a list, and the polls follow the rules.
#include "tests/support/event_wait.h"
#include "typed_test_arrays.h"
#include "typed_test_replies.h"

namespace {

using vatolbo::emulator::fault::raw_reply;
using TypedQueries = TypedReplies;

TEST_F(TypedQueries, NumberQueries) {
  emulator->add_fault(raw_reply("*OPC?", "1;extra\n"));
  double done = 0;
  EXPECT_EQ(session.QueryNumber("*OPC?", &done, true, -2), S_OK);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(poller.polls, 1);
  EXPECT_EQ(Wire(), std::vector<std::string>{"*OPC?\n"});
  EXPECT_EQ(NextQuery(), "next");  // the rest was discarded

  emulator->add_fault(raw_reply("MEAS?", "5,6\n"));
  int16_t value = 0;
  poller.polls = 0;
  EXPECT_EQ(session.QueryNumber("MEAS?", &value, false, -2), S_OK);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(poller.polls, 0);
  EXPECT_EQ(Rest(), ",6");

  // The stored setting of the emulator, read back as a byte.
  ASSERT_EQ(session.WriteNumber("VOLT ", 120.0, true, -2), S_OK);
  uint8_t volts = 0;
  EXPECT_EQ(session.QueryNumberNoPoll("VOLT?", &volts, true, -2), S_OK);
  EXPECT_EQ(volts, 120);
}

TEST_F(TypedQueries, ListQueriesPollAfterEverySuccess) {
  emulator->add_fault(raw_reply("LIST?", "1,2\n"));
  int32_t values[5] = {};
  int32_t count = -1;
  EXPECT_EQ(session.QueryList("LIST?", values, 5, &count, ",", -2), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(poller.polls, 1);

  emulator->add_fault(raw_reply("LIST?", "0.5,1.5,2.5\n"));
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(session.QueryList("LIST?", &array, IoElementReal32, ",", -2), S_OK);
  EXPECT_EQ(ArrayValues<float>(array), (std::vector<float>{0.5f, 1.5f, 2.5f}));
  SafeArrayDestroy(array);
  EXPECT_EQ(poller.polls, 2);

  emulator->add_fault(raw_reply("NAME?", "A,B\n"));
  BSTR names[2] = {};
  EXPECT_EQ(session.QueryList("NAME?", names, 2, &count, ",", -2), S_OK);
  EXPECT_EQ(BstrToUtf8(names[1]), "B");
  for (BSTR name : names) SysFreeString(name);

  emulator->add_fault(raw_reply("LIST?", "1,x\n"));
  poller.polls = 0;
  EXPECT_EQ(session.QueryList("LIST?", values, 5, &count, ",", -2), E_UNEXPECTED);
  EXPECT_EQ(poller.polls, 0);
}

// A typed query does not discard an earlier reply left unread: its read
// takes that reply first.
TEST_F(TypedQueries, AnUnreadEarlierReplyIsDroppedBeforeTheCommand) {
  emulator->add_fault(raw_reply("FIRST?", "11\n"));
  emulator->add_fault(raw_reply("SECOND?", "22\n"));
  ASSERT_EQ(session.WriteString("FIRST?", true, -2), S_OK);
  ASSERT_TRUE(emulator->wait_for_received(1, vatolbo::test::kEventLimit));
  ASSERT_TRUE(emulator->wait_for_quiet(vatolbo::test::kEventLimit));
  int32_t value = 0;
  EXPECT_EQ(session.QueryNumberNoPoll("SECOND?", &value, true, -2), S_OK);
  EXPECT_EQ(value, 22);
}

}  // namespace
