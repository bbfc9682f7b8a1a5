// Definite-length blocks written through the session: the header, the byte
// order and the end of the message, as the emulator receives them.
#include <functional>
#include <string>
#include <vector>

#include "platform/bstr.h"
#include "platform/safearray.h"
#include "session_fixture.h"
#include "typed_test_arrays.h"

namespace {

using BlockWrites = EmulatorSession;

// Appending one char at a time keeps zero bytes, which a C string literal would cut at, and taking
// int lets callers write 0xFF without a narrowing error.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

TEST_F(BlockWrites, HeaderDataAndByteOrder) {
  // In two's complement -2 is 0xFFFE, so both elements have two different bytes and a missing or
  // doubled swap changes the wire text.
  const std::vector<int16_t> shorts{0x1234, -2};
  const std::vector<double> twoFifty(250, 1.5);
  const OwnedArray longs = MakeArray<int32_t>(VT_I4, {0x01020304});
  struct Case {
    const char* name;
    bool swap;
    std::function<HRESULT(CVisaComSession&)> write;
    std::string wire;
  };
  // A header is '#', one digit giving the number of length digits, then the length in bytes, not
  // elements. Ten bytes give "#210", two shorts give "#14", and an empty block gives "#10", which
  // a null pointer may accompany because there is nothing to read.
  const Case cases[] = {
      {"ten bytes", true, [](auto& s) { return s.WriteBinaryBlock(reinterpret_cast<const uint8_t*>("0123456789"), 10, true, -2); },
       "#2100123456789\n"},
      {"no elements", true, [](auto& s) { return s.WriteBinaryBlock(static_cast<const double*>(nullptr), 0, true, -2); },
       "#10\n"},
      {"no elements, no swap", false, [](auto& s) { return s.WriteBinaryBlock(static_cast<const double*>(nullptr), 0, true, -2); },
       "#10\n"},
      {"shorts big-endian", true, [&](auto& s) { return s.WriteBinaryBlock(shorts.data(), 2, true, -2); },
       "#14" + Bytes({0x12, 0x34, 0xFF, 0xFE}) + "\n"},
      {"shorts as stored", false, [&](auto& s) { return s.WriteBinaryBlock(shorts.data(), 2, true, -2); },
       "#14" + Bytes({0x34, 0x12, 0xFE, 0xFF}) + "\n"},
      {"command and SAFEARRAY of longs", true, [&](auto& s) { return s.WriteBinaryBlock("WAV:DATA ", longs.get(), true, -2); },
       "WAV:DATA #14" + Bytes({1, 2, 3, 4}) + "\n"},
      {"250 doubles", true, [&](auto& s) { return s.WriteBinaryBlock(twoFifty.data(), 250, true, -2); },
       [&] {
         // 1.5 is 0x3FF8000000000000, so its big-endian form starts 3F F8. The 250 elements take
         // 2000 bytes, a four-digit length, hence "#42000".
         std::string data;
         for (size_t i = 0; i < 250; ++i) data += Bytes({0x3F, 0xF8, 0, 0, 0, 0, 0, 0});
         return "#42000" + data + "\n";
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.SetByteSwapEnabled(c.swap);
    // The comparison below is with the whole list of messages, so what the previous case sent has
    // to go first.
    emulator->clear_received();
    EXPECT_EQ(c.write(session), S_OK) << TakeErrorDescription();
    WaitForMessages(1);
    EXPECT_EQ(Wire(), std::vector<std::string>{c.wire});
  }
}

// The instrument counts the block's bytes and then waits for the
// terminator, so a line feed among the data never ends the message.
TEST_F(BlockWrites, LineFeedDataBytesStillGetTheTerminator) {
  // The line feed stands first, in the middle, last and alone, since a writer that looked only at
  // the last byte would take the last two for a message already ended.
  for (const std::string& data : {std::string("\nab"), std::string("a\nb"), std::string("ab\n"), std::string("\n")}) {
    SCOPED_TRACE(testing::PrintToString(data));
    emulator->clear_received();
    ASSERT_EQ(session.WriteBinaryBlock("DATA ", reinterpret_cast<const uint8_t*>(data.data()),
                                       static_cast<int32_t>(data.size()), true, -2),
              S_OK);
    WaitForMessages(1);
    EXPECT_EQ(Wire(), std::vector<std::string>{"DATA " + Block(data) + "\n"});
  }
  // The same trap with a two-character terminator: the data byte equals its first character, so
  // the wire must show "\r" from the block and then a complete "\r\n".
  session.SetWriteTerminator("\r\n");
  emulator->clear_received();
  const uint8_t carriageReturn = '\r';
  ASSERT_EQ(session.WriteBinaryBlock(&carriageReturn, 1, true, -2), S_OK);
  WaitForMessages(1);
  EXPECT_EQ(Wire(), std::vector<std::string>{"#11\r\r\n"});
}

TEST_F(BlockWrites, BlocksLargerThanTheWriteBufferLeaveAsOneMessage) {
  // 5000 elements are 10000 bytes, more than twice a 4096-byte write buffer, so the block has to
  // leave in several pieces that still arrive as one message.
  std::vector<int16_t> values(5000);
  std::string expected;
  for (size_t i = 0; i < values.size(); ++i) {
    // 263 is 256 + 7, so the low byte moves on by 7 each step and passes through all 256 values;
    // it is a line feed at i = 0 and every 256 elements after. Later products exceed 16 bits and
    // the cast keeps their low half.
    values[i] = static_cast<int16_t>(i * 263 + 10);  // low bytes include line feeds
    // The expected text is built high byte first because this test leaves the swap flag at its
    // initial setting, which must give big-endian data.
    expected += static_cast<char>(static_cast<uint16_t>(values[i]) >> 8);
    expected += static_cast<char>(values[i] & 0xFF);
  }
  ASSERT_EQ(session.WriteBinaryBlock("WAV ", values.data(), 5000, true, -2), S_OK);
  WaitForMessages(1);
  EXPECT_EQ(Wire(), std::vector<std::string>{"WAV " + Block(expected) + "\n"});
}

TEST_F(BlockWrites, AnUnflushedBlockWaitsForTheNextFlush) {
  // The data ends in a line feed on purpose: it must neither count as the end of the message nor
  // cause a flush.
  const uint8_t data[] = {'x', '\n'};
  ASSERT_EQ(session.WriteBinaryBlock(data, 2, false, -2), S_OK);
  EXPECT_EQ(poller.polls, 0);
  ASSERT_EQ(session.WriteString(";*OPC", true, -2), S_OK);
  WaitForMessages(1);
  // The counted line feed stays inside the block, ";*OPC" follows it directly, and the one
  // terminator comes from the flushed write, which also brings the single poll.
  EXPECT_EQ(Wire(), std::vector<std::string>{"#12x\n;*OPC\n"});
  EXPECT_EQ(poller.polls, 1);
}

TEST_F(BlockWrites, CountsThatNoHeaderCanStateAreRefused) {
  const double value = 0;
  EXPECT_EQ(session.WriteBinaryBlock(&value, -1, true, -2), kInvalidValue);
  // The length field has at most nine digits, so 999999999 bytes is the ceiling, and 200000000
  // doubles need ten digits. Only one double stands behind the pointer, so the refusal must come
  // before any data is read.
  EXPECT_EQ(session.WriteBinaryBlock(&value, 200000000, true, -2), kInvalidValue);  // 1.6e9 bytes
  EXPECT_EQ(session.WriteBinaryBlock(static_cast<const double*>(nullptr), 3, true, -2), kNullPointer);
  // A plain command arriving alone shows that no header or data of the refused blocks was left in
  // the write buffer to go out in front of it.
  EXPECT_EQ(session.WriteString("*CLS", true, -2), S_OK);
  WaitForMessages(1);
  EXPECT_EQ(Wire(), std::vector<std::string>{"*CLS\n"});
}

// A block refused once its command started (its text in the write buffer,
// none of it sent) leaves the line as it found it: the raw message the
// command cut stays cut, its rest refused and never sent alone, until the
// caller ends the cut.
TEST_F(BlockWrites, ABlockRefusedAfterItsCommandStartedLeavesTheCallersCut) {
  const double value = 0;
  int16_t one = 0;
  // 500000000 two-byte elements are 1000000000 bytes, exactly one more than a nine-digit length
  // can state.
  const BorrowedVector overLong(VT_I2, &one, 500'000'000);  // refused by its length, never read
  struct Case {
    const char* name;
    std::function<HRESULT()> write;
    HRESULT refusal;
    std::string description;
  };
  const Case cases[] = {
      {"a count no header states",
       [&] { return session.WriteBinaryBlock("WAV ", &value, 200000000, true, -2); }, kInvalidValue,
       "'lCount'"},
      {"a formatted block longer than a header announces",
       [&] { return session.Printf("WAV %$Shb\n", overLong.Get()); }, E_INVALIDARG,
       "The block's 1000000000 bytes are more than the 999999999 a definite block can announce."},
  };
  IVisaComDirectIo* direct = session.GetDirectIo();  // its BSTR form: raw writes, a message in pieces
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->clear_received();
    // Without a line feed this raw write leaves its message open, which is the state the refused
    // block then cuts into.
    ASSERT_EQ(direct->WriteString(BStr(u"VOLT 10;")), S_OK);
    EXPECT_EQ(c.write(), c.refusal);
    EXPECT_NE(TakeErrorDescription().find(c.description), std::string::npos);
    // Sent alone, this rest would reach the instrument as a command in its own right, so it has to
    // fail until EndCut is called.
    EXPECT_EQ(direct->WriteString(BStr(u"OUTP ON\n")), kIoError);
    EXPECT_NE(TakeErrorDescription().find("continues a message that was cut"), std::string::npos);
    session.EndCut();
    ASSERT_EQ(direct->WriteString(BStr(u"*CLS\n")), S_OK);
    WaitForMessages(1);
    // Neither the opening piece, the refused block's command nor the refused rest may appear,
    // whether as a message or in front of "*CLS".
    EXPECT_EQ(Wire(), std::vector<std::string>{"*CLS\n"});
  }
}

}  // namespace
