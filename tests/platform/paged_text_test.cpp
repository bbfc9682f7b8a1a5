// The storage of a long text read into a BSTR: it decodes as the one codec
// does, whatever falls on the edges of its decode windows and pages, and
// at its peak the process holds the text once beside its UTF-16 result; a
// read stopped at its limit holds no more than the limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/bstr.h"
#include "platform/paged_text.h"
#include "tests/support/resident_memory.h"

namespace {

// Fills the storage as a growing read does, a piece at a time.
void Fill(growing_read::PagedText& storage, const std::string& text) {
  for (size_t at = 0; at < text.size(); at += growing_read::kPiece) {
    const size_t n = std::min<size_t>(growing_read::kPiece, text.size() - at);
    ASSERT_TRUE(storage.Resize(at + n));
    std::memcpy(storage.Data() + at, text.data() + at, n);
  }
}

TEST(PagedText, DecodesAsTheCodecAcrossEveryWindowEdge) {
  // Two- to four-byte characters and a broken sequence, repeated so that
  // some fall across every 1 MiB window edge.
  const std::string unit = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82z";
  std::string text;
  while (text.size() < (3u << 20) + 7) text += unit;
  for (const size_t size : {size_t{0}, size_t{1}, size_t{(1u << 20) - 1}, size_t{(1u << 20) + 2}, text.size()}) {
    SCOPED_TRACE(size);
    const std::string part = text.substr(0, size);
    growing_read::PagedText storage;
    Fill(storage, part);
    BStr paged = BStr::Attaching(storage.TakeAsBstr());
    BStr whole = BStr::FromUtf8(part);
    ASSERT_TRUE(paged.Get() != nullptr);
    EXPECT_EQ(paged.Length(), whole.Length());
    EXPECT_TRUE(paged.View() == whole.View());
    EXPECT_EQ(storage.Size(), 0u);
  }
}

TEST(PagedText, ALongTextIsHeldOnceBesideItsString) {
  constexpr size_t kBytes = size_t{64} << 20;
  const vatolbo::test::MemoryUse decoded = vatolbo::test::MemoryUseOf([&] {
    growing_read::PagedText storage;
    for (size_t at = 0; at < kBytes; at += growing_read::kPiece) {
      ASSERT_TRUE(storage.Resize(at + growing_read::kPiece));
      std::memset(storage.Data() + at, 'x', growing_read::kPiece);
    }
    BStr text = BStr::Attaching(storage.TakeAsBstr());
    ASSERT_EQ(text.Length(), kBytes);
  });
  // The string is twice the text; the text's pages go back as they are
  // decoded. Three times the text would be both held whole.
  ASSERT_GE(decoded.peakGrowthKb, 0);
  EXPECT_LT(decoded.peakGrowthKb, static_cast<int64_t>(kBytes / 1024 * 5 / 2));

  const vatolbo::test::MemoryUse refused = vatolbo::test::MemoryUseOf([&] {
    growing_read::PagedText storage;  // a read refused one byte past its limit
    std::string piece(growing_read::kPiece, 'y');
    for (size_t at = 0; at <= kBytes; at += growing_read::kPiece) {
      const size_t n = std::min(piece.size(), kBytes + 1 - at);
      ASSERT_TRUE(storage.Resize(at + n));
      std::memcpy(storage.Data() + at, piece.data(), n);
    }
  });
  EXPECT_LT(refused.peakGrowthKb, static_cast<int64_t>(kBytes / 1024 * 5 / 4));
}

}  // namespace
