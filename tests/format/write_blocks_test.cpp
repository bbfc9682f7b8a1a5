/*
 * Checks binary block output: %b with a definite length header, %B with an indefinite one, and %y
 * as bare bytes. The main table sends each format to a recording sink whose byte-swap flag is set
 * per case, then compares the result and the exact bytes. Further tests make the sink fail or take
 * too little, and check that arrays end up unlocked. The last group covers blocks too long for
 * their header, which must be refused before any data is read or written.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "format/formatted_io.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "tests/format/recording_sink.h"
#include "tests/format/safearray_fixture.h"

namespace {

// Takes ints so that values such as 0xF0 need no cast in the tables, and keeps zero bytes as data.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

struct BlockCase {
  const char* format;
  std::function<HRESULT(IIoBuffer*, const char*)> run;
  bool swap;
  HRESULT expected;
  std::string bytes;
};

// Copies C arrays into the closure but only the pointer of a SAFEARRAY, which must therefore stay
// alive until the case has run.
template <class... A>
std::function<HRESULT(IIoBuffer*, const char*)> With(const A&... args) {
  return [=](IIoBuffer* sink, const char* format) { return CFormattedIo::Write(sink, nullptr, format, args...); };
}

TEST(WriteBlocks, HeadersElementsAndByteOrder) {
  const uint8_t three[3] = {1, 2, 3};
  const int16_t pair[2] = {0x0102, 0x0304};
  const int32_t word[1] = {0x01020304};
  const int64_t quad[1] = {0x0102030405060708};
  const float one[1] = {1.0f};
  const double oneDouble[1] = {1.0};
  const std::vector<int16_t> thousand(1000, 0x0102);
  SafeArray five = MakeVector<int16_t>(VT_I2, {1, 2, 3, 4, 5});
  SafeArray four = MakeVector<uint8_t>(VT_UI1, {9, 8, 7, 6});
  SafeArray fromOne = MakeVector<int16_t>(VT_I2, {1, 2}, 1);
  SafeArray narrow = MakeVector<uint8_t>(VT_UI1, {1, 2, 3, 4});
  SafeArray matrix = MakeMatrix(VT_I2, 2, 2);
  const std::string thousandBytes = [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += Bytes({1, 2});
    return s;
  }();

  // The digit after '#' tells how many length digits follow, and the length counts bytes: five
  // 16-bit elements give "#210", a thousand give "#42000". For %b and %B the sink's flag decides
  // the order; the expected bytes assume a little-endian host, where 0x0102 goes out as 1, 2 only
  // when swapped. %y ignores the flag: big-endian by default or with !ob, little-endian with !ol.
  // A count of 0 on a SAFEARRAY means the whole array for %b but nothing for %y.
  const BlockCase cases[] = {
      {"%3b", With(three), false, S_OK, "#13" + Bytes({1, 2, 3})},
      {"%0b", With(three), true, S_OK, "#10"},
      {"%2B", With(three), true, S_OK, "#0" + Bytes({1, 2}) + "\n"},
      {"%2hb", With(pair), true, S_OK, "#14" + Bytes({1, 2, 3, 4})},
      {"%2hb", With(pair), false, S_OK, "#14" + Bytes({2, 1, 4, 3})},
      {"%1lb", With(word), true, S_OK, "#14" + Bytes({1, 2, 3, 4})},
      {"%1Ib", With(quad), true, S_OK, "#18" + Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"%1zb", With(one), true, S_OK, "#14" + Bytes({0x3F, 0x80, 0, 0})},
      {"%1Zb", With(oneDouble), true, S_OK, "#18" + Bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0})},
      {"%1Zb", With(oneDouble), false, S_OK, "#18" + Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"%1000hb", With(thousand.data()), true, S_OK, "#42000" + thousandBytes},
      {"%*hb", With(1000, thousand.data()), true, S_OK, "#42000" + thousandBytes},
      {"%$Shb", With(five.Get()), true, S_OK, "#210" + Bytes({0, 1, 0, 2, 0, 3, 0, 4, 0, 5})},
      {"%3$Shb", With(five.Get()), true, S_OK, "#16" + Bytes({0, 1, 0, 2, 0, 3})},
      {"%9$Shb", With(five.Get()), true, S_OK, "#210" + Bytes({0, 1, 0, 2, 0, 3, 0, 4, 0, 5})},
      {"%0$Shb", With(five.Get()), true, S_OK, "#210" + Bytes({0, 1, 0, 2, 0, 3, 0, 4, 0, 5})},
      {"%$ShB", With(fromOne.Get()), true, S_OK, "#0" + Bytes({0, 1, 0, 2}) + "\n"},
      {"%b", With(three), true, E_UNEXPECTED, ""},
      {"%2b", With(static_cast<const uint8_t*>(nullptr)), true, E_INVALIDARG, ""},
      {"%$Sb", With(static_cast<SAFEARRAY*>(nullptr)), true, E_INVALIDARG, ""},
      {"%$Shb", With(narrow.Get()), true, E_INVALIDARG, ""},
      {"%$Shb", With(matrix.Get()), true, E_INVALIDARG, ""},
      {"%2hy", With(pair), false, S_OK, Bytes({1, 2, 3, 4})},
      {"%2!obhy", With(pair), true, S_OK, Bytes({1, 2, 3, 4})},
      {"%2!olhy", With(pair), true, S_OK, Bytes({2, 1, 4, 3})},
      {"%2!oly", With(three), true, S_OK, Bytes({1, 2})},
      {"%1ly", With(word), false, S_OK, Bytes({1, 2, 3, 4})},
      {"%1Iy", With(quad), false, S_OK, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"%$Sy", With(four.Get()), true, S_OK, Bytes({9, 8, 7, 6})},
      {"%0$Sy", With(four.Get()), true, S_OK, ""},
      {"%9$Sy", With(four.Get()), true, S_OK, Bytes({9, 8, 7, 6})},
      {"%y", With(three), true, E_UNEXPECTED, ""},
      {"%y", With(static_cast<const uint8_t*>(nullptr)), true, E_INVALIDARG, ""},
      {"%$Shy", With(narrow.Get()), true, E_INVALIDARG, ""},
      {"%2b;%1hb", With(three, pair), false, S_OK, "#12" + Bytes({1, 2}) + ";#12" + Bytes({2, 1})},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    sink.byteSwap = c.swap;
    EXPECT_EQ(c.run(&sink, c.format), c.expected) << c.format;
    EXPECT_EQ(sink.bytes, c.bytes) << c.format;
  }
}

TEST(WriteBlocks, TheArrayIsUnlockedOnEveryWayOut) {
  SafeArray five = MakeVector<int16_t>(VT_I2, {1, 2, 3, 4, 5});
  RecordingSink failing;
  // Lets the header through and fails the write after it, at a point where the array's data is in
  // use.
  failing.failFromWrite = 1;
  EXPECT_EQ(CFormattedIo::Write(&failing, nullptr, "%$Shb", five.Get()), E_FAIL);
  RecordingSink fine;
  EXPECT_EQ(CFormattedIo::Write(&fine, nullptr, "%$Shy", five.Get()), S_OK);
  EXPECT_EQ(five.Get()->cLocks, 0u);
  // Destroying a locked SAFEARRAY fails, so S_OK confirms the lock count. Detach comes first so
  // that the wrapper does not destroy the array again.
  EXPECT_EQ(SafeArrayDestroy(five.Detach()), S_OK);
}

TEST(WriteBlocks, CommandTextCarriesElementsInMemoryOrder) {
  const int16_t pair[2] = {0x0102, 0x0304};
  std::string out;
  // The string target reports byte swapping as off, so the elements keep the order they have in
  // memory.
  EXPECT_EQ(CFormattedIo::FormatToString(&out, nullptr, ":WAVE:DATA:ARB %d,%2hb", 1, pair), S_OK);
  EXPECT_EQ(out, ":WAVE:DATA:ARB 1,#14" + Bytes({2, 1, 4, 3}));
}

// A block a definite header cannot announce is refused with its length;
// a count past any array's is refused as a bad count.
TEST(WriteBlocks, BlocksAnnouncingTenLengthDigitsAreRefused) {
  // The pointers are never read: the length is checked first.
  const uint8_t byte = 0;
  const int16_t word = 0;
  const double real = 0;
  const std::string tooLong = " bytes are more than the 999999999 a definite block can announce.";
  const struct {
    const char* format;
    std::function<HRESULT(IIoBuffer*, const char*)> run;
    HRESULT expected;
    std::string description;
  } cases[] = {
      {"%1000000000b", With(&byte), E_INVALIDARG, "The block's 1000000000" + tooLong},
      {"%500000000hb", With(&word), E_INVALIDARG, "The block's 1000000000" + tooLong},
      {"%2147483647Zb", With(&real), E_INVALIDARG, "The block's 17179869176" + tooLong},
      {"%99999999999b", With(&byte), E_INVALIDARG, ""},
  };
  // The length is elements times element size and needs 64 bits: 2147483647 doubles make
  // 17179869176 bytes. The last case fails earlier, as its count does not fit an int32_t, and so
  // leaves no description.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // Clears error information left by an earlier case, which would otherwise pass for this one's.
    SetErrorInfo(0, nullptr);
    RecordingSink sink;
    EXPECT_EQ(c.run(&sink, c.format), c.expected);
    EXPECT_EQ(sink.bytes, "");
    ComPtr<IErrorInfo> info;
    GetErrorInfo(0, info.ReleaseAndGetAddressOf());
    BStr description;
    if (info) info->GetDescription(description.Receive());
    EXPECT_EQ(description.ToUtf8(), c.description);
  }
  // The array form alike, over more elements than it holds.
  int16_t one = 0;
  // Claims 500,000,000 elements over a single int16_t, which makes 1,000,000,000 bytes. Touching
  // the data would run past the variable, so the length has to be refused first.
  const BorrowedVector overLong(VT_I2, &one, 500'000'000);
  RecordingSink sink;
  EXPECT_EQ(CFormattedIo::Write(&sink, nullptr, "%$Shb", overLong.Get()), E_INVALIDARG);
  EXPECT_EQ(sink.bytes, "");
  EXPECT_EQ(overLong.Get()->cLocks, 0u);
}

TEST(WriteBlocks, AShortElementWriteIsAFailure) {
  const int16_t pair[2] = {0x0102, 0x0304};
  RecordingSink sink;
  sink.byteSwap = true;
  sink.shortFromWrite = 1;  // the elements after the header
  // The sink takes three of the four element bytes and still returns S_OK. The writer has to
  // compare the count taken with the count offered, or a truncated block would pass as success.
  EXPECT_EQ(CFormattedIo::Write(&sink, nullptr, "%2hb", pair), E_UNEXPECTED);
  EXPECT_EQ(sink.bytes, "#14" + Bytes({1, 2, 3}));
}

}  // namespace
