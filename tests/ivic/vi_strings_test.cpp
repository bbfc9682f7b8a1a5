// Text across the C boundary: the ViChar buffer copy rule and C strings
// into BSTRs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ivic/vi_strings.h"

namespace {

struct CopyCase {
  const char* text;  // UTF-8; null: a null BSTR
  ViInt32 bufferSize;
  bool nullBuffer;
  const char* written;  // null: the buffer is untouched
  ViStatus result;
};

TEST(ViBufferCopy, FollowsTheIviRule) {
  const CopyCase cases[] = {
      {"123456", 7, false, "123456", 0},
      {"123456", 6, false, "12345", 7},
      {"123456", 4, false, "123", 7},
      {"123456", 1, false, "", 7},
      {"123456", 0, false, nullptr, 7},
      {"123456", 10, true, nullptr, 7},
      {"123456", -1, false, "123456", 0},
      {"", 5, false, "", 0},
      {"", 0, false, nullptr, 1},
      {nullptr, 5, false, "", 0},
      {nullptr, -1, false, "", 0},
      {nullptr, 0, false, nullptr, 1},
      {nullptr, 5, true, nullptr, 1},
      // A character that would be split stays out; the size needed is the whole text's.
      {"a\xc3\xa9", 3, false, "a", 4},
      {"a\xc3\xa9", 4, false, "a\xc3\xa9", 0},
      {"\xe2\x82\xac\xe2\x82\xac", 6, false, "\xe2\x82\xac", 7},
      {"\xe2\x82\xac", 3, false, "", 4},
      {"x\xf0\x9f\x98\x80y", 5, false, "x", 7},
      {"x\xf0\x9f\x98\x80y", 6, false, "x\xf0\x9f\x98\x80", 7},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "<null>") + " size " + std::to_string(c.bufferSize));
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    const BStr text = c.text ? BStr::FromUtf8(c.text) : BStr();
    EXPECT_EQ(CopyBstrtToViBuffer(text, c.nullBuffer ? nullptr : buffer, c.bufferSize), c.result);
    if (c.written == nullptr) {
      EXPECT_EQ(buffer[0], '#');
      continue;
    }
    EXPECT_STREQ(buffer, c.written);
    const size_t end = std::strlen(c.written) + 1;
    if (c.result == 0) {
      EXPECT_EQ(buffer[end], '#') << "nothing past the NUL";
      continue;
    }
    // Cut short: the rest of the buffer is NUL, nothing past it is touched.
    for (size_t i = end; i < static_cast<size_t>(c.bufferSize); ++i) EXPECT_EQ(buffer[i], '\0') << "byte " << i;
    EXPECT_EQ(buffer[c.bufferSize], '#');
  }
}

TEST(ViBufferCopy, BothHoldersCopyAlike) {
  char viaBstr[8];
  char viaHolder[8];
  const BStr text = BStr::FromUtf8("abcdefghij");
  EXPECT_EQ(CopyBstrToViBuffer(text.Get(), viaBstr, 8), 11);
  EXPECT_EQ(CopyBstrtToViBuffer(text, viaHolder, 8), 11);
  EXPECT_STREQ(viaBstr, viaHolder);
}

TEST(CStringsIntoBstr, ConvertUtf8AndKeepNull) {
  EXPECT_EQ(ToBStr(nullptr).Get(), nullptr);
  const BStr empty = ToBStr("");
  EXPECT_NE(empty.Get(), nullptr);
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_EQ(ToBStr("U=\xc2\xb5V \xe2\x82\xac").View(), u"U=\u00b5V \u20ac");
  EXPECT_EQ(ToBStr("bad \xff byte").View(), u"bad \ufffd byte");
  EXPECT_EQ(ToVariantBool(0), VARIANT_FALSE);
  EXPECT_EQ(ToVariantBool(1), VARIANT_TRUE);
  EXPECT_EQ(ToVariantBool(0x100), VARIANT_TRUE);
}

}  // namespace
