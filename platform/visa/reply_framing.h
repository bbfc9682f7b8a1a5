// Finds where the instrument's response messages end in the bytes it
// sends, fed in arrival order: at the termination character, except inside
// the data of a definite length block ("#<n><length>" then that many bytes
// of data, whatever they hold), which may start any response data element:
// at the message's start, after ',' or ';', and after a blank, which
// separates a response header from its data (":DATA #15ab\n12\n" is one
// message). A '#' and a digit after a blank that may not be a header's
// are taken for a block all the same: a false block costs a reconnect, a
// missed one a wrong value. Quoted strings are passed over, so a '#', ','
// or ';' among them is text; the termination character still ends a
// message whose string was left open, as it ends an indefinite block
// ("#0").
#pragma once

#include <cstdint>
#include <string_view>

class ReplyFraming {
 public:
  // Feeds the next bytes received; the number of messages they ended.
  uint64_t Feed(std::string_view bytes, char term);
  // The bytes fed so far end with a whole message (or none came).
  bool AtMessageStart() const { return state_ == State::Start; }

 private:
  enum class State : uint8_t { Start, ElementStart, Body, Quoted, Hash, BlockDigits, BlockData, Indefinite };

  State state_ = State::Start;
  int lengthDigits_ = 0;    // digits of the block length still to come
  uint64_t blockLeft_ = 0;  // data bytes of the block still to come
};
