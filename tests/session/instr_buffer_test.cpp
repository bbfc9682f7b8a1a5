// The instrument buffer over a scripted transport: message ends, push-back,
// binary reads past the termination character, and how output is cut into
// transfers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "format/formatted_io.h"
#include "scripted_transport.h"
#include "session/instr_buffer.h"
#include "session/instr_line.h"
#include "session_fixture.h"
#include "windowless_buffer.h"

namespace {

class InstrBufferTest : public ::testing::Test {
 protected:
  InstrBufferTest() : reporter(GUID{}, nullptr), buffer(&transport, &reporter, "\n", "\n") {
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

  ScriptedTransport transport;
  CVarndelTolboErrorReporter reporter;
  CInstrBuffer buffer;
};

TEST_F(InstrBufferTest, CharactersOfAMessageAndItsEnd) {
  transport.messages = {"12\n", "3\n"};
  char ch = 0;
  EXPECT_EQ(buffer.Read(&ch), IO_S_MORE_DATA);
  EXPECT_EQ(ch, '1');
  EXPECT_EQ(buffer.Read(&ch), S_OK);  // the last data byte; the terminator is not data
  EXPECT_EQ(ch, '2');
  EXPECT_EQ(transport.reads, 1);
  int32_t read = -1;
  EXPECT_EQ(buffer.Read(&ch, 0, &read, false), S_OK);  // count 0: no transfer
  EXPECT_EQ(read, 0);
  EXPECT_EQ(transport.reads, 1);
  EXPECT_EQ(buffer.Read(&ch), S_OK);  // the next read starts on the next message
  EXPECT_EQ(ch, '3');
}

TEST_F(InstrBufferTest, PushBackGivesTheLastCharacterAgainAndNeedsARead) {
  transport.messages = {"ab\n"};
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
  transport.messages = {"xyABCDEFGHIJ"};
  EXPECT_EQ(ReadChars(2), "xy");
  uint8_t data[10] = {};
  int32_t read = 0;
  EXPECT_EQ(buffer.ReadBinary(data, 10, &read, false), S_OK);
  EXPECT_EQ(read, 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 10), "ABCDEFGHIJ");
  EXPECT_EQ(transport.termCharAtRead, (std::vector<bool>{true, false}));
  EXPECT_TRUE(transport.termCharEnabled);  // switched back on
}

TEST_F(InstrBufferTest, ATerminationCharacterThatIsTheBlocksFirstByteStaysData) {
  // "#11" and one data byte that happens to be a line feed, at which the
  // transport ends the transfer; the next message follows.
  transport.messages = {"#11\n", "Z\n"};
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
  // The message "ABCDEFGH" after one character was read.
  const Case cases[] = {
      {"the message continues at the instrument", 4, 2, IO_S_MORE_DATA},
      {"the message ended, data left", 16, 2, IO_S_MORE_DATA},
      {"the message ended, all data taken", 16, 7, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    buffer.SetReadCapacity(c.capacity);
    transport.messages = {"ABCDEFGH"};
    EXPECT_EQ(ReadChars(1), "A");
    uint8_t data[8] = {};
    int32_t read = 0;
    EXPECT_EQ(buffer.ReadBinary(data, c.count, &read, false), c.status);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(read)),
              std::string("BCDEFGH").substr(0, static_cast<size_t>(c.count)));
    buffer.FlushRead();
    transport.messages.clear();
  }
}

TEST_F(InstrBufferTest, OutputIsCutIntoTransfersAtTheCapacity) {
  struct Case {
    std::string text;
    std::vector<ScriptedTransport::Sent> sent;
  };
  buffer.SetWriteCapacity(4);
  const Case cases[] = {
      {"", {}},
      {"ABC", {{"ABC\n", true}}},
      {"ABCD", {{"ABCD\n", true}}},
      {"ABC\n", {{"ABC\n", true}}},
      {"ABCDE", {{"ABCD", false}, {"E\n", true}}},
      {"ABCDEFGHI", {{"ABCD", false}, {"EFGH", false}, {"I\n", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    transport.sent.clear();
    int32_t taken = -1;
    EXPECT_EQ(buffer.Write(reinterpret_cast<const uint8_t*>(c.text.data()), static_cast<int32_t>(c.text.size()),
                           &taken, true),
              S_OK);
    EXPECT_EQ(taken, static_cast<int32_t>(c.text.size()));
    ASSERT_EQ(transport.sent.size(), c.sent.size());
    for (size_t i = 0; i < c.sent.size(); ++i) {
      EXPECT_EQ(transport.sent[i].bytes, c.sent[i].bytes);
      EXPECT_EQ(transport.sent[i].withEnd, c.sent[i].withEnd);
    }
    EXPECT_TRUE(transport.sendEndEnabled);
  }
}

// A line whose transport is a byte stream: every transfer is recorded.
class StreamLine final : public IInstrLine {
 public:
  int32_t TransferTimeout() override { return kKeepTimeout; }
  HRESULT CheckDeadline() override { return S_OK; }
  HRESULT DropPendingInput(bool) override { return S_OK; }
  bool IsByteStream() override { return true; }
  HRESULT WriteStream(const char* first, int32_t firstCount, const char* second, int32_t secondCount,
                      int32_t* written) override {
    transfers.push_back(std::string(first, static_cast<size_t>(firstCount)) +
                        std::string(second != nullptr ? second : "", static_cast<size_t>(secondCount)));
    *written = firstCount + secondCount;
    return S_OK;
  }
  std::vector<std::string> transfers;
};

TEST_F(InstrBufferTest, AByteStreamTakesFullStoragesInOneTransferAndTheSameBytesGoOut) {
  struct Case {
    int32_t capacity;
    std::vector<std::string> pieces;  // the last one is written with the flush
    size_t transfers;
  };
  const Case cases[] = {
      {4, {"ABC"}, 1},
      {4, {"ABCDEFGHI"}, 2},
      {4, {"ABCDEFGH"}, 2},
      {4, {"ABCD", "EFG\n"}, 2},
      {4, {"AB", "CDEFGHIJKLMN", "O"}, 2},
      {4, {"ABC", "D", "E\n"}, 2},
      {8200, {":WAVE:DATA:ARB 5,", "#6131072", std::string(131072, '\n'), "\n"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pieces.front()) + " capacity " + std::to_string(c.capacity));
    std::string expected;
    std::string streamed;
    {
      ScriptedTransport cut;
      CInstrBuffer loop(&cut, &reporter, "\n", "\n");
      StreamLine line;
      CInstrBuffer stream(&transport, &reporter, "\n", "\n", &line);
      for (CInstrBuffer* b : {&loop, &stream}) b->SetWriteCapacity(c.capacity);
      for (size_t i = 0; i < c.pieces.size(); ++i) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.pieces[i].data());
        const auto count = static_cast<int32_t>(c.pieces[i].size());
        const bool flush = i + 1 == c.pieces.size();
        int32_t taken = -1;
        EXPECT_EQ(loop.Write(bytes, count, nullptr, flush), S_OK);
        EXPECT_EQ(stream.Write(bytes, count, &taken, flush), S_OK);
        EXPECT_EQ(taken, count);
      }
      for (const ScriptedTransport::Sent& sent : cut.sent) expected += sent.bytes;
      for (const std::string& transfer : line.transfers) streamed += transfer;
      EXPECT_EQ(line.transfers.size(), c.transfers);
      EXPECT_TRUE(transport.sent.empty());  // nothing through the raw transport
    }
    EXPECT_EQ(streamed, expected);
  }
}

TEST_F(InstrBufferTest, AFailedTransferDoesNotEndAnIncompleteMessage) {
  buffer.SetWriteCapacity(4);
  transport.writeResult = E_FAIL;
  EXPECT_EQ(buffer.Write(reinterpret_cast<const uint8_t*>("ABCDEFG"), 7, nullptr, true), E_FAIL);
  EXPECT_TRUE(transport.sent.empty());
  EXPECT_TRUE(transport.sendEndEnabled);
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
  EXPECT_EQ(transport.reads, 0);
  EXPECT_TRUE(transport.sent.empty());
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
      {"1.25,2.5,3.75,", 5},  // no end of the message: the list ends at the transport
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reply) + " in transfers of " + std::to_string(c.capacity));
    HRESULT results[2] = {};
    std::vector<double> values[2];
    std::string rest[2];
    for (int windowed = 0; windowed < 2; ++windowed) {
      CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
      ScriptedTransport transport;
      transport.messages = {c.reply};
      CInstrBuffer buffer(&transport, &reporter, "\n", "\n");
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
      for (HRESULT hr = IO_S_MORE_DATA; hr == IO_S_MORE_DATA && transport.reads < 50;) {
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
