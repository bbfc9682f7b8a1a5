// Tells whether the program messages written for one command hold a query:
// a '?' in the header of a program message unit (IEEE 488.2), whose reply
// the instrument will send. Quoted strings and the data of blocks are
// passed over, so a '?' or ';' among them is data. Fed in the pieces the
// command goes out in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class QueryDetector {
 public:
  // A new command starts.
  void Reset() { *this = QueryDetector(); }
  void Feed(std::string_view bytes);
  bool HasQuery() const { return query_; }

 private:
  enum class State : uint8_t { UnitStart, Header, Data, Quoted, Hash, BlockDigits, BlockData, Indefinite };

  State state_ = State::UnitStart;
  bool query_ = false;
  char quote_ = '\0';
  int lengthDigits_ = 0;    // digits of a block length still to come
  uint64_t blockLeft_ = 0;  // data bytes of a block still to come
};
