/*
 * Frames block data for a response and passes text through unchanged.
 */
#include "tools/emulator/value.h"

namespace vatolbo::emulator {

std::string encode_block(std::string_view data) {
  const std::string length = std::to_string(data.size());
  std::string out;
  out.reserve(2 + length.size() + data.size());
  out += '#';
  // A single digit gives the length of the length, so "abc" becomes #13abc; this holds for up to
  // nine length digits.
  out += static_cast<char>('0' + length.size());
  out += length;
  out += data;
  return out;
}

std::string Value::wire() const { return block ? encode_block(bytes) : bytes; }

}  // namespace vatolbo::emulator
