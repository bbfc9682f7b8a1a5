// Follows the program messages going out, in the pieces they are written
// in: where each message ends (a line feed, except inside the data of a
// definite block) and whether it holds a query (a '?' in the header of a
// program message unit, IEEE 488.2), whose reply the instrument will send.
// Quoted strings and the data of blocks are passed over, so a '?' or ';'
// among them is data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class QueryDetector {
 public:
  // Feeds the next bytes that went out; the number of messages with a
  // query that they ended.
  uint64_t Feed(std::string_view bytes);
  // Bytes of a message went out that no line feed has ended yet.
  bool MessageOpen() const { return open_; }

 private:
  enum class State : uint8_t { UnitStart, Header, Data, Quoted, Hash, BlockDigits, BlockData, Indefinite };

  // A line feed outside block data ends the message.
  uint64_t EndMessage();
  // The first byte at or after `from` that can change the state; the
  // bytes before it are passed over.
  std::size_t NextMeaningful(std::string_view bytes, std::size_t from) const;
  // Feed, looking ahead for runs or byte by byte.
  template <bool kPassOver>
  uint64_t FeedBytes(std::string_view bytes);

  State state_ = State::UnitStart;
  bool open_ = false;
  bool query_ = false;
  char quote_ = '\0';
  int lengthDigits_ = 0;    // digits of a block length still to come
  uint64_t blockLeft_ = 0;  // data bytes of a block still to come
};
