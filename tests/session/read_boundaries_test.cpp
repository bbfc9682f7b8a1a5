// Replies around the 4096-byte read buffer, read terminators, and replies
// that arrive in pieces, all through a real socket.
#include "session_fixture.h"

namespace {

using ReadBoundaries = EmulatorSession;
using vatolbo::emulator::fault::one_byte_pieces;
using vatolbo::emulator::fault::raw_reply;
using vatolbo::emulator::fault::split_at;

std::string Pattern(size_t length) {
  std::string text(length, ' ');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

TEST_F(ReadBoundaries, WholeRepliesOfEveryLengthAroundTheBufferCapacity) {
  for (const size_t length : {0, 1, 4094, 4095, 4096, 4097, 8191, 8192, 8193, 10000}) {
    SCOPED_TRACE(length);
    const std::string text = Pattern(length);
    emulator->add_fault(raw_reply("*IDN?", text + "\n"));
    std::string reply;
    EXPECT_EQ(session.QueryStringNoPoll("*IDN?", &reply, -2), S_OK);
    EXPECT_EQ(reply, text);
  }
}

TEST_F(ReadBoundaries, ByteReadsStopAtTheCountOrTheEndOfTheMessage) {
  // {reply length, requested count}: the count read and the status.
  struct Case {
    size_t length;
    int32_t count;
    int32_t read;
    HRESULT status;
  };
  const Case cases[] = {
      {10, 4, 4, IO_S_MORE_DATA},       {10, 10, 10, S_OK},   {10, 20, 10, S_OK},
      {4095, 4095, 4095, S_OK},         {4096, 4096, 4096, IO_S_MORE_DATA},  // the terminator is still out
      {4097, 4096, 4096, IO_S_MORE_DATA}, {5000, 4097, 4097, IO_S_MORE_DATA},
      {8192, 9000, 8192, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " bytes, count " << c.count);
    const std::string text = Pattern(c.length);
    emulator->add_fault(raw_reply("*IDN?", text + "\n"));
    ASSERT_EQ(session.WriteStringNoPoll("*IDN?", true, -2), S_OK);
    std::string bytes(static_cast<size_t>(c.count) + 1, '\0');
    int32_t read = -1;
    EXPECT_EQ(session.ReadBytesNoPoll(bytes.data(), c.count, &read, false, -2), c.status);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(bytes.substr(0, static_cast<size_t>(read)), text.substr(0, static_cast<size_t>(read)));
    EXPECT_EQ(session.FlushRead(-2), S_OK);
  }
}

TEST_F(ReadBoundaries, AReadAtTheEndOfAMessageStartsOnTheNextOne) {
  // Both messages come in one reply: a second write would drop what is
  // pending, so the reads follow a single command.
  emulator->add_fault(raw_reply("*IDN?", "first\nsecond\n"));
  ASSERT_EQ(session.WriteStringNoPoll("*IDN?", true, -2), S_OK);
  std::string one, two;
  EXPECT_EQ(session.ReadStringNoPoll(&one, -2), S_OK);
  EXPECT_EQ(session.ReadStringNoPoll(&two, -2), S_OK);
  EXPECT_EQ(one, "first");
  EXPECT_EQ(two, "second");
}

TEST_F(ReadBoundaries, ReadTerminatorsOfOneAndTwoBytes) {
  struct Case {
    const char* terminator;
    const char* wire;
    const char* text;
  };
  const Case cases[] = {
      {"\n", "12\n", "12"},
      {"\r\n", "12\r\n", "12"},
      {"\r\n", "12\n", "12\n"},  // a lone line feed is data under "\r\n"
      {"", "12\n", "12\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.wire)));
    session.SetReadTerminator(c.terminator);
    emulator->add_fault(raw_reply("*IDN?", c.wire));
    std::string reply;
    EXPECT_EQ(session.QueryStringNoPoll("*IDN?", &reply, -2), S_OK);
    EXPECT_EQ(reply, c.text);
  }
}

TEST_F(ReadBoundaries, RepliesInPiecesReadAsWhole) {
  emulator->set_setting("VOLT", 1, "123.25");
  struct Case {
    const char* name;
    vatolbo::emulator::FaultRule rule;
  };
  const Case cases[] = {
      {"one byte per segment", one_byte_pieces("VOLT?")},
      {"cut in the number", split_at("VOLT?", 3)},
      {"cut before the terminator", split_at("VOLT?", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->add_fault(c.rule);
    double volts = 0;
    EXPECT_EQ(session.QueryfNoPoll("VOLT? (@1)", "%lf", &volts), S_OK);
    EXPECT_EQ(volts, 123.25);
  }
  emulator->add_fault(one_byte_pieces("*IDN?"));
  std::string idn;
  EXPECT_EQ(session.QueryStringNoPoll("*IDN?", &idn, -2), S_OK);
  EXPECT_EQ(idn, "Varndel,TOL1000BO,SN000001,1.0");
}

TEST_F(ReadBoundaries, ANumberAcrossTwoTransfersReadsWhole) {
  // 4090 blanks, then a number that the 4096-byte transfer cuts in two.
  emulator->add_fault(raw_reply("*IDN?", std::string(4090, ' ') + "1234.5678\n"));
  double value = 0;
  EXPECT_EQ(session.QueryfNoPoll("*IDN?", "%lf", &value), S_OK);
  EXPECT_EQ(value, 1234.5678);
}

// A discard that times out before the rest of a long reply came leaves that
// rest to be dropped before the next command, which then reads its own reply.
TEST_F(ReadBoundaries, TheRestAfterAFailedDiscardIsDroppedBeforeTheNextCommand) {
  emulator->set_setting("VOLT", 1, "123.25");
  ASSERT_EQ(session.SetTimeout(500), S_OK);
  emulator->add_fault(raw_reply("*IDN?", std::string(5000, 'x') + "\n"));
  emulator->add_fault(split_at("*IDN?", 4500, std::chrono::milliseconds(800)));
  char first = 0;
  EXPECT_EQ(session.QueryfNoPoll("*IDN?", "%c", &first), IO_S_MORE_DATA);
  EXPECT_EQ(first, 'x');
  EXPECT_TRUE(FAILED(session.FlushRead(-2)));
  double volts = 0;
  EXPECT_EQ(session.QueryfNoPoll("VOLT? (@1)", "%lf", &volts), S_OK);
  EXPECT_EQ(volts, 123.25);
  emulator->set_setting("VOLT", 1, "7.5");
  EXPECT_EQ(session.QueryNumberNoPoll("VOLT? (@1)", &volts, true, -2), S_OK);
  EXPECT_EQ(volts, 7.5);
}

TEST_F(ReadBoundaries, WritesAroundTheWriteCapacityGoOutWhole) {
  for (const size_t length : {4094, 4095, 4096, 4097, 8192, 9000}) {
    SCOPED_TRACE(length);
    emulator->clear_received();
    const std::string command = "SYST:TEXT " + Pattern(length - 10);
    EXPECT_EQ(session.WriteStringNoPoll(command, true, -2), S_OK);
    WaitForMessages(1);
    EXPECT_EQ(Wire(), std::vector<std::string>{command + "\n"});
  }
}

}  // namespace
