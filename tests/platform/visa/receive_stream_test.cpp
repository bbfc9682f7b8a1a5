// The stream of unread bytes: taken in order, the last byte taken given
// back while it is still there (also when more arrives), dropped whole, and
// a mark that tells a reader whether another moved it.
#include <gtest/gtest.h>

#include <string>

#include "platform/visa/receive_stream.h"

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

}  // namespace
