// The stream of unread bytes: taken in order, the last byte taken given
// back while it is still there (also when more arrives), dropped whole, a
// mark that tells a reader whether another moved it, and what a failed read
// took put back first: bytes, or a string read's units, which come back as
// exactly the bytes that came whatever the pieces they came in and whatever
// the stream does next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "platform/bstr.h"
#include "platform/paged_text.h"
#include "platform/visa/receive_stream.h"
#include "tests/support/paged_text_fill.h"
#include "tests/support/resident_memory.h"

namespace {

using vatolbo::test::FillAsARead;

TEST(ReceiveStream, BytesAreTakenInOrderAndTheLastCanBeGivenBack) {
  ReceiveStream stream;
  EXPECT_FALSE(stream.GiveBack());
  stream.Append("ab", 2);
  const uint64_t mark = stream.Mark();
  stream.Take(1);
  EXPECT_NE(stream.Mark(), mark);
  EXPECT_EQ(stream.Held(), "b");
  stream.Take(1);
  EXPECT_TRUE(stream.empty());
  // What arrives next keeps the last byte taken before it.
  stream.Append(std::string(100000, 'c').data(), 100000);
  EXPECT_TRUE(stream.GiveBack());
  EXPECT_EQ(stream.Held().substr(0, 2), "bc");
  EXPECT_EQ(stream.size(), 100001u);
  stream.Take(stream.size() + 5);  // no more than is held
  EXPECT_TRUE(stream.empty());

  stream.Append("xyz", 3);
  stream.Take(2);
  stream.Clear();
  EXPECT_TRUE(stream.empty());
  EXPECT_FALSE(stream.GiveBack());
}

// What a failed read took goes back before the bytes held, in order: a
// few bytes copied, storage on pages taken over whole, so that giving
// back costs nothing however much the read took.
TEST(ReceiveStream, BytesPutBackComeFirstAndPagesAreTakenOverWhole) {
  for (const size_t size : {size_t{3}, size_t{3} << 20}) {
    SCOPED_TRACE(size);
    ReceiveStream stream;
    stream.Append("head", 4);
    stream.Take(4);
    stream.Append("tail", 4);
    GrowingBytes taken;
    ASSERT_TRUE(taken.Resize(size));
    std::memset(taken.Data(), 'x', size);
    const bool onPages = taken.OnPages();
    const uint64_t mark = stream.Mark();
    const int64_t faults = vatolbo::test::MinorFaultsOfThisThread();
    stream.PutBack(TakenBytes(std::move(taken)));
    // Pages taken over touch no page anew; a copy would touch them all.
    if (onPages) {
      EXPECT_LT(vatolbo::test::MinorFaultsOfThisThread() - faults, 16);
    }
    EXPECT_NE(stream.Mark(), mark);
    EXPECT_EQ(stream.Held(), std::string(size, 'x') + "tail");
    // It goes on as a stream: more arrives behind, and the bytes are taken.
    stream.Append("more", 4);
    stream.Take(size);
    EXPECT_EQ(stream.Held(), "tailmore");
  }
}

// Every byte value, in turns that start each cycle at another value: bytes
// outside ASCII and malformed UTF-8 fall on every piece's edge.
std::string EveryByte(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 + i / 256);
  return text;
}

// Reads the whole stream in turns of `part` bytes.
std::string TakeAll(ReceiveStream& stream, size_t part) {
  std::string got;
  while (!stream.empty()) {
    const size_t n = std::min(part, stream.size());
    const size_t at = got.size();
    got.resize(at + n);
    stream.TakeInto(got.data() + at, n);
  }
  return got;
}

// A string read that fails hands its units back as they are, and the
// stream serves them as the bytes that came, before the bytes it held,
// however the read's pieces fell and whatever is done with the stream
// next: read in parts, more arriving first, a second failed read putting
// back what it took of them, or a new command dropping them.
TEST(ReceiveStream, WhatAFailedStringReadTookIsReadNextExactlyAsItCame) {
  struct Next {
    const char* name;
    std::function<void(ReceiveStream&, std::string& expected)> act;
  };
  const Next nexts[] = {
      {"read in parts of 1000", [](ReceiveStream&, std::string&) {}},
      {"more arrives first",
       [](ReceiveStream& stream, std::string& expected) {
         stream.Append("more", 4);
         expected += "more";
       }},
      {"a string read takes a part and fails",
       [](ReceiveStream& stream, std::string&) {
         growing_read::PagedText again;
         const size_t n = std::min<size_t>(stream.size(), 70000);
         again.Expect(n);
         stream.TakeInto(again.Room(n), n);
         again.Commit(n);
         stream.PutBack(again.TakeBytes());
       }},
      {"a new command drops them",
       [](ReceiveStream& stream, std::string& expected) {
         stream.Clear();
         expected.clear();
       }},
  };
  const size_t pieces[] = {1, 2, 3, 7, 64, 4093, 65536};
  // On the heap, and on pages (from half a MiB of text on).
  const size_t sizes[] = {300, (size_t{1} << 19) + 5, (size_t{1} << 20) + 3};
  for (const size_t size : sizes) {
    const std::string text = EveryByte(size);
    for (const size_t piece : pieces) {
      if (piece < 7 && size > 1000) continue;  // tiny pieces: the small text only
      for (const Next& next : nexts) {
        SCOPED_TRACE(std::to_string(size) + " bytes in pieces of " + std::to_string(piece) + ", " + next.name);
        ReceiveStream stream;
        stream.Append("ab", 2);
        stream.Take(2);
        stream.Append("held", 4);  // came behind what the read took
        growing_read::PagedText storage;
        storage.Expect(text.size() + piece);  // as a read cut by its deadline
        FillAsARead(storage, text, piece);
        TakenBytes taken = storage.TakeBytes();
        EXPECT_EQ(storage.Size(), 0u);
        // The units go back as they are: no pass over them.
        EXPECT_TRUE(taken.Widened());
        const uint64_t mark = stream.Mark();
        stream.PutBack(std::move(taken));
        EXPECT_NE(stream.Mark(), mark);
        EXPECT_EQ(stream.size(), size + 4);
        const uint64_t back = stream.Mark();
        std::string expected = text + "held";
        next.act(stream, expected);
        if (std::string(next.name) == "read in parts of 1000") {
          EXPECT_EQ(stream.Held().substr(0, 4), std::string_view(expected).substr(0, 4));
          EXPECT_EQ(stream.Mark(), back);  // looking is no change
          EXPECT_FALSE(stream.GiveBack());  // what came back is the next to read
        }
        EXPECT_TRUE(TakeAll(stream, 1000) == expected);
        // The storage serves the next read as a new one.
        FillAsARead(storage, "ok");
        EXPECT_EQ(BStr::Attaching(storage.TakeAsBstr()).View(), u"ok");
      }
    }
  }
}

}  // namespace
