/*
 * Turns numbers into text and text into numbers on top of to_chars and from_chars, adding what
 * these lack against printf and strtod: white space, a plus sign, the "0x" prefix, upper case and
 * clamped results. The integer parsers share ScanInteger, which yields an unsigned magnitude that
 * Signed or Unsigned then fits to the result type. FormatDouble tries a short-digit path for 'g'
 * before the general conversion. The StrTo functions wrap the parsers and pass range failures on
 * through errno.
 */
#include "platform/number_text.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "platform/ascii.h"
#include "platform/built_at_load.h"

namespace number_text {

namespace {

void ToUpperText(char* first, char* last) {
  for (char* p = first; p != last; ++p) *p = ascii::ToUpper(*p);
}

// Reads "inf", "infinity", "nan" or "nan(chars)" at p; returns the end or p.
const char* ScanSpecial(const char* p, const char* last, double* value) {
  auto match = [&](std::string_view word) {
    // The length is tested first, so the view never reaches past last.
    return std::size_t(last - p) >= word.size() && ascii::EqualsNoCase(std::string_view(p, word.size()), word);
  };
  // The longer word goes first; otherwise "infinity" would match as "inf" and leave "inity"
  // unread.
  if (match("infinity")) {
    *value = std::numeric_limits<double>::infinity();
    return p + 8;
  }
  if (match("inf")) {
    *value = std::numeric_limits<double>::infinity();
    return p + 3;
  }
  if (match("nan")) {
    *value = std::numeric_limits<double>::quiet_NaN();
    const char* q = p + 3;
    if (q != last && *q == '(') {
      const char* r = q + 1;
      while (r != last && (ascii::IsAlnum(*r) || *r == '_')) ++r;
      // Without the closing parenthesis only "nan" counts as read: "nan(ab" ends at the
      // parenthesis.
      if (r != last && *r == ')') return r + 1;
    }
    return q;
  }
  return p;
}

// The C library's reading of [first, last) in the C locale; used only to
// tell overflow from underflow, which from_chars reports alike.
double CLocaleStrtod(const char* first, const char* last) {
  // The range need not end in a NUL, which strtod_l relies on to stop; the copy supplies one.
  std::string copy(first, last);
  return strtod_l(copy.c_str(), nullptr, CLocale());
}

// Digits of an integer after white space and sign: the magnitude (saturated
// with `overflow`), the sign and the end.
struct Magnitude {
  uint64_t value = 0;
  bool negative = false;
  bool overflow = false;
  const char* end = nullptr;
};

Magnitude ScanInteger(const char* first, const char* last, int base) {
  Magnitude m;
  // Stays at the start unless a digit is read, so white space or a sign alone, or a bad base,
  // counts as nothing read.
  m.end = first;
  if (base == 1 || base < 0 || base > 36) return m;
  const char* p = first;
  while (p != last && ascii::IsSpace(*p)) ++p;
  if (p != last && (*p == '+' || *p == '-')) m.negative = *p++ == '-';
  auto hex_prefix = [&] {
    // A hex digit must follow the prefix. "0xg" is therefore read as the single digit 0, with the
    // end at the x.
    return last - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && ascii::IsXDigit(p[2]);
  };
  if ((base == 0 || base == 16) && hex_prefix()) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = (p != last && *p == '0') ? 8 : 10;
  }
  const char* digits = p;
  for (; p != last; ++p) {
    int d;
    if (ascii::IsDigit(*p))
      d = *p - '0';
    else if (ascii::IsAlpha(*p))
      d = ascii::ToLower(*p) - 'a' + 10;
    else
      break;
    if (d >= base) break;
    // Tested before multiplying, since the product itself could wrap. The loop goes on after an
    // overflow so that the end lies behind the last digit; value means nothing from then on.
    if (m.value > (std::numeric_limits<uint64_t>::max() - uint64_t(d)) / uint64_t(base))
      m.overflow = true;
    else
      m.value = m.value * uint64_t(base) + uint64_t(d);
  }
  if (p != digits) m.end = p;
  return m;
}

template <class T>
Parsed<T> Signed(const char* first, const char* last, int base) {
  const Magnitude m = ScanInteger(first, last, base);
  Parsed<T> r;
  r.end = m.end;
  r.negative = m.negative;
  // The negative side reaches one further: for int32_t the limit is 2147483647, but 2147483648
  // after a minus sign.
  const uint64_t limit = m.negative ? uint64_t(std::numeric_limits<T>::max()) + 1 : uint64_t(std::numeric_limits<T>::max());
  if (m.overflow || m.value > limit) {
    r.range = true;
    r.value = m.negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  } else {
    // Negated while unsigned, so the magnitude 2147483648 becomes the int32_t minimum without a
    // signed overflow.
    r.value = m.negative ? T(0 - m.value) : T(m.value);
  }
  return r;
}

template <class T>
Parsed<T> Unsigned(const char* first, const char* last, int base) {
  const Magnitude m = ScanInteger(first, last, base);
  Parsed<T> r;
  r.end = m.end;
  r.negative = m.negative;
  // The range test looks at the magnitude before the sign. For uint32_t "-1" gives 4294967295 and
  // is in range, while "-4294967296" clamps to the maximum.
  if (m.overflow || m.value > std::numeric_limits<T>::max()) {
    r.range = true;
    r.value = std::numeric_limits<T>::max();
  } else {
    r.value = m.negative ? T(0 - T(m.value)) : T(m.value);
  }
  return r;
}

template <class T>
T FromCString(Parsed<T> r, char** end) {
  if (end) *end = const_cast<char*>(r.end);
  // Success leaves errno as it was, so a caller who tests it has to clear it beforehand.
  if (r.range) errno = ERANGE;
  return r.value;
}

// Significant digits (no trailing zero) and decimal exponent of a decimal
// of at most `limit` digits that reads back as the normal double a > 0:
// first as an integer over a power of ten (the exact division gives the
// double nearest to that decimal), else from the shortest digits.
bool ShortDigits(double a, int limit, char* digits, int* count, int* exponent) {
  // These powers are exact as doubles, which the division test below depends on.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  for (int j = 0; j < 16; ++j) {
    const double scaled = a * kPowers[j];
    // From here on the integer could need more than 15 digits; the shortest digits take over.
    if (scaled >= 1e15) break;
    // The product may have been rounded to an integer, so dividing back must give a again. For
    // 2.5, j = 1 gives 25, two digits and exponent 2 - 1 - 1 = 0.
    if (scaled != std::floor(scaled) || scaled / kPowers[j] != a) continue;
    char* end = std::to_chars(digits, digits + 20, static_cast<uint64_t>(scaled)).ptr;
    const int n = static_cast<int>(end - digits);
    *exponent = n - 1 - j;
    while (end[-1] == '0') --end;
    *count = static_cast<int>(end - digits);
    // Trailing zeros are dropped after the exponent is set: 1500 becomes digits "15" with exponent
    // 3.
    return *count <= limit;
  }
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific);
  if (r.ec != std::errc()) return false;
  const char* s = text;  // "d.ddde+XX"
  *count = 0;
  for (; *s != 'e'; ++s) {
    if (*s == '.') continue;
    // A digit too many means the value needs real rounding, which is left to the caller.
    if (*count == limit) return false;
    digits[(*count)++] = *s;
  }
  ++s;
  const bool negative = *s++ == '-';
  int e = 0;
  for (; s != r.ptr; ++s) e = e * 10 + (*s - '0');
  *exponent = negative ? -e : e;
  return true;
}

// printf's "%.*g" text of a normal double from short digits, which are its
// precision-P rounding when P <= 15 and they are at most P: a double near
// 10^e is within 2^-53 of its value, less than half the step 10^(e+1-P) of
// P-digit numbers. Null when that does not hold or the room is short; the
// caller then converts at the precision.
char* FormatGeneralFromShortDigits(char* first, char* last, double v, int precision, bool upper) {
  const int p = precision == 0 ? 1 : precision;
  // Zero, subnormals, infinities and NaN leave here as well.
  if (p > 15 || !std::isnormal(v)) return nullptr;
  char digits[20];
  int count = 0, exponent = 0;
  if (!ShortDigits(std::fabs(v), p, digits, &count, &exponent)) return nullptr;
  char text[48];
  char* t = text;
  if (v < 0) *t++ = '-';
  // The %g rule: plain notation for exponents from -4 up to precision - 1, otherwise an exponent.
  // At precision 6, 100000 stays plain and 1000000 becomes "1e+06".
  if (exponent >= -4 && exponent < p) {
    if (exponent < 0) {
      *t++ = '0';
      *t++ = '.';
      for (int i = -1; i > exponent; --i) *t++ = '0';
      for (int i = 0; i < count; ++i) *t++ = digits[i];
    } else {
      // Puts back the zeros that were dropped: "15" with exponent 3 is written as "1500".
      for (int i = 0; i <= exponent; ++i) *t++ = i < count ? digits[i] : '0';
      if (count > exponent + 1) *t++ = '.';
      for (int i = exponent + 1; i < count; ++i) *t++ = digits[i];
    }
  } else {
    *t++ = digits[0];
    if (count > 1) *t++ = '.';
    for (int i = 1; i < count; ++i) *t++ = digits[i];
    *t++ = upper ? 'E' : 'e';
    *t++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // printf writes at least two exponent digits.
    if (magnitude < 10) *t++ = '0';
    t = std::to_chars(t, text + sizeof text, magnitude).ptr;
  }
  const auto length = static_cast<size_t>(t - text);
  // Built in a local buffer first, so a result that does not fit leaves the caller's buffer
  // untouched.
  if (static_cast<size_t>(last - first) < length) return nullptr;
  std::memcpy(first, text, length);
  return first + length;
}

}  // namespace

char* FormatDouble(char* first, char* last, double v, char conv, int precision) {
  // -1 stays as the mark for 'a' without a precision; the conversion below then gets no precision
  // argument and writes the exact value.
  if (precision < 0) precision = conv == 'a' || conv == 'A' ? -1 : 6;
  std::chars_format format;
  switch (conv) {
    case 'g':
    case 'G':
      format = std::chars_format::general;
      break;
    case 'e':
    case 'E':
      format = std::chars_format::scientific;
      break;
    case 'f':
    case 'F':
      format = std::chars_format::fixed;
      break;
    case 'a':
    case 'A':
      format = std::chars_format::hex;
      break;
    default:
      return nullptr;
  }
  if (format == std::chars_format::general) {
    // Null only means the short path does not apply or fit; the general conversion decides the
    // result.
    if (char* end = FormatGeneralFromShortDigits(first, last, v, precision, conv == 'G')) return end;
  }
  char* p = first;
  // Infinity and NaN take no "0x" and go straight to to_chars.
  if (format == std::chars_format::hex && std::isfinite(v)) {
    // printf writes the "0x" that to_chars leaves out.
    if (std::signbit(v)) {
      if (p == last) return nullptr;
      *p++ = '-';
      // The minus sign has to stand before "0x", so to_chars must not write one of its own.
      v = -v;
    }
    if (last - p < 2) return nullptr;
    *p++ = '0';
    *p++ = 'x';
  }
  const auto result = precision < 0 ? std::to_chars(p, last, v, format) : std::to_chars(p, last, v, format, precision);
  if (result.ec != std::errc()) return nullptr;
  // Covers the prefix, the exponent letter and the words too: "0X", "E", "INF".
  if (ascii::IsUpper(conv)) ToUpperText(first, result.ptr);
  return result.ptr;
}

std::string FormatG(double v, int precision) {
  char buf[kMaxDoubleText];
  char* end = FormatDouble(buf, buf + sizeof buf, v, 'g', precision);
  // Text longer than the buffer, possible with a very large precision, gives an empty string.
  return end ? std::string(buf, end) : std::string();
}

char* FormatInt(char* first, char* last, int64_t v) {
  const auto r = std::to_chars(first, last, v);
  return r.ec == std::errc() ? r.ptr : nullptr;
}

char* FormatUInt(char* first, char* last, uint64_t v, int base, bool upper) {
  const auto r = std::to_chars(first, last, v, base);
  if (r.ec != std::errc()) return nullptr;
  if (upper) ToUpperText(first, r.ptr);
  return r.ptr;
}

std::string FormatInt(int64_t v) {
  // The longest text, the int64_t minimum, has 20 characters, so the conversion cannot fail.
  char buf[24];
  return std::string(buf, FormatInt(buf, buf + sizeof buf, v));
}

Parsed<double> ParseDouble(const char* first, const char* last) {
  Parsed<double> r;
  r.end = first;
  const char* p = first;
  while (p != last && ascii::IsSpace(*p)) ++p;
  bool negative = false;
  if (p != last && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == last) return r;
  double value = 0;
  const char* end = ScanSpecial(p, last, &value);
  if (end == p) {
    const bool hex = last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    std::from_chars_result fc{p, std::errc::invalid_argument};
    // from_chars takes no "0x" itself, hence the start behind the prefix.
    if (hex) fc = std::from_chars(p + 2, last, value, std::chars_format::hex);
    // "0x" without hex digits reads as the number 0.
    if (!hex || fc.ec == std::errc::invalid_argument || fc.ptr == p + 2) {
      // from_chars would accept a minus sign here, so this check keeps "+-5" from being read as a
      // number.
      if (*p != '.' && !ascii::IsDigit(*p)) return r;
      // With a bare "0x" the range is just the "0", which puts the end at the x.
      fc = std::from_chars(p, hex ? p + 1 : last, value, std::chars_format::general);
    }
    if (fc.ec == std::errc::invalid_argument) return r;
    if (fc.ec == std::errc::result_out_of_range) {
      // from_chars leaves value unchanged when out of range. The second reading gives infinity for
      // "1e999" and 0 for "1e-999".
      value = CLocaleStrtod(p, fc.ptr);
      r.range = true;
    }
    end = fc.ptr;
  }
  // Applied last so that it also reaches zero and infinity: "-0" gives negative zero.
  r.value = negative ? -value : value;
  r.end = end;
  return r;
}

Parsed<int64_t> ParseInt64(const char* first, const char* last, int base) {
  return Signed<int64_t>(first, last, base);
}
Parsed<uint64_t> ParseUInt64(const char* first, const char* last, int base) {
  return Unsigned<uint64_t>(first, last, base);
}
Parsed<int32_t> ParseInt32(const char* first, const char* last, int base) {
  return Signed<int32_t>(first, last, base);
}
Parsed<uint32_t> ParseUInt32(const char* first, const char* last, int base) {
  return Unsigned<uint32_t>(first, last, base);
}

double StrToD(const char* s, char** end) { return FromCString(ParseDouble(s, s + std::strlen(s)), end); }
int32_t StrToL(const char* s, char** end, int base) {
  return FromCString(ParseInt32(s, s + std::strlen(s), base), end);
}
uint32_t StrToUL(const char* s, char** end, int base) {
  return FromCString(ParseUInt32(s, s + std::strlen(s), base), end);
}
int64_t StrToLL(const char* s, char** end, int base) {
  return FromCString(ParseInt64(s, s + std::strlen(s), base), end);
}
uint64_t StrToULL(const char* s, char** end, int base) {
  return FromCString(ParseUInt64(s, s + std::strlen(s), base), end);
}

locale_t CLocale() {
  // A local static is initialised on first use, so a call from another file's static initialiser
  // also finds the locale made.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  (void)BuiltAtLoad<&CLocale>::kCalled;
  return c;
}

}  // namespace number_text
