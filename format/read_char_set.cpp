/*
 * Parses a bracketed scan set into a 256-bit membership map, built in a local set so that `*out`
 * changes only on success.
 */
#include "format/read_char_set.h"

#include <utility>

bool CharSet::FromBrackets(std::string_view text, CharSet* out) {
  if (out == nullptr || text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  std::string_view body = text.substr(1, text.size() - 2);
  const bool negated = !body.empty() && body.front() == '^';
  if (negated) body.remove_prefix(1);
  CharSet set;
  for (size_t i = 0; i < body.size(); ++i) {
    auto lo = static_cast<unsigned char>(body[i]);
    if (i + 2 < body.size() && body[i + 1] == '-') {
      auto hi = static_cast<unsigned char>(body[i + 2]);
      if (hi < lo) std::swap(lo, hi);
      // The counter is wider than a byte, so a range that ends at 255 still terminates.
      for (unsigned c = lo; c <= hi; ++c) set.Add(static_cast<unsigned char>(c));
      i += 2;
    } else {
      set.Add(lo);
    }
  }
  if (negated)
    for (auto& word : set.bits_) word = ~word;
  *out = set;
  return true;
}
