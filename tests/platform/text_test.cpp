// BSTR layout, the UTF-8/UTF-16 codec, GUID text and ASCII classes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ascii.h"
#include "platform/bstr.h"
#include "platform/guid.h"
#include "platform/text_codec.h"

// Exercises string handling from the raw BSTR calls up to the owner and the codec built around
// them. The raw tests read the counts, the data and the terminator against the memory around the
// pointer, and then replace strings in place. The owner tests carry the same kind of string with
// UTF-8 at both ends, and the codec tests feed in valid and broken sequences. GUID text and the
// ASCII helpers stand apart and share no state with the rest. A BSTR held in a plain variable must
// be freed by its test.
TEST(Bstr, LengthPrefixDataAndTerminatorFollowTheLayout) {
  const OLECHAR text[] = {u'a', 0, u'b'};
  BSTR b = SysAllocStringLen(text, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 3u);  // the embedded NUL counts
  EXPECT_EQ(SysStringByteLen(b), 6u);
  // The prefix counts bytes, not units, and leaves out the terminator: 3 units of 2 bytes give 6.
  uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
  EXPECT_EQ(prefix, 6u);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], u'b');
  EXPECT_EQ(b[3], 0);  // terminator after the data
  SysFreeString(b);
}

TEST(Bstr, NullIsTheEmptyStringAndAllocationFormsAgree) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);

  BSTR zeroed = SysAllocStringLen(nullptr, 4);
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(SysStringLen(zeroed), 4u);
  // Five units are read for a length of four, so the terminator is checked too.
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(zeroed[i], 0);
  SysFreeString(zeroed);

  // Three bytes make one whole unit, since 3 / 2 rounds down, yet the third byte is kept and two
  // zero bytes follow it.
  BSTR odd = SysAllocStringByteLen("abc", 3);  // odd byte count
  EXPECT_EQ(SysStringByteLen(odd), 3u);
  EXPECT_EQ(SysStringLen(odd), 1u);
  EXPECT_EQ(std::memcmp(odd, "abc\0\0", 5), 0);
  SysFreeString(odd);

  BSTR b = SysAllocString(u"first");
  // Both calls replace the string through the address of `b`, so only the last one is left to
  // free.
  ASSERT_TRUE(SysReAllocString(&b, u"second one"));
  EXPECT_EQ(BstrView(b), u"second one");
  ASSERT_TRUE(SysReAllocStringLen(&b, u"xyz", 2));
  EXPECT_EQ(BstrView(b), u"xy");
  SysFreeString(b);
}

TEST(Bstr, OwnerCopiesMovesAndConvertsUtf8) {
  BStr a = BStr::FromUtf8("Grüße");
  // Five units, though the UTF-8 takes seven bytes: ü and ß need two each.
  EXPECT_EQ(a.Length(), 5u);
  EXPECT_EQ(a.ToUtf8(), "Grüße");
  BStr copy = a;
  EXPECT_NE(copy.Get(), a.Get());
  EXPECT_TRUE(copy == a);
  BStr moved = std::move(copy);
  // The moved-from owner must let go of the pointer, or both destructors would free the same
  // string.
  EXPECT_EQ(copy.Get(), nullptr);
  EXPECT_EQ(moved.ToUtf8(), "Grüße");
  ASSERT_EQ(moved.Append(u"!"), S_OK);
  EXPECT_EQ(moved.View(), u"Grüße!");

  BSTR out = nullptr;
  ASSERT_EQ(a.CopyTo(&out), S_OK);
  EXPECT_EQ(BstrToUtf8(out), "Grüße");
  SysFreeString(out);

  BStr slot;
  *slot.Receive() = SysAllocString(u"filled");
  EXPECT_EQ(slot.View(), u"filled");
  *slot.Receive() = nullptr;  // frees the previous string
  EXPECT_TRUE(slot.Empty());
}

TEST(TextCodec, NonBmpCharacterRoundTrips) {
  const std::string utf8 = "a\xF0\x9F\x98\x80z";  // U+1F600
  const std::u16string wide = Utf8ToUtf16(utf8);
  // 0x1F600 - 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00.
  EXPECT_EQ(wide, (std::u16string{u'a', char16_t(0xD83D), char16_t(0xDE00), u'z'}));
  EXPECT_EQ(Utf16ToUtf8(wide), utf8);
  BStr b = BStr::FromUtf8(utf8);
  EXPECT_EQ(b.Length(), 4u);
  EXPECT_EQ(b.ToUtf8(), utf8);
}

TEST(TextCodec, IllFormedInputBecomesReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u16string wide;
  } cases[] = {
      {"\xC3", u"\uFFFD"},                        // truncated
      {"\xC0\xAF", u"\uFFFD\uFFFD"},              // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE2\x82x", u"\uFFFDx"},                  // broken sequence, next char kept
      {"\xFF" "a", u"\uFFFDa"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  // A valid start that breaks off gives one mark for all its bytes (E2 82), while bytes that can't
  // begin or continue a character give one each (ED A0 80 gives three).
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.wide) << c.utf8;

  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xD800)}), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00), u'a'}), "\xEF\xBF\xBD" "a");
  // The first D800 has no partner and is replaced; the second pairs with DC00 to make U+10000.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}),
            "\xEF\xBF\xBD\xF0\x90\x80\x80");
}

TEST(Guid, TextRoundTripsAndRejectsMalformedForms) {
  constexpr GUID g = MakeGuid("{DB8CBF1C-D6D3-11D4-AA51-00A024EE30BD}");
  static_assert(g.Data1 == 0xDB8CBF1C && g.Data2 == 0xD6D3 && g.Data4[7] == 0xBD);
  EXPECT_EQ(GuidToString(g), "{DB8CBF1C-D6D3-11D4-AA51-00A024EE30BD}");
  GUID parsed{};
  EXPECT_TRUE(GuidFromString("{db8cbf1c-d6d3-11d4-aa51-00a024ee30bd}", &parsed));
  EXPECT_EQ(parsed, g);
  for (const char* bad : {"", "{DB8CBF1C-D6D3-11D4-AA51-00A024EE30B}", "{DB8CBF1C-D6D3-11D4-AA51-00A024EE30BDX",
                          "{DB8CBF1CXD6D3-11D4-AA51-00A024EE30BD}", "{DB8CBF1C-D6D3-11D4-AA51-00A024EE30BG}"})
    EXPECT_FALSE(GuidFromString(bad, &parsed)) << bad;

  // 38 characters and the terminator need 39 units. The refused call with 38 must leave the buffer
  // alone, because CLSIDFromString reads the earlier text from it.
  OLECHAR buf[39];
  EXPECT_EQ(StringFromGUID2(g, buf, 39), 39);
  EXPECT_EQ(StringFromGUID2(g, buf, 38), 0);
  CLSID back{};
  EXPECT_EQ(CLSIDFromString(buf, &back), S_OK);
  EXPECT_EQ(back, g);
  EXPECT_EQ(CLSIDFromString(u"{not a guid}", &back), CO_E_CLASSSTRING);
  EXPECT_TRUE(GuidLess()(GUID_NULL, g));
  EXPECT_FALSE(GuidLess()(g, g));
}

TEST(Ascii, ClassesIgnoreTheLocaleAndNonAscii) {
  EXPECT_TRUE(ascii::IsSpace('\v'));
  EXPECT_FALSE(ascii::IsSpace('\xA0'));
  EXPECT_FALSE(ascii::IsAlpha('\xE4'));  // a Latin-1 letter is no ASCII letter
  EXPECT_EQ(ascii::ToLower('\xC4'), '\xC4');
  EXPECT_EQ(ascii::ToUpper('q'), 'Q');
  EXPECT_EQ(ascii::HexValue('F'), 15);
  EXPECT_EQ(ascii::HexValue('g'), -1);
  EXPECT_TRUE(ascii::EqualsNoCase("Simulate", "SIMULATE"));
  EXPECT_FALSE(ascii::EqualsNoCase("Simulate", "Simulat"));
  EXPECT_LT(ascii::CompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(ascii::CompareNoCase("abcd", "ABC"), 0);
  EXPECT_EQ(ascii::CompareNoCase(u"TRACE", u"trace"), 0);
  EXPECT_EQ(ascii::Trim(" \t x y \r\n"), "x y");
}
