// Follows the program messages going out, in the pieces they are written
// in: where each message ends (a line feed, except inside the data of a
// definite block) and whether it holds a query (a '?' in the header of a
// program message unit, IEEE 488.2), whose reply the instrument will send.
// Quoted strings and the data of blocks are passed over, so a '?' or ';'
// among them is data.
//
// Each state stops only at the bytes that can change it (a table of the
// 256 byte values, a bit per state); the runs between are passed over,
// block data by its count, and a run longer than a dozen bytes 64 bytes a
// step where the processor has SSE2. So a command's bytes cost about a
// nanosecond each or less and long runs about memory speed; bytes whose
// stops come at random, which no branch predictor follows, a few
// nanoseconds each.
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
  // The states with runs to pass over come first, in the order of their
  // scans (query_detector.cpp).
  enum class State : uint8_t {
    UnitStart,
    Header,
    Data,
    DoubleQuoted,
    SingleQuoted,
    Indefinite,
    Hash,
    BlockDigits,
    BlockData
  };

  State state_ = State::UnitStart;
  bool open_ = false;
  bool query_ = false;
  int lengthDigits_ = 0;    // digits of a block length still to come
  uint64_t blockLeft_ = 0;  // data bytes of a block still to come
};
