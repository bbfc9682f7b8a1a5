// The instrument buffer over a scripted line: message ends, push-back,
// binary reads past the termination character, how output is cut into
// transfers, and the one stream it shares with the session's other
// readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "format/formatted_io.h"
#include "scripted_line.h"
#include "session/instr_buffer.h"
#include "session_fixture.h"
#include "windowless_buffer.h"

namespace {

class InstrBufferTest : public ::testing::Test {
 protected:
  InstrBufferTest() : reporter(GUID{}, nullptr), buffer(&reporter, "\n", "\n", &line) {
    buffer.SetReadCapacity(CInstrBuffer::kDefaultCapacity);
    buffer.SetWriteCapacity(CInstrBuffer::kDefaultCapacity);
  }

  std::string ReadChars(int count, HRESULT* last = nullptr) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      char ch = 0;
      const HRESULT hr = buffer.Read(&ch);
      if (last != nullptr) *last = hr;
      if (FAILED(hr)) break;
      text += ch;
    }
    return text;
  }

  ScriptedLine line;
  CVarndelTolboErrorReporter reporter;
  CInstrBuffer buffer;
};

TEST_F(InstrBufferTest, CharactersOfAMessageAndItsEnd) {
  line.packets = {"12\n", "3\n"};
  char ch = 0;
  EXPECT_EQ(buffer.Read(&ch), IO_S_MORE_DATA);
  EXPECT_EQ(ch, '1');
  EXPECT_EQ(buffer.Read(&ch), S_OK);  // the last data byte; the terminator is not data
  EXPECT_EQ(ch, '2');
  EXPECT_EQ(line.transfers, 1);
  int32_t read = -1;
  EXPECT_EQ(buffer.Read(&ch, 0, &read, false), S_OK);  // count 0: no transfer
  EXPECT_EQ(read, 0);
  EXPECT_EQ(line.transfers, 1);
  EXPECT_EQ(buffer.Read(&ch), S_OK);  // the next read starts on the next message
  EXPECT_EQ(ch, '3');
}

TEST_F(InstrBufferTest, PushBackGivesTheLastCharacterAgainAndNeedsARead) {
  line.packets = {"ab\n"};
  EXPECT_EQ(buffer.PushBack(), kOutOfMemory);
  EXPECT_NE(TakeErrorDescription().find(
                "Can't push character back into read buffer.  Buffer has not been read from."),
            std::string::npos);
  HRESULT last = S_OK;
  EXPECT_EQ(ReadChars(2, &last), "ab");
  EXPECT_EQ(last, S_OK);
  EXPECT_EQ(buffer.PushBack(), S_OK);
  EXPECT_EQ(ReadChars(1, &last), "b");
  EXPECT_EQ(last, S_OK);
  EXPECT_EQ(buffer.FlushRead(), S_OK);
  EXPECT_EQ(buffer.PushBack(), kOutOfMemory);
}

TEST_F(InstrBufferTest, BinaryReadTakesTheBufferedBytesThenReadsTheRestDirectly) {
  buffer.SetReadCapacity(6);
  line.packets = {"xyABCDEFGHIJ"};
  EXPECT_EQ(ReadChars(2), "xy");
  uint8_t data[10] = {};
  int32_t read = 0;
  // A byte stream has no end of message but its terminator: the binary
  // read ends at its count, and the message may go on.
  EXPECT_EQ(buffer.ReadBinary(data, 10, &read, false), IO_S_MORE_DATA);
  EXPECT_EQ(read, 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 10), "ABCDEFGHIJ");
  EXPECT_EQ(line.binaryAtRead, (std::vector<bool>{true}));
}

TEST_F(InstrBufferTest, ATerminationCharacterThatIsTheBlocksFirstByteStaysData) {
  // "#11" and one data byte that happens to be a line feed, at which the
  // transport ends the transfer; the next message follows.
  line.packets = {"#11\n", "Z\n"};
  EXPECT_EQ(ReadChars(3), "#11");
  uint8_t byte = 0;
  int32_t read = 0;
  // Taken as data, the line feed did not end the reply.
  EXPECT_EQ(buffer.ReadBinary(&byte, 1, &read, false), IO_S_MORE_DATA);
  EXPECT_EQ(read, 1);
  EXPECT_EQ(byte, '\n');
}

TEST_F(InstrBufferTest, BinaryReadsFromTheBufferSayWhetherTheMessageGoesOn) {
  struct Case {
    const char* name;
    int32_t capacity;
    int32_t count;
    HRESULT status;
  };
  // The message "ABCDEFGH\n" after one character was read.
  const Case cases[] = {
      {"the message continues at the instrument", 4, 2, IO_S_MORE_DATA},
      {"the message ended, data left", 16, 2, IO_S_MORE_DATA},
      {"the message ended, all data taken", 16, 7, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    buffer.SetReadCapacity(c.capacity);
    line.packets = {"ABCDEFGH\n"};
    EXPECT_EQ(ReadChars(1), "A");
    uint8_t data[8] = {};
    int32_t read = 0;
    EXPECT_EQ(buffer.ReadBinary(data, c.count, &read, false), c.status);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(read)),
              std::string("BCDEFGH").substr(0, static_cast<size_t>(c.count)));
    buffer.FlushRead();
    line.packets.clear();
  }
}

// Full storages go out in one transfer, the caller's part of them straight
// from its memory; what stays gathered goes out with the flush.
TEST_F(InstrBufferTest, OutputGoesOutInFewTransfersAndAllOfItsBytesInOrder) {
  struct Case {
    int32_t capacity;
    std::vector<std::string> pieces;  // the last one is written with the flush
    std::vector<std::string> transfers;
  };
  const std::string block(131072, '\n');
  const Case cases[] = {
      {4, {""}, {}},
      {4, {"ABC"}, {"ABC\n"}},
      {4, {"ABCD"}, {"ABCD\n"}},
      {4, {"ABC\n"}, {"ABC\n"}},
      {4, {"ABCDEFGHI"}, {"ABCDEFGH", "I\n"}},
      {4, {"ABCDEFGH"}, {"ABCD", "EFGH\n"}},
      {4, {"ABCD", "EFG\n"}, {"ABCD", "EFG\n"}},
      {4, {"AB", "CDEFGHIJKLMN", "O"}, {"ABCDEFGHIJKL", "MNO\n"}},
      {4, {"ABC", "D", "E\n"}, {"ABCD", "E\n"}},
      {8200, {":WAVE:DATA:ARB 5,", "#6131072", block, "\n"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pieces.front()) + " capacity " + std::to_string(c.capacity));
    line.sent.clear();
    buffer.SetWriteCapacity(c.capacity);
    std::string written;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(c.pieces[i].data());
      const auto count = static_cast<int32_t>(c.pieces[i].size());
      int32_t taken = -1;
      EXPECT_EQ(buffer.Write(bytes, count, &taken, i + 1 == c.pieces.size()), S_OK);
      EXPECT_EQ(taken, count);
      written += c.pieces[i];
    }
    std::string sent;
    for (const std::string& transfer : line.sent) sent += transfer;
    if (!written.empty() && written.back() != '\n') written += '\n';
    EXPECT_EQ(sent, written);
    if (c.capacity < 100) {
      EXPECT_EQ(line.sent, c.transfers);
    } else {
      EXPECT_EQ(line.sent.size(), 2u);
    }
  }
}

TEST_F(InstrBufferTest, AFailedTransferDoesNotEndAnIncompleteMessage) {
  buffer.SetWriteCapacity(4);
  line.writeResult = E_FAIL;
  EXPECT_EQ(buffer.Write(reinterpret_cast<const uint8_t*>("ABCDEFG"), 7, nullptr, true), E_FAIL);
  EXPECT_TRUE(line.sent.empty());
}

TEST_F(InstrBufferTest, BadCountsAndArraysAreRefused) {
  char bytes[4] = {};
  EXPECT_EQ(buffer.Read(bytes, -1, nullptr, false), kInvalidValue);
  EXPECT_EQ(buffer.Write(reinterpret_cast<const uint8_t*>(bytes), -1, nullptr, false), kInvalidValue);
  EXPECT_EQ(buffer.Read(static_cast<char*>(nullptr), 1, nullptr, false), kNullPointer);
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 2);
  EXPECT_EQ(buffer.Write(array, 3, nullptr, false), kInvalidValue);
  EXPECT_EQ(buffer.Read(array, 3, nullptr, false), kInvalidValue);
  SafeArrayDestroy(array);
  EXPECT_EQ(line.transfers, 0);
  EXPECT_TRUE(line.sent.empty());
}

// The buffer holds no bytes of its own: what another reader of the
// session's stream takes, or a new command drops, is gone for it too, and
// its next read starts on what the stream holds then.
TEST_F(InstrBufferTest, AnotherReaderOfTheStreamTakesWhatThisBufferDidNotHandOut) {
  line.packets = {"RUN,3,4\n", "NEXT\n"};
  EXPECT_EQ(ReadChars(5), "RUN,3");
  EXPECT_EQ(line.stream.Held().substr(0, 3), ",4\n");
  line.stream.Take(3);  // a raw read of the rest
  EXPECT_EQ(ReadChars(4), "NEXT");
  EXPECT_EQ(buffer.PushBack(), S_OK);
  EXPECT_EQ(ReadChars(1), "T");

  line.packets = {"ONE\nTWO\n"};
  EXPECT_EQ(ReadChars(2), "ON");
  EXPECT_EQ(buffer.StartCommand(), S_OK);  // drops the rest, and "TWO\n"
  EXPECT_TRUE(line.stream.empty());
  line.packets = {"3\n"};
  EXPECT_EQ(ReadChars(1), "3");
}

// Numbers parsed in place from the transfer's bytes give what single reads
// give: the same statuses, values and bytes left, also where a number is
// cut by the end of a transfer.
TEST(InstrBufferWindow, InPlaceParsingAgreesWithSingleReads) {
  struct Case {
    const char* reply;
    int32_t capacity;
  } cases[] = {
      {"1.5,-2.25E+3, 7 ,8e-2\n", 4096},
      {"1.5,-2.25E+3, 7 ,8e-2\n", 3},
      {"1.5,-2.25E+3, 7 ,8e-2\n", 5},
      {"123456.789,0.5;x\n", 7},
      {"  42 , 1e400,3\n", 6},
      {"9.75,\n", 4},
      {"1.25,2.5,3.75,", 5},  // no end of the message: the list ends where the reply stops coming
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reply) + " in transfers of " + std::to_string(c.capacity));
    HRESULT results[2] = {};
    std::vector<double> values[2];
    std::string rest[2];
    for (int windowed = 0; windowed < 2; ++windowed) {
      CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
      ScriptedLine line;
      line.packets = {c.reply};
      CInstrBuffer buffer(&reporter, "\n", "\n", &line);
      buffer.SetReadCapacity(c.capacity);
      WindowlessBuffer windowless(&buffer);
      IIoBuffer* source = windowed ? static_cast<IIoBuffer*>(&buffer) : &windowless;
      double first = 0;
      SAFEARRAY* list = nullptr;
      results[windowed] = CFormattedIo::Read(source, nullptr, "%lf,%,$Slf", &first, &list);
      values[windowed].push_back(first);
      for (ULONGLONG i = 0; list != nullptr && i < SafeArrayElementCount(list); ++i)
        values[windowed].push_back(static_cast<double*>(list->pvData)[i]);
      SafeArrayDestroy(list);
      for (HRESULT hr = IO_S_MORE_DATA; hr == IO_S_MORE_DATA && line.transfers < 50;) {
        char ch = 0;
        hr = buffer.Read(&ch);
        if (SUCCEEDED(hr)) rest[windowed] += ch;
      }
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(values[0], values[1]);
    EXPECT_EQ(rest[0], rest[1]);
  }
}

}  // namespace
