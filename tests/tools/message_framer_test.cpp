/*
 * Cuts a byte stream into program messages, however the bytes were split on arrival. Callers hand
 * bytes to feed() and then call next() until it is empty; an unfinished message stays in the
 * framer between calls. Line feeds inside a counted block are data, and a message over the size
 * limit is still delivered, but marked oversized.
 */
#include "tools/emulator/message_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vatolbo::emulator {
namespace {

// Drains the framer after every piece, as a socket reader would. The piece size must not be 0, or
// the loop would not advance; std::min shortens the last piece.
std::vector<MessageFramer::Message> feed_in_pieces(MessageFramer& framer, const std::string& data,
                                                   std::size_t piece) {
  std::vector<MessageFramer::Message> out;
  for (std::size_t at = 0; at < data.size(); at += piece) {
    framer.feed(data.data() + at, std::min(piece, data.size() - at));
    while (auto message = framer.next()) out.push_back(std::move(*message));
  }
  return out;
}

TEST(MessageFramer, EndsMessagesAtLineFeedsOutsideBlocksAndStrings) {
  const std::string block_data("\n\0\n", 3);
  const std::string stream = "*IDN?\nDATA #13" + block_data + ";X?\r\nTEXT \"a\nb\n#0raw\nlast";
  // Single bytes break every block header and "\r\n" apart, so the framer must carry its state
  // from call to call.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, stream.size()}) {
    SCOPED_TRACE(piece);
    MessageFramer framer(1024);
    const auto messages = feed_in_pieces(framer, stream, piece);
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].bytes, "*IDN?\n");
    EXPECT_EQ(messages[1].bytes, "DATA #13" + block_data + ";X?\r\n");
    EXPECT_EQ(messages[2].bytes, "TEXT \"a\n");  // a line feed ends even an open string
    EXPECT_EQ(messages[3].bytes, "b\n");
    EXPECT_EQ(messages[4].bytes, "#0raw\n");
    EXPECT_EQ(framer.buffered(), 4u);  // "last" waits for its terminator
  }
}

TEST(MessageFramer, HashWithoutDigitsIsText) {
  MessageFramer framer(1024);
  // "#9" promises nine length digits; taking the following bytes for them would swallow "NEXT".
  const auto messages = feed_in_pieces(framer, "VAL #H1F\nBAD #9\nNEXT\n", 1);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].bytes, "VAL #H1F\n");
  EXPECT_EQ(messages[1].bytes, "BAD #9\n");  // length digits cut short by the terminator
}

TEST(MessageFramer, OversizedMessagesAreDroppedWithBoundedMemory) {
  MessageFramer framer(64);
  const std::string long_text(1000, 'A');
  // Declares 1000 bytes, all line feeds. They must be counted even while they are dropped, or each
  // would end a message and more than three would come out.
  const std::string big_block = "D #41000" + std::string(1000, '\n');
  const auto messages = feed_in_pieces(framer, long_text + "\n" + big_block + "\nOK?\n", 100);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_TRUE(messages[0].oversized);
  EXPECT_TRUE(messages[1].oversized);
  EXPECT_FALSE(messages[2].oversized);
  EXPECT_EQ(messages[2].bytes, "OK?\n");
  // One piece of 100 bytes on top of the limit of 64 makes 164.
  EXPECT_LE(messages[0].bytes.size(), 200u);
}

TEST(MessageFramer, HugeDeclaredBlockLengthIsCountedOffNotAllocated) {
  MessageFramer framer(64);
  const std::string header = "D #9999999999";
  framer.feed(header.data(), header.size());
  const std::string chunk(4096, '\n');
  // 100 chunks are 409600 bytes, far short of the declared 999999999, so none of these line feeds
  // may complete a message.
  for (int i = 0; i < 100; ++i) {
    framer.feed(chunk.data(), chunk.size());
    EXPECT_FALSE(framer.next().has_value());
    EXPECT_LE(framer.buffered(), 4096u + 64u);
  }
}

}  // namespace
}  // namespace vatolbo::emulator
