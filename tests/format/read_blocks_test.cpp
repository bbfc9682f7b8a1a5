// IEEE 488.2 definite-length blocks and raw binary data: headers, widths,
// byte order, new arrays, dropped data, and replies that lie about their
// length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "format/block_data.h"
#include "format/formatted_io.h"
#include "platform/safearray.h"
#include "tests/support/scripted_io_buffer.h"

namespace {

constexpr HRESULT kMore = IO_S_MORE_DATA;
constexpr HRESULT kEnd = IO_S_END_OF_REPLY;

// push_back keeps zero bytes: Bytes({0, 1, 0, 2}) has length 4, where a string made from a char
// pointer would end at the first zero.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// T must fit the element type named by expected: a mismatch is reported, but the data are still
// read as T. The elements are copied, so the result stays valid after the array is destroyed.
template <class T>
std::vector<T> Elements(SAFEARRAY* psa, VARTYPE expected) {
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
  EXPECT_EQ(vt, expected);
  const auto* data = static_cast<const T*>(psa->pvData);
  return std::vector<T>(data, data + SafeArrayElementCount(psa));
}

TEST(ReadBlocks, ByteOrderFollowsTheBufferFlag) {
  for (bool swap : {true, false}) {
    SCOPED_TRACE(swap);
    // "#14" reads as one length digit, then a length of 4, so four bytes make two 16-bit elements.
    // With the flag set, bytes 1, 2 are taken high byte first and give 0x0102; without it they
    // stay in place and a little-endian host sees 0x0201.
    ScriptedIoBuffer buffer("#14" + Bytes({1, 2, 3, 4}));
    buffer.SetByteSwapEnabled(swap);
    SAFEARRAY* psa = nullptr;
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%$Shb", &psa), kEnd);
    const std::vector<int16_t> expected =
        swap ? std::vector<int16_t>{0x0102, 0x0304} : std::vector<int16_t>{0x0201, 0x0403};
    EXPECT_EQ(Elements<int16_t>(psa, VT_I2), expected);
    SafeArrayDestroy(psa);
  }
}

TEST(ReadBlocks, WidthLimitsWhatIsStoredButTheWholeBlockIsRead) {
  ScriptedIoBuffer buffer("#16" + Bytes({0, 1, 0, 2, 0, 3}) + ";");
  int16_t values[2] = {};
  int32_t count = 2;
  // The count of 2 caps what is stored, but the block holds three elements. The third is read and
  // dropped, so the next read starts at ";" and not in the middle of the data.
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%#hb", &count, static_cast<int16_t*>(values)), kMore);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(values[1], 2);
  EXPECT_EQ(buffer.RestOfReply(), ";");

  ScriptedIoBuffer shorter("#14" + Bytes({0, 1, 0, 2}) + ";");
  int16_t room[10] = {};
  count = 10;
  EXPECT_EQ(CFormattedIo::Read(&shorter, nullptr, "%#hb", &count, static_cast<int16_t*>(room)), kMore);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(shorter.calls().largest_binary_request, 4);  // exactly the block's bytes
  EXPECT_EQ(shorter.RestOfReply(), ";");
}

TEST(ReadBlocks, BadHeadersAreRefused) {
  // After the row with no width: a leading blank is not skipped, "A" is no digit count, "#" ends
  // before one, and "#312" promises three length digits but brings two.
  struct Case {
    const char* format;
    std::string reply;
  } cases[] = {
      {"%hb", "#14" + Bytes({1, 2, 3, 4})},  // no width for a buffer
      {"%b", " #11x"},
      {"%b", "#A1x"},
      {"%b", "#"},
      {"%b", "#312"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + (" on " + c.reply));
    ScriptedIoBuffer buffer(c.reply);
    uint8_t target[8] = {};
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, c.format, static_cast<uint8_t*>(target)), E_UNEXPECTED);
  }
}

TEST(ReadBlocks, SuppressedBlocksAreDropped) {
  ScriptedIoBuffer stated("#15abcde;");
  // For a suppressed block the count is output only: it goes in as 0, which limits nothing here,
  // and comes back as the five bytes dropped.
  int32_t count = 0;
  EXPECT_EQ(CFormattedIo::Read(&stated, nullptr, "%*#b", &count), kMore);
  EXPECT_EQ(stated.RestOfReply(), ";");
  EXPECT_EQ(count, 5);

  ScriptedIoBuffer unstated("#0abcdefgh");
  // A length digit of 0 states no length, so the block runs to the end of the reply. The expected
  // status here is S_OK, although nothing is left to read.
  EXPECT_EQ(CFormattedIo::Read(&unstated, nullptr, "%*b"), S_OK);
  EXPECT_EQ(unstated.RestOfReply(), "");
}

// Dropped data of no stated length end with the reply, also when the
// reply ends exactly where a dropping read does.
TEST(ReadBlocks, SuppressedDataOfNoStatedLengthEndWithTheReply) {
  for (const size_t size : {size_t{10}, size_t{4096}, size_t{8192}}) {
    ScriptedIoBuffer buffer(std::string(size, 'x'));
    buffer.AddReply("next");
    // 20000 is above each size tried, so the end of the reply stops the read, not the count, which
    // then returns the bytes dropped. For raw data the count going in is a limit.
    int32_t count = 20000;
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%*#y", &count), kEnd) << size;
    EXPECT_EQ(count, static_cast<int32_t>(size));
    EXPECT_EQ(buffer.Unread(), 4u) << "the next reply stays";
  }
}

TEST(ReadBlocks, UnstatedLengthIsReadInPieces) {
  ScriptedIoBuffer buffer("#0" + std::string(1200, 'x'));
  SAFEARRAY* psa = nullptr;
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%$Sb", &psa), kEnd);
  EXPECT_EQ(Elements<uint8_t>(psa, VT_UI1).size(), 1200u);
  EXPECT_EQ(buffer.calls().largest_binary_request, 500);
  SafeArrayDestroy(psa);
}

// "#10" states a block of no bytes: what follows it is no data.
TEST(ReadBlocks, AStatedLengthOfZeroReadsNothing) {
  ScriptedIoBuffer buffer("#10;rest");
  SAFEARRAY* psa = nullptr;
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%$Shb", &psa), kMore);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayElementCount(psa), 0u);
  EXPECT_EQ(buffer.RestOfReply(), ";rest");
  SafeArrayDestroy(psa);

  // Two length digits, both 0, state zero as "#10" does. This is not the "#0" form, whose data run
  // on to the end of the reply.
  ScriptedIoBuffer dropped("#200;rest");
  int32_t count = 5;
  EXPECT_EQ(CFormattedIo::Read(&dropped, nullptr, "%*#b", &count), kMore);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(dropped.RestOfReply(), ";rest");
}

TEST(ReadBlocks, ZeroWidth) {
  ScriptedIoBuffer buffer("#14" + Bytes({1, 2, 3, 4}));
  SAFEARRAY* psa = nullptr;
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%0$Shb", &psa), kEnd);
  EXPECT_EQ(SafeArrayElementCount(psa), 2u);  // 0 limits nothing for an array
  SafeArrayDestroy(psa);

  // For the caller's own array the count is the room, so 0 stores nothing, unlike the 0 in the
  // format above. The four bytes are still consumed and ";" comes next.
  ScriptedIoBuffer none("#14" + Bytes({1, 2, 3, 4}) + ";");
  int16_t values[1] = {7};
  int32_t count = 0;
  EXPECT_EQ(CFormattedIo::Read(&none, nullptr, "%#hb", &count, static_cast<int16_t*>(values)), kMore);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(none.RestOfReply(), ";");
}

TEST(ReadBlocks, RealElementsAndSocketSizedPieces) {
  double value = 1.25;
  uint8_t big[8];
  std::memcpy(big, &value, 8);
  std::reverse(big, big + 8);
  ScriptedIoBuffer buffer("#18" + std::string(reinterpret_cast<char*>(big), 8));
  // Eight bytes in pieces of at most 3 need three transfers or more, so the one double arrives
  // split and has to be reversed as a whole.
  buffer.SetBinaryPieceLimit(3);
  double out = 0;
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%1Zb", &out), kEnd);
  EXPECT_EQ(out, 1.25);
}

// A reply that ends before the length its header states is malformed, and
// so is a read that fails inside the block: nothing is stored, not even the
// bytes that did arrive, and the read fails.
TEST(ReadBlocks, MessageShorterThanItsStatedLengthFails) {
  struct Case {
    const char* format;
    int failAt;  // -1: the reply ends early; else the read fails at that byte
  } cases[] = {{"%$Shb", -1}, {"%#hb", -1}, {"%*#hb", -1}, {"%2hb", -1},   {"%1hb", -1},
               {"%#hb", 6},   {"%$Shb", 6}, {"%4hy", 2},   {"%8!olhy", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + std::string(" ") + std::to_string(c.failAt));
    // The header states ten bytes and four follow. It takes four bytes itself, so a failure at
    // byte 6 strikes after two bytes of data.
    const std::string block = "#210" + Bytes({0, 1, 0, 2});
    ScriptedIoBuffer buffer;
    const bool raw = std::strchr(c.format, 'y') != nullptr;
    buffer.AddReply(raw ? Bytes({1, 2, 3, 4}) : block);
    if (c.failAt >= 0) buffer.FailReadAt(static_cast<size_t>(c.failAt), E_ABORT);
    SAFEARRAY* psa = nullptr;
    int16_t values[8];
    for (int16_t& v : values) v = 0x7777;
    int32_t count = 8;
    HRESULT hr;
    // The order of these checks matters: "%*#hb" contains "#h" too, but a suppressed read takes
    // the count alone, so "*" has to be looked for first.
    if (std::strstr(c.format, "$S"))
      hr = CFormattedIo::Read(&buffer, nullptr, c.format, &psa);
    else if (std::strstr(c.format, "*"))
      hr = CFormattedIo::Read(&buffer, nullptr, c.format, &count);
    else if (std::strstr(c.format, "#h"))
      hr = CFormattedIo::Read(&buffer, nullptr, c.format, &count, static_cast<int16_t*>(values));
    else
      hr = CFormattedIo::Read(&buffer, nullptr, c.format, static_cast<int16_t*>(values));
    if (raw && c.failAt < 0) {
      // Raw data of no stated length end where the reply ends: that is no
      // fault, and what came is stored.
      EXPECT_EQ(hr, kEnd);
      EXPECT_EQ(values[0], 0x0201);
      continue;
    }
    EXPECT_EQ(hr, c.failAt >= 0 ? E_ABORT : E_UNEXPECTED);
    EXPECT_EQ(psa, nullptr);
    EXPECT_EQ(count, 8);
    for (int16_t v : values) EXPECT_EQ(v, 0x7777);
  }
}

// A header that states more than the limit is refused before a byte of data
// is read, whatever the target; one at the limit is read with what arrives.
TEST(ReadBlocks, StatedLengthsPastTheLimitAreRefusedBeforeAnyData) {
  // "#9" announces nine length digits, so the limit has to be a nine-digit number for this header
  // to state exactly one byte more than it.
  const std::string pastLimit = "#9" + std::to_string(read_bounds::kMaxBlockBytes + 1);
  for (const char* format : {"%$Sb", "%$Shb", "%2b", "%*b"}) {
    SCOPED_TRACE(format);
    ScriptedIoBuffer buffer(pastLimit + std::string(64, 'a'));
    SAFEARRAY* psa = nullptr;
    uint8_t two[2] = {7, 7};
    HRESULT hr;
    if (std::strstr(format, "$S"))
      hr = CFormattedIo::Read(&buffer, nullptr, format, &psa);
    else if (std::strchr(format, '*'))
      hr = CFormattedIo::Read(&buffer, nullptr, format);
    else
      hr = CFormattedIo::Read(&buffer, nullptr, format, static_cast<uint8_t*>(two));
    EXPECT_EQ(hr, IO_E_BLOCK_OVER_LIMIT);
    EXPECT_EQ(buffer.Consumed(), pastLimit.size());
    EXPECT_EQ(psa, nullptr);
    EXPECT_EQ(two[0], 7);
  }

  ScriptedIoBuffer atLimit("#9" + std::to_string(read_bounds::kMaxBlockBytes) + std::string(64, 'a'));
  SAFEARRAY* psa = nullptr;
  EXPECT_EQ(CFormattedIo::Read(&atLimit, nullptr, "%$Sb", &psa), E_UNEXPECTED);  // the data end early
  EXPECT_EQ(atLimit.Unread(), 0u);
  EXPECT_EQ(psa, nullptr);

  ScriptedIoBuffer wide("#14abcd");
  uint8_t four[4] = {};
  // The count is an upper bound, so the largest int32_t works with a small target: the block's
  // four bytes decide what is written, and the count returns 4.
  int32_t huge = 2147483647;
  EXPECT_EQ(CFormattedIo::Read(&wide, nullptr, "%#b", &huge, static_cast<uint8_t*>(four)), kEnd);
  EXPECT_EQ(huge, 4);
}

// The length of a header as atoi reads it, or as decimal digits only; -1:
// refused before any data is read (E_UNEXPECTED, or IO_E_BLOCK_OVER_LIMIT
// for a length past the limit).
TEST(ReadBlocks, BlockLengthRules) {
  const std::string data = Bytes({0, 1, 0, 2});
  // Elements are 16 bits wide, so the four data bytes give 2. In "#104" the single length digit is
  // 0, so nothing is read. atoi skips the blank in "#2 4" and takes the sign in "#2+4", giving 4;
  // the digits rule refuses both. atoi finds no number in "ab12" and gives 0.
  const struct Case {
    std::string header;
    int atoiElements;
    int digitsElements;
  } cases[] = {
      {"#14", 2, 2},   {"#104", 0, 0},  {"#0", 2, -1},  {"#4ab12", 0, -1}, {"#2 4", 2, -1},
      {"#2+4", 2, -1}, {"#2-4", 2, -1}, {"#A", -1, -1}, {"#312", -1, -1},  {"#9999999999", -1, -1},
  };
  for (const Case& c : cases) {
    for (const BlockLengthRule rule : {BlockLengthRule::kAtoi, BlockLengthRule::kDecimalDigits}) {
      const int expected = rule == BlockLengthRule::kAtoi ? c.atoiElements : c.digitsElements;
      SCOPED_TRACE(c.header + (rule == BlockLengthRule::kAtoi ? " atoi" : " digits"));
      // With data behind it, "#312" would find its third length digit in a data byte; alone it
      // ends inside the length.
      ScriptedIoBuffer buffer(c.header == "#312" ? c.header : c.header + data);
      // An array is in place beforehand, so that a refused read can be seen to leave it: psa must
      // then still equal held.
      SAFEARRAY* held = SafeArrayCreateVector(VT_I2, 0, 3);
      SAFEARRAY* psa = held;
      auto pack = PackFormatArgs(&psa);
      ArgCursor args(pack);
      const HRESULT hr = CFormattedIo::FormattedRead(&buffer, nullptr, "%$Shb", args, rule);
      if (expected < 0) {
        EXPECT_EQ(hr, c.header == "#9999999999" ? IO_E_BLOCK_OVER_LIMIT : E_UNEXPECTED);
        EXPECT_LE(buffer.Consumed(), c.header.size());  // no data byte
        EXPECT_EQ(psa, held);
      } else {
        EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
        EXPECT_EQ(static_cast<int>(SafeArrayElementCount(psa)), expected);
      }
      SafeArrayDestroy(psa);
    }
  }
}

// Blocks longer than one read piece, delivered whole or in odd pieces as a
// socket may deliver them: every element is reversed exactly once, also
// one split between two reads.
TEST(ReadBlocks, ElementsSplitAcrossReadsAreReversedOnce) {
  std::string data(600000, '\0');
  // Adding i / 251 keeps the bytes from repeating every 256: byte 0 is 0, but byte 256 is 1792 + 1
  // = 1793, stored as 1. A piece copied to a wrong place therefore shows in the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  const std::string block = "#6" + std::to_string(data.size()) + data;
  // The data with the bytes of each element of `size` bytes reversed.
  const auto reversed = [&](size_t size) {
    std::string out = data;
    for (size_t i = 0; i + size <= out.size(); i += size)
      std::reverse(out.begin() + i, out.begin() + i + size);
    return out;
  };
  // Pieces of 7 bytes can end inside an element: seven bytes are three 16-bit elements and half of
  // a fourth, or all but the last byte of an 8-byte one.
  for (const int32_t piece : {0, 7}) {
    SCOPED_TRACE(piece);
    for (const char* format : {"%$Shb", "%$SZb"}) {
      SCOPED_TRACE(format);
      ScriptedIoBuffer buffer(block);
      buffer.SetBinaryPieceLimit(piece);
      SAFEARRAY* psa = nullptr;
      ASSERT_EQ(CFormattedIo::Read(&buffer, nullptr, format, &psa), kEnd);
      const size_t size = SafeArrayGetElemsize(psa);
      EXPECT_EQ(std::string(static_cast<const char*>(psa->pvData), data.size()), reversed(size));
      SafeArrayDestroy(psa);
    }
    ScriptedIoBuffer buffer(block);
    buffer.SetBinaryPieceLimit(piece);
    std::vector<int16_t> values(data.size() / 2);
    int32_t count = static_cast<int32_t>(values.size());
    ASSERT_EQ(CFormattedIo::Read(&buffer, nullptr, "%#hb", &count, values.data()), kEnd);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(values.data()), data.size()), reversed(2));
  }
}

// A transfer may say that the reply ended where a line feed among the data
// stood: within a stated length the read goes on, raw data of unstated
// length end there.
TEST(ReadBlocks, AStatedLengthGoesOnPastATransferThatSaidTheReplyEnded) {
  // Fills one receive piece with line feeds. The first reply below ends after this much data,
  // while its header still promises as much again.
  const std::string half(static_cast<size_t>(block_data::kReceivePiece), '\n');
  ScriptedIoBuffer block;
  const std::string length = std::to_string(2 * half.size());
  block.AddReply("#" + std::to_string(length.size()) + length + half);
  block.AddReply(half);
  SAFEARRAY* psa = nullptr;
  EXPECT_EQ(CFormattedIo::Read(&block, nullptr, "%$Sb", &psa), kEnd);
  EXPECT_EQ(SafeArrayElementCount(psa), 2 * half.size());
  SafeArrayDestroy(psa);

  ScriptedIoBuffer raw;
  raw.AddReply(half);
  raw.AddReply(half);
  psa = nullptr;
  // The width has room for both replies, yet only the first is stored: with no stated length the
  // reported end stops the read, and the second reply stays unread.
  EXPECT_EQ(CFormattedIo::Read(&raw, nullptr, ("%" + std::to_string(2 * half.size()) + "$Sy").c_str(), &psa),
            kEnd);
  EXPECT_EQ(SafeArrayElementCount(psa), half.size());
  EXPECT_EQ(raw.Unread(), half.size());
  SafeArrayDestroy(psa);
}

TEST(ReadBlocks, CallersArrayIsReplacedOnlyOnSuccess) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_I2, 0, 3);
  SAFEARRAY* const old = psa;
  ScriptedIoBuffer failing("#14" + Bytes({1, 2, 3, 4}));
  // The header is three bytes long, so one byte of data comes before byte 4, where the read fails.
  // The array must be untouched even then.
  failing.FailReadAt(4, E_ABORT);
  EXPECT_EQ(CFormattedIo::Read(&failing, nullptr, "%$Shb", &psa), E_ABORT);
  EXPECT_EQ(psa, old);
  ScriptedIoBuffer good("#12" + Bytes({1, 2}));
  EXPECT_EQ(CFormattedIo::Read(&good, nullptr, "%$Shb", &psa), kEnd);
  EXPECT_EQ(Elements<int16_t>(psa, VT_I2), std::vector<int16_t>{0x0102});
  SafeArrayDestroy(psa);
}

TEST(ReadRawBinary, WidthsByteOrderAndNewArrays) {
  // There is no header here: the width, the count or the end of the reply ends the data. Elements
  // are read high byte first unless the format says "!ol".
  const std::string data = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
  {
    ScriptedIoBuffer buffer(data);
    buffer.SetByteSwapEnabled(false);  // %y ignores the flag
    int16_t values[4] = {};
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%4hy", static_cast<int16_t*>(values)), kEnd);
    EXPECT_EQ(values[0], 0x0102);
    EXPECT_EQ(values[3], 0x0708);
  }
  {
    ScriptedIoBuffer buffer(data);
    int16_t values[4] = {};
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%4!olhy", static_cast<int16_t*>(values)), kEnd);
    EXPECT_EQ(values[0], 0x0201);
  }
  {
    ScriptedIoBuffer buffer(data);
    uint8_t values[4] = {};
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%4!oly", static_cast<uint8_t*>(values)), kMore);
    EXPECT_EQ(values[3], 4);
  }
  {
    ScriptedIoBuffer buffer(data);
    int32_t values[2] = {};
    int32_t count = 2;
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%#ly", &count, static_cast<int32_t*>(values)), kEnd);
    EXPECT_EQ(values[1], 0x05060708);
    EXPECT_EQ(count, 2);
  }
  {
    ScriptedIoBuffer buffer(data);
    SAFEARRAY* psa = nullptr;
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%$Sy", &psa), kEnd);
    EXPECT_EQ(Elements<uint8_t>(psa, VT_UI1).size(), 8u);
    ScriptedIoBuffer four(data);
    EXPECT_EQ(CFormattedIo::Read(&four, nullptr, "%4$Sy", &psa), kMore);
    EXPECT_EQ(Elements<uint8_t>(psa, VT_UI1), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Nine bytes hold one 8-byte element and one byte over. The odd byte makes no element, and the
    // status is still kEnd.
    ScriptedIoBuffer wide(data + Bytes({9}));
    EXPECT_EQ(CFormattedIo::Read(&wide, nullptr, "%$SIy", &psa), kEnd);
    EXPECT_EQ(Elements<int64_t>(psa, VT_I8), std::vector<int64_t>{0x0102030405060708LL});
    SafeArrayDestroy(psa);
  }
  {
    ScriptedIoBuffer buffer(data);
    uint8_t none[1];
    // A caller's array needs a stated room, so this is refused without reading: the next read on
    // the same buffer starts at the first byte, drops 3 * 2 = 6 bytes and leaves 7 and 8.
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%y", static_cast<uint8_t*>(none)), E_UNEXPECTED);
    int32_t count = 3;
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%*#hy", &count), kMore);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(buffer.RestOfReply(), Bytes({7, 8}));
  }
}

TEST(SwapBytes, ReversesWholeElements) {
  uint8_t four[4] = {1, 2, 3, 4};
  EXPECT_EQ(CFormattedIo::SwapBytes32(four, 1), S_OK);
  EXPECT_EQ(std::vector<uint8_t>(four, four + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
  // Counts of 0 and below succeed and change nothing, which the 4 still in front shows.
  EXPECT_EQ(CFormattedIo::SwapBytes32(four, 0), S_OK);
  EXPECT_EQ(CFormattedIo::SwapBytes32(four, -1), S_OK);
  EXPECT_EQ(four[0], 4);
  uint8_t eight[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(CFormattedIo::SwapBytes64(eight, 2), S_OK);
  EXPECT_EQ(eight[0], 8);
  // Each element is reversed within its own eight bytes, so 16 moves to index 8, not to index 0.
  EXPECT_EQ(eight[8], 16);
}

}  // namespace
