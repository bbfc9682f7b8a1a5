// The texts of the text benchmarks, as UTF-8 of a given size: printable
// ASCII without line feeds, and text where one character in ten, at random
// places, is outside ASCII (two, three and four bytes of UTF-8 in turns).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace bench {

inline std::string AsciiText(size_t bytes) {
  static constexpr char kPrintable[] =
      "0123456789,.+-E ;:ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string text(bytes, ' ');
  for (size_t i = 0; i < bytes; ++i) text[i] = kPrintable[(i * 7 + i / 97) % (sizeof kPrintable - 1)];
  return text;
}

inline std::string MixedText(size_t bytes) {
  static constexpr const char* kOutside[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xCE\xA9",
                                             "\xE6\xBC\xA2"};  // é € U+1F600 Ω 漢
  std::string text = AsciiText(bytes);
  uint64_t state = 0x9E3779B97F4A7C15u;
  size_t turn = 0;
  for (size_t i = 0; i + 4 <= bytes;) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    if (state % 10 != 0) {
      ++i;
      continue;
    }
    const std::string_view outside = kOutside[turn++ % std::size(kOutside)];
    text.replace(i, outside.size(), outside);
    i += outside.size();
  }
  return text;
}

}  // namespace bench
