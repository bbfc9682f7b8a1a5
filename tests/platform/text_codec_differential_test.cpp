// The codec against the reference decoder (one code point at a time, as it
// decoded before its ASCII runs went a block at a time), every form of it,
// byte for byte: boundary byte values and units in every short combination,
// at every alignment and cut at the end; random text of every length up to
// past the chunk of the appending forms; a long damaged text with
// characters across the chunks' edges.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/bstr.h"
#include "tests/support/reference_text_codec.h"
#include "tests/support/text_codec_check.h"

namespace {

using vatolbo::test::Utf16Mismatch;
using vatolbo::test::Utf8Mismatch;

std::string Hex(std::string_view bytes) {
  std::string text;
  for (const char c : bytes.substr(0, 64)) {
    char piece[4];
    std::snprintf(piece, sizeof piece, "%02X ", static_cast<unsigned char>(c));
    text += piece;
  }
  return bytes.size() > 64 ? text + "... (" + std::to_string(bytes.size()) + " bytes)" : text;
}

std::string Hex(std::u16string_view units) {
  std::string text;
  for (const char16_t u : units.substr(0, 32)) {
    char piece[6];
    std::snprintf(piece, sizeof piece, "%04X ", static_cast<unsigned>(u));
    text += piece;
  }
  return units.size() > 32 ? text + "... (" + std::to_string(units.size()) + " units)" : text;
}

// Byte values on every edge of the decoder's classes: ASCII, continuation
// bytes and their sub-ranges that the second byte of E0, ED, F0 and F4
// allows, the leads never allowed (C0, C1, F5-FF), and each class of lead.
constexpr unsigned char kEdgeBytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                        0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                        0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};
// Units on every edge of UTF-16: ASCII, the ends of the one-, two- and
// three-byte forms, both kinds of surrogate and what lies around them.
constexpr char16_t kEdgeUnits[] = {0x0000, 0x0041, 0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF,
                                   0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};

// Every sequence of `length` values drawn from `edges`.
template <class Text, class Value, std::size_t N>
std::vector<Text> Combinations(const Value (&edges)[N], int length) {
  std::vector<Text> all{Text()};
  for (int k = 0; k < length; ++k) {
    std::vector<Text> longer;
    for (const Text& head : all)
      for (const Value v : edges) longer.push_back(head + static_cast<typename Text::value_type>(v));
    all = std::move(longer);
  }
  return all;
}

// The sequences of one to three edge bytes, and of four that start with a
// four-byte lead (or one past them).
std::vector<std::string> EdgeSequences() {
  std::vector<std::string> sequences;
  for (int length = 1; length <= 3; ++length)
    for (std::string& s : Combinations<std::string>(kEdgeBytes, length)) sequences.push_back(std::move(s));
  for (std::string& tail : Combinations<std::string>(kEdgeBytes, 3))
    for (const char lead : {'\xF0', '\xF1', '\xF4', '\xF5'}) sequences.push_back(lead + tail);
  return sequences;
}

// An ASCII run whose length moves every sequence that follows it across
// the 16- and 64-byte blocks of the ASCII runs.
std::string Spacer(std::size_t k) { return std::string((k * 7) % 71, static_cast<char>('a' + k % 26)); }

TEST(TextCodecAgainstReference, EdgeBytesInEveryShortSequence) {
  const std::vector<std::string> sequences = EdgeSequences();
  // Many sequences a text, at every alignment.
  std::string text;
  for (std::size_t k = 0; k < sequences.size(); ++k) {
    text += Spacer(k) + sequences[k];
    if (text.size() > 50000 || k + 1 == sequences.size()) {
      ASSERT_EQ(Utf8Mismatch(text), "") << Hex(text);
      text.clear();
    }
  }
  // Each sequence ending a text, cut at the end, after a run of ASCII.
  for (std::size_t k = 0; k < sequences.size(); k += sequences[k].size() == 4 ? 3 : 1) {
    const std::string ending = Spacer(k) + sequences[k];
    ASSERT_EQ(Utf8Mismatch(ending), "") << Hex(ending);
  }
}

TEST(TextCodecAgainstReference, EdgeUnitsInEveryShortSequence) {
  std::vector<std::u16string> sequences;
  for (int length = 1; length <= 3; ++length)
    for (std::u16string& s : Combinations<std::u16string>(kEdgeUnits, length))
      sequences.push_back(std::move(s));
  std::u16string text;
  for (std::size_t k = 0; k < sequences.size(); ++k) {
    const std::u16string spacer((k * 5) % 41, static_cast<char16_t>(u'a' + k % 26));
    ASSERT_EQ(Utf16Mismatch(spacer + sequences[k]), "") << Hex(spacer + sequences[k]);
    text += spacer + sequences[k];
  }
  ASSERT_EQ(Utf16Mismatch(text), "") << Hex(text);
}

// Random text of one kind: bytes of any value; valid UTF-8 of ASCII runs
// and characters of every length; the same with bytes flipped, dropped and
// inserted.
enum class Kind { kAnyBytes, kValid, kDamaged };

void PutCodePoint(std::string& out, char32_t cp) {
  out += vatolbo::test::reference::Utf16ToUtf8(
      cp < 0x10000 ? std::u16string(1, static_cast<char16_t>(cp))
                   : std::u16string{static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                                    static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))});
}

std::string RandomUtf8(std::mt19937& rng, std::size_t size, Kind kind) {
  std::string text;
  if (kind == Kind::kAnyBytes) {
    while (text.size() < size) text += static_cast<char>(rng());
    return text;
  }
  while (text.size() < size) {
    if (rng() % 3 != 0) {
      text.append(rng() % 40, static_cast<char>(0x20 + rng() % 0x5F));
      continue;
    }
    switch (rng() % 3) {
      case 0: PutCodePoint(text, 0x80 + rng() % 0x780); break;
      case 1: {
        const char32_t cp = 0x800 + rng() % 0xF800;
        PutCodePoint(text, cp >= 0xD800 && cp < 0xE000 ? cp + 0x800 : cp);  // surrogates are no characters
        break;
      }
      default: PutCodePoint(text, 0x10000 + rng() % 0x100000); break;
    }
  }
  text.resize(size);
  if (kind == Kind::kDamaged) {
    // About one byte in fifty flipped, dropped, or followed by a
    // continuation byte.
    std::string damaged;
    for (const char c : text) {
      switch (rng() % 150) {
        case 0: damaged += static_cast<char>(c ^ (1 << rng() % 8)); break;
        case 1: break;
        case 2: damaged += c, damaged += static_cast<char>(0x80 + rng() % 0x80); break;
        default: damaged += c; break;
      }
    }
    damaged.resize(size, 'z');
    return damaged;
  }
  return text;
}

std::u16string RandomUtf16(std::mt19937& rng, std::size_t size) {
  std::u16string text;
  while (text.size() < size) {
    switch (rng() % 6) {
      case 0:
      case 1: text.append(rng() % 40, static_cast<char16_t>(0x20 + rng() % 0x5F)); break;
      case 2: text += static_cast<char16_t>(0x80 + rng() % 0xD780); break;
      case 3:
        text +=
            {static_cast<char16_t>(0xD800 + rng() % 0x400), static_cast<char16_t>(0xDC00 + rng() % 0x400)};
        break;
      case 4:
        text += static_cast<char16_t>(0xD800 + rng() % 0x800);
        break;  // a lone surrogate of either kind
      default: text += static_cast<char16_t>(rng()); break;
    }
  }
  text.resize(size);
  return text;
}

TEST(TextCodecAgainstReference, RandomTextOfEveryLength) {
  std::mt19937 rng(20261217);
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= 1100; ++size) sizes.push_back(size);
  // Past the appending forms' chunk of 4096, with every kind of character
  // across its edge.
  for (int k = 0; k < 40; ++k) sizes.push_back(4000 + rng() % 16000);
  for (const std::size_t size : sizes) {
    for (const Kind kind : {Kind::kAnyBytes, Kind::kValid, Kind::kDamaged}) {
      const std::string utf8 = RandomUtf8(rng, size, kind);
      ASSERT_EQ(Utf8Mismatch(utf8), "") << Hex(utf8);
    }
    const std::u16string utf16 = RandomUtf16(rng, size);
    ASSERT_EQ(Utf16Mismatch(utf16), "") << Hex(utf16);
  }
}

TEST(TextCodecAgainstReference, LongDamagedText) {
  std::mt19937 rng(7);
  std::string text = RandomUtf8(rng, (3u << 20) + 5, Kind::kDamaged);
  // A four-byte character across every fourth edge of the appending
  // forms' chunks, a byte further each time.
  for (std::size_t edge = 4096, k = 0; edge + 4 < text.size(); edge += 4 * 4096, ++k)
    text.replace(edge - 1 - k % 3, 4, "\xF0\x9F\x98\x80");
  ASSERT_EQ(Utf8Mismatch(text), "");
  ASSERT_EQ(Utf16Mismatch(Utf8ToUtf16(text)), "");
}

}  // namespace
