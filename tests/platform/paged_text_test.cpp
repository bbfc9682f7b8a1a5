// The storage of a text read into a BSTR: it decodes as the reference
// decoder does whatever falls on the edges of its pieces, its decode
// windows and its pages; a read that fails gets back exactly the bytes that
// came; and at its peak the process holds the string and no copy of the
// text, for a read refused at its limit no more than the limit's string.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "platform/bstr.h"
#include "platform/paged_text.h"
#include "tests/support/paged_text_fill.h"
#include "tests/support/reference_text_codec.h"
#include "tests/support/resident_memory.h"

namespace {

using vatolbo::test::FillAsARead;

std::string Hex(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) text += "0123456789ABCDEF"[(c >> 4) & 15], text += "0123456789ABCDEF"[c & 15];
  return text;
}

// Valid characters of two to four bytes among ASCII, then malformed ones:
// truncated, overlong, a surrogate, above U+10FFFF, bytes never allowed.
std::string MixedText(size_t size, unsigned seed) {
  static const std::string kPieces[] = {
      "a",        "\xC3\xA9",     "\xE2\x82\xAC",     "\xF0\x9F\x98\x80", "\xE2\x82",
      "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98",     "\xFF",
      "\x80",     "VOLT 1.5;"};
  std::mt19937 rng(seed);
  std::string text;
  while (text.size() < size) text += kPieces[rng() % std::size(kPieces)];
  text.resize(size);
  return text;
}

TEST(PagedText, DecodesAsTheReferenceAcrossEveryEdge) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"ASCII", std::string(3000, 'q')},
      {"mixed", MixedText(5000, 1)},
      {"ASCII, then mixed from a late byte on", std::string(4099, 'x') + MixedText(3000, 2)},
      {"a broken character at the very end", "abc\xF0\x9F\x98"},
  };
  // Pieces of one byte and of a few put every character across a piece's
  // edge and across the edge of a decode window, which is a piece's room.
  for (const Case& c : cases) {
    for (const size_t piece :
         {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, size_t{growing_read::kPiece}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      growing_read::PagedText storage;
      FillAsARead(storage, c.text, piece);
      BStr text = BStr::Attaching(storage.TakeAsBstr());
      ASSERT_NE(text.Get(), nullptr);
      EXPECT_TRUE(text.View() == vatolbo::test::reference::Utf8ToUtf16(c.text));
      EXPECT_EQ(storage.Size(), 0u);
    }
  }
  // Decode windows of a full piece, from the first byte outside ASCII on:
  // each sequence across the edge of the second window, and cut there.
  const std::string sequences[] = {"\xC3\xA9",     "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                   "\xED\xA0\x80", "\xE0\x80\xAF", "\xF0\x9F\x98",
                                   "\x80",         "\xFF"};
  const std::string base = "\xC3\xA9" + std::string(3 * growing_read::kPiece, 'w');
  for (const std::string& sequence : sequences) {
    for (size_t at = growing_read::kPiece - sequence.size(); at <= growing_read::kPiece + 2; ++at) {
      std::string text = base;
      text.replace(at, sequence.size(), sequence);
      for (const size_t size : {text.size(), at + sequence.size() - 1}) {
        SCOPED_TRACE(Hex(sequence) + " at " + std::to_string(at) + ", " + std::to_string(size) + " bytes");
        growing_read::PagedText storage;
        FillAsARead(storage, std::string_view(text).substr(0, size));
        BStr decoded = BStr::Attaching(storage.TakeAsBstr());
        EXPECT_TRUE(decoded.View() ==
                    vatolbo::test::reference::Utf8ToUtf16(std::string_view(text).substr(0, size)));
      }
    }
  }
  // Past the first MiB, on pages of its own: the string takes them over.
  const std::string large = std::string(3u << 20, 'x') + MixedText((1u << 20) + 5, 3);
  growing_read::PagedText storage;
  FillAsARead(storage, large);
  BStr text = BStr::Attaching(storage.TakeAsBstr());
  EXPECT_TRUE(text.View() == vatolbo::test::reference::Utf8ToUtf16(large));
  BStr copy = text;  // a copy of a string on pages is an ordinary one
  EXPECT_TRUE(copy == text);
}

TEST(PagedText, AReadThatFailsGetsBackTheBytesThatCame) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  for (const size_t size : {size_t{0}, size_t{1}, size_t{255}, size_t{256}, size_t{(1u << 20) + 3}}) {
    SCOPED_TRACE(size);
    std::string text;
    while (text.size() < size) text += every;
    text.resize(size);
    growing_read::PagedText storage;
    FillAsARead(storage, text);
    const GrowingBytes bytes = storage.TakeBytes().Narrow();
    EXPECT_EQ(std::string_view(bytes.Data(), bytes.Size()), text);
    EXPECT_EQ(storage.Size(), 0u);
    // The storage serves the next read as a new one.
    FillAsARead(storage, "ok");
    EXPECT_EQ(BStr::Attaching(storage.TakeAsBstr()).View(), u"ok");
  }
}

TEST(PagedText, ALongTextIsHeldOnlyAsItsString) {
  constexpr size_t kBytes = size_t{64} << 20;
  const std::string piece(growing_read::kPiece, 'x');
  const vatolbo::test::MemoryUse decoded = vatolbo::test::MemoryUseOf([&] {
    growing_read::PagedText storage;
    for (size_t at = 0; at < kBytes; at += piece.size()) {
      std::memcpy(storage.Room(piece.size()), piece.data(), piece.size());
      storage.Commit(piece.size());
    }
    BStr text = BStr::Attaching(storage.TakeAsBstr());
    ASSERT_EQ(text.Length(), kBytes);
  });
  // The string is twice the text. Held beside it, the text would be
  // three times (the sanitizer's shadow adds an eighth of what is touched).
  ASSERT_GE(decoded.peakGrowthKb, 0);
  EXPECT_LT(decoded.peakGrowthKb, static_cast<int64_t>(kBytes / 1024 * 5 / 2));

  const vatolbo::test::MemoryUse refused = vatolbo::test::MemoryUseOf([&] {
    growing_read::PagedText storage;  // a read refused one byte past its limit
    for (size_t at = 0; at <= kBytes; at += piece.size()) {
      const size_t n = std::min(piece.size(), kBytes + 1 - at);
      std::memcpy(storage.Room(n), piece.data(), n);
      storage.Commit(n);
    }
  });
  EXPECT_LT(refused.peakGrowthKb, static_cast<int64_t>(kBytes / 1024 * 5 / 2));
}

}  // namespace
