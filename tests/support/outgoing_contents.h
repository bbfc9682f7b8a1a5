// Contents of long writes to an instrument, of any size: the ones the query
// detector passes over (zero bytes, ';' runs, quoted strings, prose), the
// ones where nearly every byte counts (short command lines, "a;a;a;") and
// the ones where its stops come at random (two bytes mixed at random),
// shared by the detector's tests, the raw write deadline tests and the
// detector's benchmark.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vatolbo::test {

// `head`, then `unit` over and over, cut at `size` bytes.
inline std::string Repeated(std::string_view unit, std::size_t size, std::string_view head = {}) {
  std::string bytes(size, '\0');
  std::size_t done = std::min(head.size(), size);
  std::copy_n(head.begin(), done, bytes.begin());
  const std::size_t from = done;
  done += std::min(unit.size(), size - done);
  std::copy_n(unit.begin(), done - from, bytes.begin() + static_cast<std::ptrdiff_t>(from));
  // Doubling what holds whole units so far.
  while (done < size && done > from) {
    const std::size_t more = std::min(done - from, size - done);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), more,
                bytes.begin() + static_cast<std::ptrdiff_t>(done));
    done += more;
  }
  return bytes;
}

// Bytes of every value, the same for a seed.
inline std::string RandomBytes(std::size_t size, uint64_t seed = 20261217) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; i += 8) {
    seed += 0x9e3779b97f4a7c15;  // splitmix64
    uint64_t word = seed;
    word = (word ^ (word >> 30)) * 0xbf58476d1ce4e5b9;
    word = (word ^ (word >> 27)) * 0x94d049bb133111eb;
    word ^= word >> 31;
    std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, size - i));
  }
  return bytes;
}

// `head`, then `one` or `other` at random for each byte, the same for a seed.
inline std::string RandomMix(char one, char other, std::size_t size, std::string_view head = {}) {
  std::string bytes = RandomBytes(size);
  const std::size_t from = std::min(head.size(), size);
  std::copy_n(head.begin(), from, bytes.begin());
  for (std::size_t i = from; i < size; ++i) bytes[i] = (bytes[i] & 1) != 0 ? one : other;
  return bytes;
}

// A quoted string of 4 KiB whose content holds what counts outside it.
inline std::string QuotedLine() {
  std::string line = "DISP:TEXT \"";
  while (line.size() < 4096) line += "say 'hi'; #12?,\t#0x\x01 ";
  return line + "\"\n";
}

struct OutgoingContent {
  const char* name;
  std::string (*make)(std::size_t size);
};

// Runs the detector passes over.
inline constexpr OutgoingContent kZeroBytes{"zero bytes",
                                            [](std::size_t size) { return std::string(size, '\0'); }};
inline constexpr OutgoingContent kRandomBytes{"random bytes",
                                              [](std::size_t size) { return RandomBytes(size); }};
inline constexpr OutgoingContent kSemicolons{"';'", [](std::size_t size) { return std::string(size, ';'); }};
inline constexpr OutgoingContent kQuotedStrings{
    "quoted strings", [](std::size_t size) { return Repeated(QuotedLine(), size); }};
inline constexpr OutgoingContent kProse{
    "prose lines", [](std::size_t size) {
      return Repeated("The quick brown fox jumps over the lazy dog, then runs 12.5 km: far.\n", size);
    }};
// A byte or two of each run count.
inline constexpr OutgoingContent kCommandLines{"\"VOLT 1.5\\n\"",
                                               [](std::size_t size) { return Repeated("VOLT 1.5\n", size); }};
inline constexpr OutgoingContent kShortUnits{"\"a;\"", [](std::size_t size) { return Repeated("a;", size); }};
inline constexpr OutgoingContent kHashes{"'#' after a header",
                                         [](std::size_t size) { return Repeated("#", size, "DATA "); }};
inline constexpr OutgoingContent kQuoteAndCharacter{
    "quote and character", [](std::size_t size) { return Repeated("\"a", size, "DATA "); }};

// Stops at random: no branch predictor guesses the next one.
inline constexpr OutgoingContent kRandomShortUnits{
    "'a' and ';' at random", [](std::size_t size) { return RandomMix('a', ';', size); }};
inline constexpr OutgoingContent kRandomQuotes{
    "a character and a quote at random", [](std::size_t size) { return RandomMix('a', '"', size, "DATA "); }};
inline constexpr OutgoingContent kRandomHashes{
    "a character and '#' at random", [](std::size_t size) { return RandomMix('a', '#', size, "DATA "); }};

inline constexpr OutgoingContent kOutgoingContents[] = {
    kZeroBytes,  kRandomBytes, kSemicolons,        kQuotedStrings,    kProse,        kCommandLines,
    kShortUnits, kHashes,      kQuoteAndCharacter, kRandomShortUnits, kRandomQuotes, kRandomHashes,
};

}  // namespace vatolbo::test
