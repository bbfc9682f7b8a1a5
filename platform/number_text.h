// Number text as in the C locale, whatever locale the host program set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <locale.h>

namespace number_text {

// Room for any "%.*g"/"%.*e" text up to precision 64 and for "%.*f" of any
// double with a precision up to 64.
constexpr std::size_t kMaxDoubleText = 400;

// printf's "%.*<conv>" text of v for conv in "gGeEfFaA" (precision < 0 means
// printf's default: 6, or the exact value for 'a'). Writes at most last-first
// chars without a terminating NUL and returns the end, or null when the
// buffer is too small or conv is unknown.
char* FormatDouble(char* first, char* last, double v, char conv = 'g', int precision = 6);
// "%.*g" of v; precision 15 gives the "%0.15lg" text.
std::string FormatG(double v, int precision = 15);
char* FormatInt(char* first, char* last, int64_t v);
char* FormatUInt(char* first, char* last, uint64_t v, int base = 10, bool upper = false);
std::string FormatInt(int64_t v);

// The result of a parse: `end` is the first char not used (the start when
// nothing was read, as strtod/strtol leave their end pointer), `range`
// reports overflow or underflow (strtod's ERANGE); the integer forms tell
// whether a minus sign came before the digits (read or not), also of a zero.
template <class T>
struct Parsed {
  T value{};
  const char* end = nullptr;
  bool range = false;
  bool negative = false;
  bool ok(const char* start) const { return end != start; }
};

// strtod's syntax: leading white space, optional sign, decimal or "0x" hex
// digits with an optional exponent, "inf"/"infinity"/"nan"/"nan(chars)" in
// any case. Overflow gives +-HUGE_VAL and range; underflow a value near zero
// and range.
Parsed<double> ParseDouble(const char* first, const char* last);
// strtoll/strtoull syntax: white space, sign, base 0 (auto: "0x" hex, "0"
// octal) or 2..36 ("0x" allowed for 16). Out of range clamps and sets
// range; the unsigned form negates a leading minus modulo 2^64 as strtoull.
Parsed<int64_t> ParseInt64(const char* first, const char* last, int base = 10);
Parsed<uint64_t> ParseUInt64(const char* first, const char* last, int base = 10);
// The 32-bit long of the original (strtol/strtoul with a 32-bit long).
Parsed<int32_t> ParseInt32(const char* first, const char* last, int base = 10);
Parsed<uint32_t> ParseUInt32(const char* first, const char* last, int base = 10);

inline Parsed<double> ParseDouble(std::string_view s) { return ParseDouble(s.data(), s.data() + s.size()); }
inline Parsed<int64_t> ParseInt64(std::string_view s, int base = 10) {
  return ParseInt64(s.data(), s.data() + s.size(), base);
}
inline Parsed<uint64_t> ParseUInt64(std::string_view s, int base = 10) {
  return ParseUInt64(s.data(), s.data() + s.size(), base);
}
inline Parsed<int32_t> ParseInt32(std::string_view s, int base = 10) {
  return ParseInt32(s.data(), s.data() + s.size(), base);
}
inline Parsed<uint32_t> ParseUInt32(std::string_view s, int base = 10) {
  return ParseUInt32(s.data(), s.data() + s.size(), base);
}

// Drop-in forms of the C functions on NUL-terminated text (errno is set to
// ERANGE as they do).
double StrToD(const char* s, char** end);
int32_t StrToL(const char* s, char** end, int base);
uint32_t StrToUL(const char* s, char** end, int base);
int64_t StrToLL(const char* s, char** end, int base);
uint64_t StrToULL(const char* s, char** end, int base);

// The C locale for the C library's *_l functions and uselocale, made as the
// library loads and never freed; null when it could not be made.
locale_t CLocale();

}  // namespace number_text
