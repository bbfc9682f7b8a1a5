// The stream of unread bytes: taken in order, the last byte taken given
// back while it is still there (also when more arrives), dropped whole, a
// mark that tells a reader whether another moved it, and what a failed read
// took put back first.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/visa/receive_stream.h"
#include "tests/support/resident_memory.h"

namespace {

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
    stream.PutBack(std::move(taken));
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

}  // namespace
