// Scan sets of read formats ("[0-9A-F]", "[^,;]"), matched one byte at a
// time with the rules of scanf's %[ conversion.
#pragma once

#include <cstdint>
#include <string_view>

class CharSet {
 public:
  CharSet() = default;

  // Builds the set from the text that starts at '[' and ends at the ']' that
  // closes it ("[abc]", "[^\n]", "[a-z0-9]"): a '^' right after the '['
  // negates the set, two characters joined by '-' are a range (in either
  // order), a '-' at either end is itself a member. An empty set matches
  // nothing and an empty negated set matches every byte. Returns false when
  // the text is not bracketed.
  static bool FromBrackets(std::string_view text, CharSet* out);

  // The set of exactly these bytes.
  static CharSet OfBytes(std::string_view bytes) {
    CharSet set;
    for (char c : bytes) set.Add(static_cast<unsigned char>(c));
    return set;
  }

  bool Matches(unsigned char c) const { return (bits_[c >> 6] >> (c & 63)) & 1u; }

 private:
  void Add(unsigned char c) { bits_[c >> 6] |= uint64_t{1} << (c & 63); }
  uint64_t bits_[4] = {0, 0, 0, 0};
};
