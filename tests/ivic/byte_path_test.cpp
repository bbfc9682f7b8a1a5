// One byte path per session, against an instrument of the tests' own:
// every reader takes from one stream of unread bytes in arrival order (the
// driver's formatted reads, the system interface's reads, vatolbo_viRead
// and the IO object of the direct I/O members), every writer starts the
// same clean line, and wherever a late reply could land the next command
// goes out on a fresh connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "include/vatolbo.h"
#include "ivic/driver_link.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/safearray.h"
#include "platform/visa/visa_constants.h"
#include "status/system_interfaces.h"
#include "tests/ivic/byte_path_fixture.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::LinePeer;
using Piece = LinePeer::Piece;
using vatolbo::test::Number;
using vatolbo::test::OneBytePath;
using vatolbo::test::PointOf;

std::vector<Piece> ExecutionStateAnd(std::string_view line, std::string reply) {
  if (line == ":SIM:EXEC?") return {{0ms, std::move(reply)}};
  if (line == "Q2?") return {{0ms, "R2\n"}};
  return {};
}

// The IO object's writes and reads are the session's: a write starts the
// same clean line, and its reads, the system interface's and viRead take
// the same bytes in the order they came.
TEST_F(OneBytePath, TheIoObjectReadsAndWritesTheSessionsOneStream) {
  Open([](std::string_view line) { return ExecutionStateAnd(line, "RUN,3,4\n"); });
  ComPtr<IMessage> io = IoObject();
  ComPtr<IVarndelTolboSystem> system = System();
  LONG written = 0;

  LeaveTheRestOfAReply();
  ASSERT_EQ(io->WriteString(BStr(u"Q2?\n"), &written), S_OK);
  BStr text;
  EXPECT_TRUE(SUCCEEDED(system->ReadString(text.Receive())));
  EXPECT_EQ(text.ToUtf8(), "R2\n");

  LeaveTheRestOfAReply();
  ASSERT_EQ(io->WriteString(BStr(u"Q2?\n"), &written), S_OK);
  EXPECT_EQ(Read(64), "R2\n");

  LeaveTheRestOfAReply();
  EXPECT_TRUE(SUCCEEDED(io->ReadString(64, text.Receive())));
  EXPECT_EQ(text.ToUtf8(), ",4\n");
  EXPECT_EQ(DataPoint(7), 7.25);
}

TEST_F(OneBytePath, EveryReaderTakesTheBytesInTheOrderTheyCame) {
  Open([](std::string_view line) { return ExecutionStateAnd(line, "RUN,3,4\nEXTRA\n"); });
  ComPtr<IMessage> io = IoObject();
  LeaveTheRestOfAReply();
  BStr text;
  EXPECT_TRUE(SUCCEEDED(io->ReadString(64, text.Receive())));
  EXPECT_EQ(text.ToUtf8(), ",4\n");
  EXPECT_EQ(Read(64), "EXTRA\n");

  LeaveTheRestOfAReply();
  EXPECT_EQ(Read(2), ",4");
  EXPECT_TRUE(SUCCEEDED(io->ReadString(64, text.Receive())));
  EXPECT_EQ(text.ToUtf8(), "\n");
  EXPECT_TRUE(SUCCEEDED(io->ReadString(64, text.Receive())));
  EXPECT_EQ(text.ToUtf8(), "EXTRA\n");
}

// A query written raw whose reply no read took: the next command goes out
// on a fresh connection, and the late reply never answers it.
TEST_F(OneBytePath, ARawQueryLeftUnreadCostsAReconnectNotAWrongValue) {
  Open([](std::string_view line) -> std::vector<Piece> {
    if (PointOf(line) == 333) return {{80ms, "333.5\n"}};
    return {};
  });
  const int connections = peer_->connections();
  ASSERT_EQ(Write("WAVE:DATA:POIN? 5,333\n"), VI_SUCCESS);
  EXPECT_EQ(DataPoint(7), 7.25);
  EXPECT_EQ(peer_->connections(), connections + 1);
  EXPECT_EQ(DataPoint(8), 8.25);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(DataPoint(9), 9.25);
  // Commands without a query cost nothing.
  ASSERT_EQ(Write("WAVE:DATA:POIN 5,1,1\n"), VI_SUCCESS);
  EXPECT_EQ(DataPoint(10), 10.25);
  EXPECT_EQ(peer_->connections(), connections + 1);
}

// A reply refused as unexpected may have been another's, or the start of
// one whose rest is still coming: the next command goes out on a fresh
// connection.
TEST_F(OneBytePath, ARefusedReplyLeavesTheLineForAFreshOne) {
  Open([](std::string_view line) -> std::vector<Piece> {
    const int point = PointOf(line);
    if (point == 12) return {{0ms, "TEXT\n"}, {60ms, "12.25\n"}};
    if (line.starts_with(":WAVE:DATA:ARB?")) return {{0ms, "#\n"}, {60ms, "216.5\n"}};
    return {};
  });
  ViReal64 value = -1;
  EXPECT_LT(vatolbo_QueryDataPoint(vi_, "Bank4", 12, &value), 0);
  EXPECT_NE(TakeError(vi_).text.find("Unexpected response"), std::string::npos);
  EXPECT_EQ(DataPoint(13), 13.25);
  EXPECT_EQ(DataPoint(14), 14.25);

  ViInt16 block[8] = {};
  ViInt32 actual = 0;
  EXPECT_LT(vatolbo_QueryUserData(vi_, "Bank4", 8, block, &actual), 0);
  EXPECT_NE(TakeError(vi_).text.find("Unexpected response"), std::string::npos);
  EXPECT_EQ(DataPoint(15), 15.25);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(DataPoint(16), 16.25);
}

// A raw read that stopped short of its message's end: a line feed among
// the binary data that came cannot pass for the end, and the block's rest
// never answers the next query.
TEST_F(OneBytePath, ABinaryMessageReadInPartNeverPassesForFinished) {
  const std::string data = std::string(40, 'A') + "\n" + std::string(59, 'B');
  Open([&](std::string_view line) -> std::vector<Piece> {
    if (line == "BIN?") return {{0ms, "#3100" + data.substr(0, 41)}, {400ms, data.substr(41) + "\n"}};
    return {};
  });
  ASSERT_EQ(Write("BIN?\n"), VI_SUCCESS);
  ViStatus status = VI_SUCCESS;
  EXPECT_EQ(Read(3, &status), "#31");
  EXPECT_EQ(Hex(status), Hex(VI_SUCCESS_MAX_CNT));
  std::this_thread::sleep_for(20ms);  // the first packet is all here
  ASSERT_EQ(Write("WAVE:DATA:POIN? 5,5\n"), VI_SUCCESS);
  EXPECT_EQ(Read(64, &status), "5.25\n");
  EXPECT_EQ(status, VI_SUCCESS);
  std::this_thread::sleep_for(450ms);
  EXPECT_EQ(DataPoint(6), 6.25);
}

// What the line owes, however the replies are asked for: a reply owed is
// paid only by its own message arriving whole, so a late one never answers
// a later query. Each case leaves the line in its own state; the queries
// after it, before and after whatever was late has come, read their own
// values.
TEST_F(OneBytePath, AReplyOwedNeverAnswersALaterQuery) {
  const std::string block = "#3100" + std::string(19, 'A') + "\n" + std::string(80, 'B') + "\n";
  Open([&](std::string_view line) -> std::vector<Piece> {
    const int point = PointOf(line);
    if (point == 444 || point == 445) return {{100ms, Number(point + 0.25)}};
    if (line == "BLK?") return {{0ms, block.substr(0, 25)}, {150ms, block.substr(25)}};
    if (line == "PFXBLK?")
      return {{0ms, "7;" + block.substr(0, 10)}, {250ms, block.substr(10, 15)}, {500ms, block.substr(25)}};
    if (line == "DISP:TEXT \"abc d\";:WAVE:DATA:CLIP? 5") return {{100ms, "3.5\n"}};
    if (line == "OUTP:IMP:REAC?") return {{0ms, std::string(5000, 'x') + "\n"}, {200ms, "7.5,7.5,7.5\n"}};
    if (line == "HDRBLK?") return {{0ms, ":DATA #15ab\n"}, {250ms, "12\n"}};
    return {};
  });
  const std::string twoQueries = "WAVE:DATA:POIN? 5,333\nWAVE:DATA:POIN? 5,444\n";
  const struct Case {
    const char* name;
    std::function<void()> leave;
  } cases[] = {
      {"two queries in one viWrite, one reply read",
       [&] {
         ASSERT_EQ(Write(twoQueries), VI_SUCCESS);
         EXPECT_EQ(Read(64), "333.25\n");
       }},
      {"two queries through the IO object, one reply read",
       [&] {
         LONG written = 0;
         ASSERT_EQ(IoObject()->WriteString(BStr::FromUtf8(twoQueries), &written), S_OK);
         BStr text;
         EXPECT_EQ(IoObject()->ReadString(64, text.Receive()), VISA_S_TERM_CHAR);
         EXPECT_EQ(text.ToUtf8(), "333.25\n");
       }},
      {"two queries through the system interface, one reply read",
       [&] {
         ASSERT_TRUE(SUCCEEDED(System()->WriteString(BStr::FromUtf8(twoQueries))));
         BStr text;
         EXPECT_TRUE(SUCCEEDED(System()->ReadString(text.Receive())));
         EXPECT_EQ(text.ToUtf8(), "333.25\n");
       }},
      {"a line feed ends an unclosed string, and a query follows",
       [&] { ASSERT_EQ(Write("DISP:TEXT \"abc\nWAVE:DATA:POIN? 5,445\n"), VI_SUCCESS); }},
      {"a raw read ends at a line feed inside a definite block",
       [&] {
         ASSERT_EQ(Write("BLK?\n"), VI_SUCCESS);
         ViStatus status = -1;
         EXPECT_EQ(Read(4096, &status), block.substr(0, 25));
         EXPECT_EQ(status, VI_SUCCESS);
       }},
      {"a raw read ends at a line feed inside a block after a response's first unit",
       [&] {
         ASSERT_EQ(Write("PFXBLK?\n"), VI_SUCCESS);
         ViStatus status = -1;
         EXPECT_EQ(Read(50, &status), "7;" + block.substr(0, 25));
         EXPECT_EQ(status, VI_SUCCESS);
       }},
      {"a raw read ends at a line feed inside a block after a response header",
       [&] {
         ASSERT_EQ(Write("HDRBLK?\n"), VI_SUCCESS);
         ViStatus status = -1;
         EXPECT_EQ(Read(100, &status), ":DATA #15ab\n");
         EXPECT_EQ(status, VI_SUCCESS);
       }},
      {"a query in a later piece of a message written in pieces",
       [&] {
         ASSERT_EQ(Write("DISP:TEXT \"ab"), VI_SUCCESS);
         ASSERT_EQ(Write("c d\";:WAVE:DATA:CLIP? 5\n"), VI_SUCCESS);
       }},
      {"a refused reply longer than the read buffer, its rest late",
       [&] {
         ViReal64 values[3] = {};
         ViInt32 actual = 0;
         EXPECT_LT(vatolbo_QueryReactives(vi_, 3, values, &actual), 0);
         EXPECT_NE(TakeError(vi_).text.find("Unexpected response"), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.leave();
    EXPECT_EQ(DataPoint(7), 7.25);
    std::this_thread::sleep_for(550ms);  // whatever was late has come
    EXPECT_EQ(DataPoint(8), 8.25);
    EXPECT_EQ(DataPoint(9), 9.25);
  }
}

// A block after a response header, its rest late: a raw read that ends at
// a line feed among its data leaves the reply owed, and the raw query
// after it reads its own reply, never the block's rest.
TEST_F(OneBytePath, ABlockAfterAResponseHeaderNeverAnswersTheNextRawQuery) {
  Open([](std::string_view line) -> std::vector<Piece> {
    if (line == "CURV?") return {{0ms, "CURV #15ab\n"}, {250ms, "cd\n"}};
    return {};
  });
  const int connections = peer_->connections();
  ASSERT_EQ(Write("CURV?\n"), VI_SUCCESS);
  ViStatus status = -1;
  EXPECT_EQ(Read(100, &status), "CURV #15ab\n");
  EXPECT_EQ(status, VI_SUCCESS);
  ASSERT_EQ(Write("*IDN?\n"), VI_SUCCESS);
  EXPECT_EQ(Read(256, &status), LinePeer::Usual("*IDN?").front().bytes);
  EXPECT_EQ(peer_->connections(), connections + 1);
}

// A message is what the line carries: cut into writes of any caller, it
// goes out whole on one connection, and a reply read to its end leaves the
// line as it was.
TEST_F(OneBytePath, AMessageWrittenInPiecesGoesOutWhole) {
  Open();
  const int connections = peer_->connections();
  for (const char* piece : {"WAVE:DATA:POIN? ", "5,", "21", "\n"}) ASSERT_EQ(Write(piece), VI_SUCCESS);
  EXPECT_EQ(Read(64), "21.25\n");
  for (const char* piece : {":WAVE:DATA:ARB 5,#14", "ab?d", "\n"}) ASSERT_EQ(Write(piece), VI_SUCCESS);
  LONG written = 0;
  for (const char16_t* piece : {u"WAVE:DATA:POIN? 5,", u"22\n"})
    ASSERT_EQ(IoObject()->WriteString(BStr(piece), &written), S_OK);
  BStr text;
  EXPECT_EQ(IoObject()->ReadString(64, text.Receive()), VISA_S_TERM_CHAR);
  EXPECT_EQ(text.ToUtf8(), "22.25\n");
  EXPECT_EQ(DataPoint(23), 23.25);
  const std::vector<std::string> lines = peer_->lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), ":WAVE:DATA:ARB 5,#14ab?d"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "WAVE:DATA:POIN? 5,21"), lines.end());
  EXPECT_EQ(peer_->connections(), connections);
}

// Nothing asked costs nothing: a write of no bytes after an answered query,
// and a read of none, leave the connection as it is.
TEST_F(OneBytePath, AnEmptyWriteOrReadLeavesTheConnection) {
  Open();
  EXPECT_EQ(DataPoint(7), 7.25);
  const int connections = peer_->connections();
  ViByte nothing[1] = {};
  ViInt64 written64 = -1;
  EXPECT_EQ(vatolbo_viWrite(vi_, 0, nothing, &written64), VI_SUCCESS);
  SafeArray none;
  EXPECT_TRUE(SUCCEEDED(IoObject()->Read(0, none.Receive())));
  LONG written = -1;
  EXPECT_EQ(IoObject()->WriteString(BStr(u""), &written), S_OK);
  EXPECT_EQ(DataPoint(8), 8.25);
  EXPECT_EQ(peer_->connections(), connections);
}

// A timeout of 0 takes what has arrived, in the stream or on the socket,
// without waiting.
TEST_F(OneBytePath, ATimeoutOfZeroTakesWhatHasArrived) {
  Open([](std::string_view line) -> std::vector<Piece> {
    if (line == "LONG?") return {{0ms, "0123456789\n"}};
    return {};
  });
  ASSERT_EQ(vatolbo_SetAttributeViInt32(vi_, "", VATOLBO_ATTR_IO_TIMEOUT, 0), VI_SUCCESS);
  ASSERT_EQ(Write("*IDN?\n"), VI_SUCCESS);
  std::this_thread::sleep_for(200ms);
  ViStatus status = -1;
  EXPECT_NE(Read(256, &status).find(','), std::string::npos);
  EXPECT_EQ(status, VI_SUCCESS) << TakeError(vi_).text;

  ASSERT_EQ(Write("LONG?\n"), VI_SUCCESS);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Read(4, &status), "0123");
  EXPECT_EQ(Read(256, &status), "456789\n");
  EXPECT_EQ(status, VI_SUCCESS) << TakeError(vi_).text;
  // Nothing there: a timeout at once.
  EXPECT_EQ(Read(256, &status), "");
  EXPECT_EQ(Hex(status), Hex(VATOLBO_ERROR_IO_TIMEOUT));
  TakeError(vi_);
}

}  // namespace
