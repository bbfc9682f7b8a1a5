// A value the emulated instrument stores or answers: text, or the data of an
// IEEE 488.2 definite-length block.
#pragma once

#include <string>
#include <string_view>

namespace vatolbo::emulator {

struct Value {
  std::string bytes;
  bool block = false;

  // The bytes as they travel in a response message (without terminator).
  std::string wire() const;
};

// "#" + digit count + byte count + data.
std::string encode_block(std::string_view data);

}  // namespace vatolbo::emulator
