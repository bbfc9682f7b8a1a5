// Message-based I/O of the VISA-COM stand-in against the SCPI emulator
// through a real socket.
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/safearray.h"
#include "platform/visa/direct_message.h"
#include "platform/visa/visa_constants.h"
#include "tests/platform/visa/visa_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/reference_text_codec.h"

namespace visa_test {
namespace {

using namespace std::chrono_literals;
namespace fault = vatolbo::emulator::fault;
using Clock = std::chrono::steady_clock;
using vatolbo::test::kEventLimit;

const std::string kIdn = "Varndel,TOL1000BO,SN000001,1.0\n";

class SocketIo : public VisaFixture {
 protected:
  void SetUp() override {
    session = OpenSession();
    ASSERT_TRUE(session);
    message = MessageOf(session);
  }
  ReadResult Query(std::string_view command, LONG count = 1024) {
    EXPECT_EQ(WriteText(message, std::string(command) + "\n"), S_OK);
    return ReadBytes(message, count);
  }
  ComPtr<IVisaSession> session;
  ComPtr<IMessage> message;
};

TEST_F(SocketIo, ReadEndsAtTerminationCharacterElseAtCountElseTimesOut) {
  struct Case {
    const char* name;
    bool termEnabled;
    LONG count;
    HRESULT status;
    std::string bytes;
  };
  // The emulator answers "ab\ncd\n" in one segment.
  const Case cases[] = {
      {"termination before count", true, 3, VISA_S_TERM_CHAR, "ab\n"},
      {"termination checked before count", true, 6, VISA_S_TERM_CHAR, "ab\n"},
      {"count reached", true, 2, VISA_S_MAX_CNT, "ab"},
      {"termination disabled", false, 4, VISA_S_MAX_CNT, "ab\nc"},
      {"termination disabled, count never reached", false, 7, VISA_E_TMO, ""},
  };
  session->put_Timeout(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator.add_fault(fault::raw_reply("*IDN?", "ab\ncd\n"));
    message->put_TerminationCharacterEnabled(c.termEnabled ? VARIANT_TRUE : VARIANT_FALSE);
    const ReadResult got = Query("*IDN?", c.count);
    EXPECT_EQ(got.hr, c.status);
    EXPECT_EQ(got.bytes, c.bytes);
    message->Clear();
  }
}

// The driver's own reads go straight into its storage: they end and keep
// the bytes behind the termination character exactly as the array reads.
TEST_F(SocketIo, DirectReadsEndAndKeepAsArrayReads) {
  auto* direct = dynamic_cast<IDirectMessage*>(message.Get());
  ASSERT_NE(direct, nullptr);
  const auto read = [&](LONG count) {
    std::string bytes(static_cast<size_t>(count), '\0');
    LONG got = -1;
    const HRESULT hr = direct->ReadInto(bytes.data(), count, false, &got, nullptr);
    bytes.resize(static_cast<size_t>(std::max<LONG>(got, 0)));
    return ReadResult{hr, bytes};
  };
  struct Case {
    const char* name;
    bool termEnabled;
    LONG first, second;
    HRESULT firstStatus, secondStatus;
    std::string firstBytes, secondBytes;
  };
  // The emulator answers "ab\ncd\n" in one segment; a second read takes
  // what the first left.
  const Case cases[] = {
      {"termination, rest kept", true, 100, 100, VISA_S_TERM_CHAR, VISA_S_TERM_CHAR, "ab\n", "cd\n"},
      {"count before termination", true, 2, 100, VISA_S_MAX_CNT, VISA_S_TERM_CHAR, "ab", "\n"},
      {"termination disabled", false, 4, 2, VISA_S_MAX_CNT, VISA_S_MAX_CNT, "ab\nc", "d\n"},
      // What a read that timed out took stays for the next read.
      {"termination disabled, count never reached", false, 7, 1, VISA_E_TMO, VISA_S_MAX_CNT, "", "a"},
  };
  session->put_Timeout(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator.add_fault(fault::raw_reply("*IDN?", "ab\ncd\n"));
    message->put_TerminationCharacterEnabled(c.termEnabled ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(WriteText(message, "*IDN?\n"), S_OK);
    const ReadResult first = read(c.first);
    EXPECT_EQ(first.hr, c.firstStatus);
    EXPECT_EQ(first.bytes, c.firstBytes);
    const ReadResult second = read(c.second);
    EXPECT_EQ(second.hr, c.secondStatus);
    EXPECT_EQ(second.bytes, c.secondBytes);
    message->Clear();
  }

  // A peer that closes mid-reply: the read fails and the bytes stay
  // buffered, as they do for an array read.
  emulator.add_fault(fault::raw_reply("*IDN?", "abc"));
  emulator.add_fault(fault::close_after("*IDN?", 3));
  message->put_TerminationCharacterEnabled(VARIANT_TRUE);
  EXPECT_EQ(WriteText(message, "*IDN?\n"), S_OK);
  EXPECT_EQ(read(100).hr, VISA_E_CONN_LOST);
  message->put_TerminationCharacterEnabled(VARIANT_FALSE);
  const ReadResult kept = read(3);
  EXPECT_EQ(kept.hr, VISA_S_MAX_CNT);
  EXPECT_EQ(kept.bytes, "abc");
}

TEST_F(SocketIo, SplitRepliesAreReassembled) {
  emulator.add_fault(fault::one_byte_pieces("*IDN?", 3ms));
  EXPECT_EQ(Query("*IDN?").bytes, kIdn);
  emulator.add_fault(fault::raw_reply("*OPC?", "1\r\n"));
  emulator.add_fault(fault::split_at("*OPC?", 2, 50ms));  // between "\r" and "\n"
  const ReadResult got = Query("*OPC?");
  EXPECT_EQ(got.hr, VISA_S_TERM_CHAR);
  EXPECT_EQ(got.bytes, "1\r\n");
}

TEST_F(SocketIo, CoalescedRepliesStayForTheNextRead) {
  emulator.add_fault(fault::raw_reply("*IDN?", "1\n2\n"));
  EXPECT_EQ(Query("*IDN?").bytes, "1\n");
  session->put_Timeout(0);  // the second reply is already here
  const ReadResult second = ReadBytes(message, 100);
  EXPECT_EQ(second.hr, VISA_S_TERM_CHAR);
  EXPECT_EQ(second.bytes, "2\n");
  EXPECT_EQ(ReadBytes(message, 100).hr, VISA_E_TMO);
}

// Before a command, whole messages an earlier read left behind go; a reply
// read only in part (whatever of its rest is here), part of a message, a
// fault, or a refused reply gives a fresh connection, so that nothing of
// an earlier reply can answer the next query. A message written through
// IMessage is a command too.
TEST_F(SocketIo, StartingACommandDropsWholeMessagesAndReconnectsAfterAnythingElse) {
  auto* direct = dynamic_cast<IDirectMessage*>(message.Get());
  ASSERT_NE(direct, nullptr);
  struct Case {
    const char* name;
    std::string reply;  // sent in one segment
    LONG readCount;
    bool refused;
    std::size_t newConnections;
  };
  const Case cases[] = {
      {"a whole message behind the reply", "1\n2\n", 100, false, 0},
      {"part of a message behind the reply", "1\n2", 100, false, 1},
      {"the reply read only in part, its rest here", "12345\n", 2, false, 1},
      {"the reply read only in part, its rest not all here", "12345", 2, false, 1},
      {"a reply that timed out", "12", 100, false, 1},
      {"a refused reply", "1\n", 100, true, 1},
  };
  session->put_Timeout(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator.add_fault(fault::raw_reply("*IDN?", c.reply));
    EXPECT_EQ(WriteText(message, "*IDN?\n"), S_OK);
    std::string bytes(static_cast<size_t>(c.readCount), '\0');
    LONG got = -1;
    direct->ReadInto(bytes.data(), c.readCount, false, &got, nullptr);
    if (c.refused) direct->AbandonReply();
    std::this_thread::sleep_for(20ms);  // whatever follows the reply is here
    const std::size_t before = emulator.accepted_connections();
    EXPECT_EQ(direct->StartCommand(nullptr), S_OK);
    EXPECT_EQ(Query("*IDN?").bytes, kIdn);
    EXPECT_EQ(emulator.accepted_connections(), before + c.newConnections);
    if (c.refused) continue;
    // The same through a write of IMessage, which starts a command itself.
    emulator.add_fault(fault::raw_reply("*IDN?", c.reply));
    EXPECT_EQ(WriteText(message, "*IDN?\n"), S_OK);
    direct->ReadInto(bytes.data(), c.readCount, false, &got, nullptr);
    std::this_thread::sleep_for(20ms);
    const std::size_t again = emulator.accepted_connections();
    EXPECT_EQ(Query("*IDN?").bytes, kIdn);
    EXPECT_EQ(emulator.accepted_connections(), again + c.newConnections);
  }
}

TEST_F(SocketIo, AFailedReconnectSendsNothingAndTheNextCommandTriesAgain) {
  auto* direct = dynamic_cast<IDirectMessage*>(message.Get());
  ASSERT_NE(direct, nullptr);
  const uint16_t port = emulator.port();
  session->put_Timeout(200);
  emulator.add_fault(fault::no_reply("*IDN?"));
  EXPECT_EQ(Query("*IDN?").hr, VISA_E_TMO);
  emulator.stop();

  EXPECT_EQ(direct->StartCommand(nullptr), VISA_E_RSRC_NFOUND);
  EXPECT_NE(LastErrorDescription().find("cannot connect to 127.0.0.1:" + std::to_string(port)), std::string::npos);
  EXPECT_EQ(WriteText(message, "*OPC?\n"), VISA_E_RSRC_NFOUND);
  EXPECT_EQ(ReadBytes(message, 10).hr, VISA_E_CONN_LOST);

  vatolbo::emulator::Emulator again;
  again.start("127.0.0.1", port);
  EXPECT_EQ(direct->StartCommand(nullptr), S_OK);
  EXPECT_EQ(Query("*OPC?").bytes, "1\n");
  ASSERT_TRUE(again.wait_for_received(1, kEventLimit));
  EXPECT_EQ(again.received_commands(), std::vector<std::string>{"*OPC?"});
}

// The upper bounds leave room for a loaded machine, below what a read that
// waited for the session's 2 s default or for the late reply would take.
TEST_F(SocketIo, TimeoutsOfZeroInfiniteAndMilliseconds) {
  session->put_Timeout(0);
  auto start = Clock::now();
  EXPECT_EQ(ReadBytes(message, 10).hr, VISA_E_TMO);
  EXPECT_LT(Clock::now() - start, 1500ms);
  EXPECT_EQ(LastErrorDescription(), "timeout expired before the read completed");

  session->put_Timeout(300);
  emulator.add_fault(fault::delay("*IDN?", 3000ms));
  start = Clock::now();
  const ReadResult late = Query("*IDN?");
  const auto waited = Clock::now() - start;
  EXPECT_EQ(late.hr, VISA_E_TMO);
  EXPECT_TRUE(late.bytes.empty());
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 2000ms);

  session->put_Timeout(-1);  // the late reply arrives and is the next one read
  const ReadResult arrived = ReadBytes(message, 1024);
  EXPECT_EQ(arrived.hr, VISA_S_TERM_CHAR);
  EXPECT_EQ(arrived.bytes, kIdn);
}

TEST_F(SocketIo, ShortTimeoutsNeverEndEarly) {
  // A deadline kept in whole milliseconds ends up to one early; a few
  // reads in a row, each waiting in more than one step, show it.
  session->put_Timeout(40);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const auto start = Clock::now();
    EXPECT_EQ(ReadBytes(message, 10).hr, VISA_E_TMO);
    EXPECT_GE(Clock::now() - start, 40ms);
  }
}

TEST_F(SocketIo, BytesBeforeATimeoutGoWithTheTimedOutRead) {
  session->put_Timeout(300);
  emulator.add_fault(fault::raw_reply("*IDN?", "12"));
  EXPECT_EQ(Query("*IDN?").hr, VISA_E_TMO);
  emulator.add_fault(fault::raw_reply("*OPC?", "34\n"));
  session->put_Timeout(2000);
  EXPECT_EQ(Query("*OPC?").bytes, "34\n");
}

TEST_F(SocketIo, LostConnectionFailsWithoutDeliveringAPartialReplyAndTheNextWriteConnectsAnew) {
  for (const auto& rule : {fault::close_after("*IDN?", 5), fault::reset("*IDN?", 5)}) {
    ComPtr<IVisaSession> own = OpenSession();
    ComPtr<IMessage> io = MessageOf(own);
    emulator.add_fault(rule);
    ASSERT_EQ(WriteText(io, "*IDN?\n"), S_OK);
    const ReadResult got = ReadBytes(io, 1024);
    EXPECT_EQ(got.hr, VISA_E_CONN_LOST);
    EXPECT_TRUE(got.bytes.empty());
    EXPECT_EQ(LastErrorDescription(), "connection lost");
    // The next write goes out on a new connection (and raises no SIGPIPE).
    const std::size_t before = emulator.accepted_connections();
    ASSERT_EQ(WriteText(io, "*OPC?\n"), S_OK);
    EXPECT_EQ(ReadBytes(io, 1024).bytes, "1\n");
    EXPECT_EQ(emulator.accepted_connections(), before + 1);
  }
}

// The rest of a message belongs to whoever started it. A driver's command
// that a fault cuts ends there: its later pieces fail with that fault and
// go nowhere, and the caller's next write is a new command at once. The
// rest of a caller's cut message fails whatever the driver runs between,
// its own clear included, until the caller ends the cut.
TEST_F(SocketIo, TheRestOfACutMessageBelongsToWhoeverStartedIt) {
  auto* direct = dynamic_cast<IDirectMessage*>(message.Get());
  ASSERT_NE(direct, nullptr);
  const auto write = [&](std::string_view bytes, Writer writer) {
    LONG written = -1;
    const HRESULT hr = direct->WriteGather(bytes.data(), static_cast<LONG>(bytes.size()), nullptr, 0, nullptr,
                                           &written, writer);
    return std::pair{hr, written};
  };
  const auto resetAndWait = [&] {
    ASSERT_TRUE(emulator.wait_for_open_connections(1, kEventLimit));  // accepted, so that the reset finds it
    emulator.reset_connections();
    ASSERT_TRUE(emulator.wait_for_open_connections(0, kEventLimit));
    std::this_thread::sleep_for(50ms);  // the reset reaches the session's socket
  };

  // A driver's command in pieces, its connection reset between them.
  ASSERT_EQ(direct->StartCommand(nullptr), S_OK);
  EXPECT_EQ(write("VOLT 1", Writer::kDriver).first, S_OK);
  resetAndWait();
  EXPECT_EQ(write("2\n", Writer::kDriver), (std::pair<HRESULT, LONG>{VISA_E_CONN_LOST, 0}));
  EXPECT_EQ(LastErrorDescription(), "connection lost");
  EXPECT_EQ(write("\n", Writer::kDriver).first, VISA_E_CONN_LOST);  // still its own fault
  // Nothing of it is the caller's: a raw query goes out and is answered.
  EXPECT_EQ(write("*IDN?\n", Writer::kCaller), (std::pair<HRESULT, LONG>{S_OK, 6}));
  EXPECT_EQ(ReadBytes(message, 1024).bytes, kIdn);

  // A caller's message cut by a driver's command, then the driver's own
  // clear: the caller's rest still goes nowhere.
  EXPECT_EQ(write("VOLT 10;", Writer::kCaller).first, S_OK);
  ASSERT_EQ(direct->StartCommand(nullptr), S_OK);
  EXPECT_EQ(write("*CLS\n", Writer::kDriver).first, S_OK);
  EXPECT_EQ(direct->ClearLine(nullptr), S_OK);
  EXPECT_EQ(write("OUTP ON\n", Writer::kCaller).first, VISA_E_IO);
  EXPECT_NE(LastErrorDescription().find("continues a message that was cut"), std::string::npos);
  EXPECT_EQ(write("*OPC?\n", Writer::kCaller).first, S_OK);  // the rest ended at its line feed
  EXPECT_EQ(ReadBytes(message, 1024).bytes, "1\n");

  // A cut the caller ends: EndCut, as a reset does.
  EXPECT_EQ(write(":WAVE:DATA:ARB 5,#9999999999\n", Writer::kCaller).first, S_OK);
  ASSERT_EQ(direct->StartCommand(nullptr), S_OK);
  EXPECT_EQ(write("*OPC?\n", Writer::kDriver).first, S_OK);
  EXPECT_EQ(ReadBytes(message, 1024).bytes, "1\n");
  EXPECT_EQ(write("*IDN?\n", Writer::kCaller).first, VISA_E_IO);
  direct->EndCut();
  EXPECT_EQ(write("*IDN?\n", Writer::kCaller).first, S_OK);
  EXPECT_EQ(ReadBytes(message, 1024).bytes, kIdn);

  for (const std::string& command : emulator.received_commands()) {
    EXPECT_FALSE(command.starts_with("VOLT 1")) << command;  // neither half of either cut message
    EXPECT_FALSE(command.starts_with("OUTP")) << command;
    EXPECT_NE(command, "2");
  }
}

// A driver's command that starts and ends with no byte sent leaves the
// caller's cut as it found it, whoever cut the caller's message: the rest
// fails and goes nowhere. A write that is new once the rest ended goes out
// on the line the command started, with no new connection.
TEST_F(SocketIo, ACommandThatSentNothingLeavesTheCallersCutAsItWas) {
  auto* direct = dynamic_cast<IDirectMessage*>(message.Get());
  ASSERT_NE(direct, nullptr);
  const auto write = [&](std::string_view bytes) {
    LONG written = -1;
    const HRESULT hr = direct->WriteGather(bytes.data(), static_cast<LONG>(bytes.size()), nullptr, 0, nullptr,
                                           &written, Writer::kCaller);
    return std::pair{hr, written};
  };
  const struct Case {
    const char* name;
    bool resetBeforeTheCommand;  // else the command's start cuts the message
  } cases[] = {
      {"cut by the command's start", false},
      {"cut by a reset of its connection", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(emulator.wait_for_open_connections(1, kEventLimit));  // every connection so far counted
    const std::size_t connections = emulator.accepted_connections();
    EXPECT_EQ(write("VOLT 10;").first, S_OK);
    if (c.resetBeforeTheCommand) {
      emulator.reset_connections();
      ASSERT_TRUE(emulator.wait_for_open_connections(0, kEventLimit));
      std::this_thread::sleep_for(50ms);  // the reset reaches the session's socket
    }
    ASSERT_EQ(direct->StartCommand(nullptr), S_OK);  // on a new connection
    EXPECT_EQ(write("OUTP ON\n"), (std::pair<HRESULT, LONG>{VISA_E_IO, 0}));
    EXPECT_NE(LastErrorDescription().find("continues a message that was cut"), std::string::npos);
    EXPECT_EQ(write("*IDN?\n"), (std::pair<HRESULT, LONG>{S_OK, 6}));
    EXPECT_EQ(ReadBytes(message, 1024).bytes, kIdn);
    EXPECT_EQ(emulator.accepted_connections(), connections + 1);
  }
  for (const std::string& command : emulator.received_commands()) {
    EXPECT_FALSE(command.starts_with("VOLT 10")) << command;
    EXPECT_FALSE(command.starts_with("OUTP")) << command;
  }
}

TEST_F(SocketIo, WriteThatTimesOutReportsTheShortCount) {
  emulator.add_fault(fault::stop_reading("*WAI"));
  ASSERT_EQ(WriteText(message, "*WAI\n"), S_OK);
  ASSERT_TRUE(emulator.wait_for_received(1, kEventLimit));
  const std::string big(std::size_t{64} << 20, 'x');
  SAFEARRAY* array = ByteArray(big);
  session->put_Timeout(300);
  LONG written = -1;
  const auto start = Clock::now();
  EXPECT_EQ(message->Write(&array, static_cast<LONG>(big.size()), &written), VISA_E_TMO);
  // A timeout of 300 ms against a peer that never reads: the write ends,
  // with room for copying 64 MiB on a loaded machine.
  EXPECT_LT(Clock::now() - start, 20s);
  EXPECT_GT(written, 0);
  EXPECT_LT(written, static_cast<LONG>(big.size()));
  SafeArrayDestroy(array);
}

TEST_F(SocketIo, WritesSendExactlyTheBytesGiven) {
  SAFEARRAY* array = ByteArray("VOLT 5\nXYZ");
  LONG written = 0;
  EXPECT_EQ(message->Write(&array, 7, &written), S_OK);
  EXPECT_EQ(written, 7);
  EXPECT_EQ(message->Write(&array, 11, &written), VISA_E_USER_BUF);
  SafeArrayDestroy(array);
  EXPECT_EQ(WriteText(message, "VOLT? \xC2\xB5\n", &written), S_OK);  // UTF-8 text
  EXPECT_EQ(written, 9);
  ASSERT_TRUE(emulator.wait_for_received(2, kEventLimit));
  EXPECT_EQ(emulator.received()[0].bytes, "VOLT 5\n");
  EXPECT_EQ(emulator.received()[1].bytes, "VOLT? \xC2\xB5\n");
}

TEST_F(SocketIo, ReadStringDecodesUtf8AndOneThatFailsLeavesEveryByte) {
  // Two- and four-byte characters, a byte never allowed, a character cut
  // short by the line feed.
  const std::string reply = "\xC2\xB5V \xF0\x9F\x98\x80 \xFF\xE2\x82\n";
  emulator.add_fault(fault::raw_reply("*IDN?", reply));
  ASSERT_EQ(WriteText(message, "*IDN?\n"), S_OK);
  BSTR text = nullptr;
  EXPECT_EQ(message->ReadString(100, &text), VISA_S_TERM_CHAR);
  EXPECT_EQ(BstrView(text), u"\u00B5V \U0001F600 \uFFFD\uFFFD\n");
  SysFreeString(text);

  // Termination off and a count never reached: the read times out, hands
  // nothing over, and the next read gets the bytes as they came.
  session->put_Timeout(300);
  message->put_TerminationCharacterEnabled(VARIANT_FALSE);
  emulator.add_fault(fault::raw_reply("*IDN?", reply));
  ASSERT_EQ(WriteText(message, "*IDN?\n"), S_OK);
  text = nullptr;
  EXPECT_EQ(message->ReadString(100, &text), VISA_E_TMO);
  EXPECT_EQ(text, nullptr);
  const ReadResult kept = ReadBytes(message, static_cast<LONG>(reply.size()));
  EXPECT_EQ(kept.hr, VISA_S_MAX_CNT);
  EXPECT_EQ(kept.bytes, reply);
}

// A long string read that times out (its count never reached) hands its
// units back as they came, before the bytes it gathered past its deadline
// (at a timeout of 0 all it takes but its first piece), and the next reads,
// of bytes in parts or of the text, get exactly the reply: bytes outside
// ASCII, malformed UTF-8 and line feeds fall across every piece of the
// failed read and its pages.
TEST_F(SocketIo, ALongStringReadThatFailsLeavesEveryByteForTheNextReads) {
  std::string reply((size_t{2} << 20) + 5, '\0');
  for (size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<char>(i * 7 + i / 256);
  message->put_TerminationCharacterEnabled(VARIANT_FALSE);
  const std::function<void()> nexts[] = {
      [&] {
        SCOPED_TRACE("bytes in parts");
        std::string gathered;
        for (size_t part = 1; gathered.size() < reply.size(); part = part * 3 + 1) {
          const ReadResult piece =
              ReadBytes(message, static_cast<LONG>(std::min(part, reply.size() - gathered.size())));
          ASSERT_EQ(piece.hr, VISA_S_MAX_CNT);
          gathered += piece.bytes;
        }
        EXPECT_TRUE(gathered == reply);
      },
      [&] {
        SCOPED_TRACE("the text");
        BSTR text = nullptr;
        EXPECT_EQ(message->ReadString(static_cast<LONG>(reply.size()), &text), VISA_S_MAX_CNT);
        EXPECT_TRUE(BstrView(text) == vatolbo::test::reference::Utf8ToUtf16(reply));
        SysFreeString(text);
      },
  };
  for (const LONG timeout : {300, 0}) {
    for (const auto& readNext : nexts) {
      SCOPED_TRACE(timeout);
      emulator.add_fault(fault::raw_reply("*IDN?", reply));
      session->put_Timeout(20000);
      ASSERT_EQ(WriteText(message, "*IDN?\n"), S_OK);
      // At a timeout of 0 the read finds what came by then.
      if (timeout == 0) std::this_thread::sleep_for(200ms);
      session->put_Timeout(timeout);
      BSTR text = nullptr;
      EXPECT_EQ(message->ReadString(static_cast<LONG>(reply.size()) + 1, &text), VISA_E_TMO);
      EXPECT_EQ(text, nullptr);
      session->put_Timeout(20000);  // whatever of the reply was late comes behind
      readNext();
    }
  }
}

TEST_F(SocketIo, LongRepliesComeInCountedPieces) {
  const std::string block(10000, '\n');
  emulator.add_fault(fault::raw_reply("*IDN?", block));
  message->put_TerminationCharacterEnabled(VARIANT_FALSE);
  ASSERT_EQ(WriteText(message, "*IDN?\n"), S_OK);
  std::string gathered;
  for (const LONG expected : {4096, 4096}) {
    const ReadResult piece = ReadBytes(message, 4096);
    EXPECT_EQ(piece.hr, VISA_S_MAX_CNT);
    EXPECT_EQ(piece.bytes.size(), static_cast<std::size_t>(expected));
    gathered += piece.bytes;
  }
  const ReadResult last = ReadBytes(message, 1808);
  EXPECT_EQ(last.hr, VISA_S_MAX_CNT);
  EXPECT_TRUE(gathered + last.bytes == block);
}

TEST_F(SocketIo, ClearResynchronisesAfterAnUnreadReply) {
  ASSERT_EQ(WriteText(message, "*IDN?\n"), S_OK);
  ASSERT_TRUE(emulator.wait_for_received(1, kEventLimit));
  std::this_thread::sleep_for(100ms);  // the reply is in the socket now
  EXPECT_EQ(message->Clear(), S_OK);
  EXPECT_EQ(Query("*OPC?").bytes, "1\n");
}

TEST_F(SocketIo, StatusByteAndTriggerNeedTheStringProtocol) {
  SHORT stb = -1;
  EXPECT_EQ(message->ReadSTB(&stb), VISA_E_NSUP_OPER);
  EXPECT_EQ(message->AssertTrigger(0), VISA_E_NSUP_OPER);
  ASSERT_EQ(message->put_IOProtocol(VISA_PROT_4882_STRS), S_OK);
  emulator.push_error(-222, "Data out of range");
  EXPECT_EQ(message->ReadSTB(&stb), S_OK);
  EXPECT_EQ(stb, 4);  // error queue not empty
  EXPECT_EQ(message->AssertTrigger(0), S_OK);
  EXPECT_EQ(message->AssertTrigger(5), VISA_E_INV_PROT);
  ASSERT_TRUE(emulator.wait_for_received(2, kEventLimit));
  EXPECT_EQ(emulator.received_commands(), (std::vector<std::string>{"*STB?", "*TRG"}));
  EXPECT_EQ(emulator.trigger_count(), 1);

  // The status byte as instruments send it: a whole number from 0 to 255.
  const struct Case {
    const char* reply;
    HRESULT hr;
    SHORT stb;
  } cases[] = {
      {"+16\n", S_OK, 16},   {" 16\r\n", S_OK, 16}, {"0\n", S_OK, 0},       {"255\n", S_OK, 255},
      {"x\n", VISA_E_IO, 4}, {"256\n", VISA_E_IO, 4}, {"-1\n", VISA_E_IO, 4}, {"1.5\n", VISA_E_IO, 4},
      {"\n", VISA_E_IO, 4},  {"+\n", VISA_E_IO, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.reply)));
    stb = 4;
    emulator.add_fault(fault::raw_reply("*STB?", c.reply));
    EXPECT_EQ(message->ReadSTB(&stb), c.hr);
    EXPECT_EQ(stb, c.stb);
  }
}

TEST_F(SocketIo, LastStatusFollowsEveryOperation) {
  HRESULT status = E_FAIL;
  EXPECT_EQ(Query("*OPC?").hr, VISA_S_TERM_CHAR);
  session->get_LastStatus(&status);
  EXPECT_EQ(status, VISA_S_TERM_CHAR);
  session->put_Timeout(0);
  ReadBytes(message, 5);
  session->get_LastStatus(&status);
  EXPECT_EQ(status, VISA_E_TMO);
}

}  // namespace
}  // namespace visa_test
