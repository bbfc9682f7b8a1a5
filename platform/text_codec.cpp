#include "platform/text_codec.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes the one or two code units of `cp` at `out`; past them.
char16_t* PutUtf16(char16_t* out, char32_t cp) {
  if (cp < 0x10000) {
    *out++ = static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
  return out;
}

// Writes the one to four bytes of `cp` at `out`; past them.
char* PutUtf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Decodes one code point at s[i], advancing i. A malformed sequence yields
// U+FFFD and consumes its maximal valid prefix (at least one byte).
[[gnu::always_inline]] inline char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<uint8_t>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra;
  char32_t cp;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;        // overlong
    if (b0 == 0xED) hi = 0x9F;        // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;        // overlong
    if (b0 == 0xF4) hi = 0x8F;        // above U+10FFFF
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return kReplacement;
    const auto b = static_cast<uint8_t>(s[i]);
    const uint8_t min = k == 0 ? lo : 0x80, max = k == 0 ? hi : 0xBF;
    if (b < min || b > max) return kReplacement;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

// The code point of the unit at s[i] (a pair makes one), advancing i past
// it; a lone surrogate is U+FFFD.
[[gnu::always_inline]] inline char32_t DecodeUtf16(std::u16string_view s, std::size_t& i) {
  char32_t cp = s[i++];
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    if (i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
      return 0x10000 + ((cp - 0xD800) << 10) + (s[i++] - 0xDC00);
    return kReplacement;
  }
  return cp >= 0xDC00 && cp <= 0xDFFF ? kReplacement : cp;
}

// Bytes (or units) of a run looked at one by one before the vector steps:
// in text outside ASCII runs are short, and cost no vector setup.
constexpr std::size_t kProbe = 16;

// A run of ASCII at `in`, of at most `count` bytes or UTF-16 units: its
// length, `put(k)` called for each of its units. The probe's units one by
// one, then `steps(i, count)` (the vector steps from i, which move i past
// the blocks they take and may cut count to where a unit outside ASCII
// stands; none where there are no vector registers, and machine words
// instead), then the rest one by one. Loads never reach past `count`.
template <class Unit, class Put, class Steps>
[[gnu::always_inline]] inline std::size_t AsciiRun(const Unit* in, std::size_t count, Put put, Steps steps) {
  const auto ascii = [in](std::size_t k) { return static_cast<std::make_unsigned_t<Unit>>(in[k]) < 0x80; };
  std::size_t i = 0;
  for (const std::size_t probe = std::min(count, kProbe); i < probe; ++i) {
    if (!ascii(i)) return i;
    put(i);
  }
  steps(i, count);
#if !defined(__SSE2__)
  constexpr std::size_t kPerWord = sizeof(uint64_t) / sizeof(Unit);
  constexpr uint64_t kHighBits = sizeof(Unit) == 1 ? 0x8080808080808080u : 0xFF80FF80FF80FF80u;
  for (; count - i >= kPerWord; i += kPerWord) {
    uint64_t word;
    std::memcpy(&word, in + i, sizeof word);
    if (word & kHighBits) break;
    for (std::size_t k = i; k < i + kPerWord; ++k) put(k);
  }
#endif
  for (; i < count && ascii(i); ++i) put(i);
  return i;
}

// How many of the first `count` bytes at `in` are ASCII, and, with kWiden,
// those bytes widened at `out`: 64 bytes a step, then 16.
template <bool kWiden>
[[gnu::always_inline]] inline std::size_t AsciiBytes(const char* in, std::size_t count, char16_t* out) {
  const auto put = [&](std::size_t k) {
    if constexpr (kWiden) out[k] = static_cast<unsigned char>(in[k]);
  };
#if defined(__SSE2__)
  const auto steps = [&](std::size_t& i, std::size_t& end) {
    const __m128i zero = _mm_setzero_si128();
    const auto widen = [&](std::size_t at, __m128i v) {
      if constexpr (kWiden) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(v, zero));
      }
    };
    const auto load = [&](std::size_t at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    };
    for (; end - i >= 64; i += 64) {
      const __m128i a = load(i), b = load(i + 16), c = load(i + 32), d = load(i + 48);
      if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) break;
      widen(i, a), widen(i + 16, b), widen(i + 32, c), widen(i + 48, d);
    }
    for (; end - i >= 16; i += 16) {
      const __m128i v = load(i);
      if (const int outside = _mm_movemask_epi8(v); outside != 0) {
        end = i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(outside)));
        return;
      }
      widen(i, v);
    }
  };
#else
  const auto steps = [](std::size_t&, std::size_t&) {};
#endif
  return AsciiRun(in, count, put, steps);
}

// How many of the first `count` units at `in` are ASCII, and those
// narrowed at `out`: 32 units a step, then 8.
[[gnu::always_inline]] inline std::size_t AsciiUnits(const char16_t* in, std::size_t count, char* out) {
  const auto put = [in, out](std::size_t k) { out[k] = static_cast<char>(in[k]); };
#if defined(__SSE2__)
  const auto steps = [&](std::size_t& i, std::size_t& end) {
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const auto load = [&](std::size_t at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    };
    const auto asciiMask = [&](__m128i v) {
      return static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())));
    };
    for (; end - i >= 32; i += 32) {
      const __m128i a = load(i), b = load(i + 8), c = load(i + 16), d = load(i + 24);
      if (asciiMask(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0xFFFF) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), _mm_packus_epi16(c, d));
    }
    for (; end - i >= 8; i += 8) {
      const __m128i v = load(i);
      if (const unsigned ascii = asciiMask(v); ascii != 0xFFFF) {
        end = i + static_cast<std::size_t>(std::countr_one(ascii)) / 2;
        return;
      }
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    }
  };
#else
  const auto steps = [](std::size_t&, std::size_t&) {};
#endif
  return AsciiRun(in, count, put, steps);
}

// Units (or bytes) converted a chunk at a time, through a buffer on the
// stack, for the appending forms.
constexpr std::size_t kChunk = 4096;

}  // namespace

std::size_t Utf16LengthOfUtf8(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t ascii = AsciiBytes<false>(utf8.data() + i, utf8.size() - i, nullptr);
    units += ascii;
    i += ascii;
    if (i < utf8.size()) units += DecodeUtf8(utf8, i) < 0x10000 ? 1 : 2;
  }
  return units;
}

char16_t* DecodeUtf8Part(std::string_view utf8, std::size_t& i, std::size_t until, char16_t* out) {
  if (until > utf8.size()) until = utf8.size();
  std::size_t at = i;  // in a register: `out` is no alias of it
  while (at < until) {
    const std::size_t ascii = AsciiBytes<true>(utf8.data() + at, until - at, out);
    out += ascii;
    at += ascii;
    if (at < until) out = PutUtf16(out, DecodeUtf8(utf8, at));
  }
  i = at;
  return out;
}

std::size_t WidenAscii(std::string_view bytes, char16_t* out) {
  return AsciiBytes<true>(bytes.data(), bytes.size(), out);
}

void NarrowBytes(const char16_t* units, std::size_t count, char* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; count - i >= 16; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
#endif
  for (; i < count; ++i) out[i] = static_cast<char>(units[i]);
}

void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8) {
  out.reserve(out.size() + utf8.size());
  // A character that starts in a chunk may end three bytes past it, and
  // gives no more units than its bytes.
  char16_t units[kChunk + 3];
  for (std::size_t i = 0; i < utf8.size();) out.append(units, DecodeUtf8Part(utf8, i, i + kChunk, units));
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view utf16) {
  out.reserve(out.size() + utf16.size());
  char bytes[kChunk + 4];  // a character is at most four bytes
  for (std::size_t i = 0; i < utf16.size();) {
    char* end = bytes;
    for (char* const full = bytes + kChunk; i < utf16.size() && end < full;) {
      const auto room = static_cast<std::size_t>(full - end);
      const std::size_t ascii = AsciiUnits(utf16.data() + i, std::min(utf16.size() - i, room), end);
      end += ascii;
      i += ascii;
      if (i < utf16.size() && end < full) end = PutUtf8(end, DecodeUtf16(utf16, i));
    }
    out.append(bytes, end);
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  AppendUtf8AsUtf16(out, utf8);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  AppendUtf16AsUtf8(out, utf16);
  return out;
}
