// Definite-length blocks read from the emulator through a real socket:
// line-feed data bytes, blocks across the 4096-byte read buffer, byte
// order, the drain of the rest, and refused headers.
#include <chrono>
#include <functional>

#include "typed_test_arrays.h"
#include "typed_test_replies.h"

namespace {

using BlockReads = TypedReplies;

// Big-endian 16-bit elements of `bytes` (an even count).
std::vector<int16_t> BigEndianShorts(const std::string& bytes) {
  std::vector<int16_t> values;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    values.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1])));
  return values;
}

// Every block is read whole with the drain, by both forms; the next query
// must then find the session at the start of a new reply, without waiting.
TEST_F(BlockReads, LineFeedDataBytesAndBlocksAcrossTheReadBuffer) {
  std::vector<std::string> blocks = {"\nabc", "ab\ncd", "abc\n", "\n", "", "\n\n\n\n"};
  for (const size_t length : {4090, 4092, 4094, 4096, 4100, 8192, 20000, 100000})
    blocks.push_back(PatternBytes(length));
  for (const std::string& data : blocks) {
    SCOPED_TRACE(testing::Message() << data.size() << " bytes");
    Reply(Block(data) + "\n");
    std::vector<uint8_t> bytes(data.size() + 8, 0);
    int32_t count = -1;
    EXPECT_EQ(session.ReadBinaryBlockNoPoll(bytes.data(), static_cast<int32_t>(bytes.size()), &count, false, true,
                                            -2),
              S_OK)
        << TakeErrorDescription();
    EXPECT_EQ(count, static_cast<int32_t>(data.size()));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + count), data);
    EXPECT_EQ(NextQuery(), "next");

    Reply("PRE" + Block(data) + "\n");
    SAFEARRAY* array = nullptr;
    EXPECT_EQ(session.ReadBinaryBlockNoPoll(&array, IoElementInt16, true, true, -2), S_OK) << TakeErrorDescription();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ArrayValues<int16_t>(array), BigEndianShorts(data));
    SafeArrayDestroy(array);
    EXPECT_EQ(NextQuery(), "next");
  }
}

TEST_F(BlockReads, ByteOrderFollowsTheSwapFlag) {
  const std::string data = "\x12\x34\x56\x78\x9A\xBC\xDE\xF0";
  for (const bool swap : {true, false}) {
    SCOPED_TRACE(swap);
    session.SetByteSwapEnabled(swap);
    Reply(Block(data) + "\n");
    int16_t shorts[4] = {};
    EXPECT_EQ(session.ReadBinaryBlockNoPoll(shorts, 4, nullptr, false, true, -2), S_OK);
    EXPECT_EQ(static_cast<uint16_t>(shorts[0]), swap ? 0x1234 : 0x3412);
    Reply(Block(data) + "\n");
    int32_t longs[2] = {};
    EXPECT_EQ(session.ReadBinaryBlockNoPoll(longs, 2, nullptr, false, true, -2), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(longs[1]), swap ? 0x9ABCDEF0u : 0xF0DEBC9Au);
    Reply(Block(data) + "\n");
    SAFEARRAY* array = nullptr;
    EXPECT_EQ(session.ReadBinaryBlockNoPoll(&array, IoElementReal64, false, true, -2), S_OK);
    uint64_t bits = 0;
    std::memcpy(&bits, array->pvData, 8);
    EXPECT_EQ(bits, swap ? 0x123456789ABCDEF0u : 0xF0DEBC9A78563412u);
    SafeArrayDestroy(array);
    Reply(Block(std::string("\x3F\x80\x00\x00", 4)) + "\n");
    float single = 0;
    EXPECT_EQ(session.ReadBinaryBlockNoPoll(&single, 1, nullptr, false, true, -2), S_OK);
    if (swap) {
      EXPECT_EQ(single, 1.0f);
    }
  }
}

TEST_F(BlockReads, ShortTargetsDeliverWholeElementsAndTheDrainTakesTheRest) {
  Reply(Block("HELLO") + "\n");
  char text[10] = {};
  int32_t count = -1;
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(reinterpret_cast<uint8_t*>(text), 3, &count, false, true, -2), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(text), "HEL");
  EXPECT_EQ(NextQuery(), "next");

  Reply(Block("ABCDEFG") + "\n");  // seven bytes as 16-bit elements
  int16_t shorts[4] = {0, 0, 0, 0x7777};
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(shorts, 4, &count, false, true, -2), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(shorts[3] & 0xFF, 'G');  // the odd byte lands, uncounted
  EXPECT_EQ(NextQuery(), "next");

  Reply(Block("ABCDEFG") + "\n");
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(&array, IoElementInt16, false, true, -2), S_OK);
  EXPECT_EQ(SafeArrayElementCount(array), 3u);
  SafeArrayDestroy(array);
  EXPECT_EQ(NextQuery(), "next");

  // The drain takes exactly one byte after the block; without it the
  // reply goes on after the data delivered.
  Reply(Block("AB") + ";" + Block("CD") + "\n");
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(reinterpret_cast<uint8_t*>(text), 2, &count, false, true, -2),
            IO_S_MORE_DATA);
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(reinterpret_cast<uint8_t*>(text), 2, &count, false, true, -2), S_OK);
  EXPECT_EQ(std::string(text, 2), "CD");
  EXPECT_EQ(NextQuery(), "next");
  Reply(Block("AB\n") + "\n");
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(reinterpret_cast<uint8_t*>(text), 2, &count, false, false, -2),
            IO_S_MORE_DATA);
}

// A header past the limit with data and no end behind it is refused as
// soon as its digits are in, not after the 10 s timeout (the bound leaves
// room for a loaded machine); by both forms, with or without the seek for
// '#'.
TEST_F(BlockReads, AHeaderPastTheLimitIsRefusedWithoutWaitingForMore) {
  for (const bool seek : {false, true}) {
    for (const bool intoArray : {false, true}) {
      SCOPED_TRACE(std::string(seek ? "seek " : "") + (intoArray ? "array" : "buffer"));
      Reply((seek ? "PRE" : "") + std::string("#9999999999") + std::string(16, 'x'));
      uint8_t bytes[8] = {};
      SAFEARRAY* array = nullptr;
      const auto start = std::chrono::steady_clock::now();
      const HRESULT hr = intoArray ? session.ReadBinaryBlockNoPoll(&array, IoElementInt16, seek, true, 10000)
                                   : session.ReadBinaryBlockNoPoll(bytes, 8, nullptr, seek, true, 10000);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
      EXPECT_EQ(hr, kUnexpectedResponse);
      EXPECT_NE(TakeErrorDescription().find("claims 999999999 bytes, more than the limit"),
                std::string::npos);
      EXPECT_EQ(array, nullptr);
      EXPECT_EQ(NextQuery(), "next");
    }
  }
}

// A refused header leaves the reply known to have ended where its line
// feed came: dropping the rest waits for nothing, not for the 10 s timeout.
TEST_F(BlockReads, RefusedHeaders) {
  for (const char* reply : {"#0\n", "#A5\n", "#312\n", "#3\n", "#2-5abcde\n", "XYZ#15HELLO\n", "\n"}) {
    SCOPED_TRACE(reply);
    Reply(reply);
    uint8_t bytes[8];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(session.ReadBinaryBlockNoPoll(bytes, 8, nullptr, false, true, 10000), kUnexpectedResponse);
    EXPECT_NE(TakeErrorDescription().find("Binary block header not found."), std::string::npos);
    session.FlushRead(10000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(NextQuery(), "next");
  }
  // The formatted reader of blocks likewise ("#0" and a negative length
  // are data of no stated length to it).
  for (const char* reply : {"#A5\n", "#312\n", "#3\n", "\n"}) {
    SCOPED_TRACE(reply);
    Reply(reply);
    uint8_t bytes[8];
    int32_t size = sizeof bytes;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(FAILED(session.ScanfWithTimeout("%#b", 10000, &size, bytes)));
    TakeErrorDescription();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(NextQuery(), "next");
  }
  Reply("XYZ#15HELLO\n");
  char text[8] = {};
  int32_t count = 0;
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(reinterpret_cast<uint8_t*>(text), 8, &count, true, true, -2), S_OK);
  EXPECT_EQ(std::string(text, 5), "HELLO");

  SAFEARRAY* array = nullptr;
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(&array, IoElementString, false, true, -2), kInvalidValue);
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(&array, static_cast<IoElementType>(3), false, true, -2), kInvalidValue);
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(static_cast<SAFEARRAY**>(nullptr), IoElementByte, false, true, -2),
            kNullPointer);
}

// A header may state far more than arrives: the array grows with the data
// instead of being made at the stated size, and the read ends with the
// time-out.
TEST_F(BlockReads, AStatedLengthPastTheLimitIsRefusedBeforeAnyDataIsRead) {
  const std::string refusal = "Binary block header claims 900000000 bytes, more than the limit of 268435456.";
  Reply("#9900000000" + std::string(5000, 'x'));
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(&array, IoElementReal64, false, true, 300), kUnexpectedResponse);
  EXPECT_EQ(array, nullptr);
  EXPECT_NE(TakeErrorDescription().find(refusal), std::string::npos);
  Reply("#9900000000" + std::string(5000, 'x'));
  double values[4] = {};
  int32_t read = -1;
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(values, 4, &read, false, true, 300), kUnexpectedResponse);
  EXPECT_EQ(read, -1);
  EXPECT_NE(TakeErrorDescription().find(refusal), std::string::npos);
}

TEST_F(BlockReads, AStatedLengthLongerThanTheDataFailsWithTheTimeout) {
  Reply("#42000" + std::string(500, 'x'));
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(session.ReadBinaryBlockNoPoll(&array, IoElementByte, false, true, 300), kIoTimeout);
  EXPECT_EQ(array, nullptr);
}

TEST_F(BlockReads, PollsOnlyAfterAFlushedSuccess) {
  for (const bool flush : {false, true}) {
    Reply(Block("abcd") + "\n");
    poller.polls = 0;
    uint8_t bytes[4];
    EXPECT_TRUE(SUCCEEDED(session.ReadBinaryBlock(bytes, 4, nullptr, false, flush, -2)));
    EXPECT_EQ(poller.polls, flush ? 1 : 0);
    session.FlushRead(-2);
  }
  Reply("nothing\n");
  poller.polls = 0;
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(session.ReadBinaryBlock(&array, IoElementByte, false, true, -2), kUnexpectedResponse);
  EXPECT_EQ(poller.polls, 0);
}

}  // namespace
