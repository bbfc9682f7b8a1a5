// Single numbers in printf forms and the IEEE 488.2 @ forms.
#include <cmath>
#include <limits>
#include <type_traits>

#include "format/text_scan.h"
#include "format/formatted_io.h"
#include "format/write_sink.h"

namespace {

// Rounds half upward (toward positive infinity); NaN and values outside the
// target range give its lowest value.
template <class I>
I RoundHalfUp(double value) {
  constexpr double kLow = static_cast<double>(std::numeric_limits<I>::min());  // -2^(n-1)
  constexpr double kHigh = -kLow;                                             // 2^(n-1)
  // Written as a negation because NaN fails both comparisons and so ends here. The half below kLow
  // admits values that round up to it: for int32_t, -2147483648.5 gives -2147483648.
  if (!(value >= kLow - 0.5 && value < kHigh)) return std::numeric_limits<I>::min();
  double floor = std::floor(value);
  // Testing the fraction avoids floor(value + 0.5), where the sum itself can round:
  // 0.49999999999999994 would give 1 instead of 0. Ties go up, so 2.5 gives 3 and -2.5 gives -2.
  double rounded = value - floor >= 0.5 ? floor + 1 : floor;
  // Rounding can leave a range the value was in: 2147483647.5 becomes 2147483648, which int32_t
  // cannot hold, and the cast would be undefined.
  if (!(rounded >= kLow && rounded < kHigh)) return std::numeric_limits<I>::min();
  return static_cast<I>(rounded);
}

template <class T>
int32_t RoundedInt32(T value) {
  if constexpr (std::is_integral_v<T> && sizeof(T) < 8) {
    return static_cast<int32_t>(value);
  } else {
    return RoundHalfUp<int32_t>(static_cast<double>(value));
  }
}

// Size letter in front of the conversion character ("I64", L b h l I).
void RemoveSizeLetter(std::string* spec) {
  size_t n = spec->size();
  // The length tests keep n - 4 and n - 2 from wrapping. At most one size goes: "%@HI64d" becomes
  // "%@Hd".
  if (n >= 4 && spec->compare(n - 4, 3, "I64") == 0) {
    spec->erase(n - 4, 3);
  } else if (n >= 2 && std::string_view("LbhlI").find((*spec)[n - 2]) != std::string_view::npos) {
    spec->erase(n - 2, 1);
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Joins the two-character prefix and the formatted digits so that a width
// keeps counting the whole text.
std::string JoinPrefix(std::string_view prefix, const std::string& spec, std::string_view text) {
  std::string out;
  // With '-' the padding is at the end, and up to two blanks there make room for the prefix: for
  // 255 under "%-8X", "FF" and six blanks become "#HFF" and four.
  if (spec.find('-', 1) != std::string::npos) {
    size_t end = text.size();
    for (int dropped = 0; dropped < 2 && end > 0 && IsBlank(text[end - 1]); ++dropped) --end;
    out.append(prefix).append(text.substr(0, end));
  } else if (!text.empty() && IsBlank(text[0])) {
    size_t blanks = 0;
    while (blanks < text.size() && IsBlank(text[blanks])) ++blanks;
    // Two leading blanks give way to the prefix: six blanks before "FF" become four before "#HFF".
    // With fewer than two, the text outgrows its width rather than lose digits.
    size_t keep = blanks > 2 ? blanks - 2 : 0;
    std::string_view digits = text.substr(blanks);
    while (!digits.empty() && IsBlank(digits.back())) digits.remove_suffix(1);
    out.append(keep, ' ').append(prefix).append(digits);
  } else if (!text.empty() && text[0] == '0' && spec.find('.') == std::string::npos) {
    // Without a precision, up to two leading zeros are dropped as width fill: "000000FF" becomes
    // "#H0000FF". The last character stays, so a lone "0" gives "#H0".
    size_t dropped = 0;
    while (dropped < 2 && dropped + 1 < text.size() && text[dropped] == '0') ++dropped;
    out.append(prefix).append(text.substr(dropped));
  } else {
    out.append(prefix).append(text);
  }
  return out;
}

template <class T>
HRESULT ModifiedNumber(std::string_view specifier, size_t at, T value, std::string* out) {
  if (!out) return E_POINTER;
  if (at >= specifier.size() || specifier[at] != '@' || at + 2 >= specifier.size()) return E_UNEXPECTED;
  char modifier = specifier[at + 1];
  // Binary digits are built from the untouched specifier; the other forms rewrite it into a printf
  // one, so "%8@Hd" becomes "%8X".
  if (modifier == 'B') return CFormattedIo::WriteBinaryDigits(specifier, value, out);
  std::string spec(specifier);
  RemoveSizeLetter(&spec);
  // Removing the size can take the modifier itself: "%@ld" shrinks to "%@d", where erasing two
  // characters would take the conversion too.
  if (at + 2 >= spec.size()) return E_UNEXPECTED;
  char conversion;
  std::string_view prefix;
  switch (modifier) {
    case '1': conversion = 'd'; break;
    case '2': conversion = 'f'; break;
    case '3': conversion = 'E'; break;
    case 'H': conversion = 'X', prefix = "#H"; break;
    case 'Q': conversion = 'o', prefix = "#Q"; break;
    default: return E_UNEXPECTED;
  }
  spec.back() = conversion;
  spec.erase(at, 2);
  std::string text;
  HRESULT hr;
  if (conversion == 'f' || conversion == 'E') {
    hr = FormatPrintfReal(spec, static_cast<double>(value), &text);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    // Stays in 64 bits, since RoundedInt32 would turn a value beyond 32 bits into the lowest
    // int32_t.
    hr = CFormattedIo::FormatInt64(spec, value, &text);
  } else {
    hr = FormatPrintfInteger(spec, RoundedInt32(value), &text);
  }
  // Leaves *out as it was, because the result is built in a local string first.
  if (FAILED(hr)) return hr;
  *out = prefix.empty() ? std::move(text) : JoinPrefix(prefix, spec, text);
  return S_OK;
}

// Reads a decimal number at `*pos`; false when it exceeds 32 bits.
bool ReadDecimal(std::string_view text, size_t* pos, int64_t* value) {
  *value = 0;
  while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
    *value = *value * 10 + (text[*pos] - '0');
    // Tested after each digit, so the product cannot overflow int64_t however long the run of
    // digits is.
    if (*value > INT32_MAX) return false;
    ++*pos;
  }
  return true;
}

template <class T>
HRESULT BinaryDigits(std::string_view specifier, T value, std::string* out) {
  if (!out) return E_POINTER;
  std::string spec(specifier);
  // Must come before the scan, which would otherwise read the 64 of "I64" as a width.
  for (size_t at = spec.find("I64"); at != std::string::npos; at = spec.find("I64")) spec.erase(at, 3);
  bool zeroFlag = false;
  // -1 means not given, which must differ from 0: an explicit precision of 0 still turns zero fill
  // off.
  int64_t width = -1, precision = -1;
  for (size_t i = 0; i < spec.size();) {
    char c = spec[i];
    if (c == '.') {
      ++i;
      if (!ReadDecimal(spec, &i, &precision)) return E_INVALIDARG;
      break;
    }
    // Only a '0' ahead of the width is the flag: "%08@Bd" has the flag and width 8, while in
    // "%10@Bd" ReadDecimal takes the zero as part of 10.
    if (c == '0' && !zeroFlag && width < 0) {
      zeroFlag = true;
      ++i;
    } else if (c >= '0' && c <= '9') {
      if (!ReadDecimal(spec, &i, &width)) return E_INVALIDARG;
    } else {
      ++i;
    }
  }
  uint64_t bits;
  if constexpr (std::is_same_v<T, int64_t>) {
    bits = static_cast<uint64_t>(RoundHalfUp<int64_t>(static_cast<double>(value)));
  } else {
    // The step through uint32_t prevents sign extension to 64 bits: an int16_t of -1 gives 32
    // ones, not 64.
    bits = static_cast<uint32_t>(RoundedInt32(value));
  }
  char digits[64];
  size_t count = 0;
  // Fills the array from its end, lowest bit first, so the digits read in order. Testing at the
  // bottom gives zero its one digit.
  do {
    digits[63 - count++] = static_cast<char>('0' + (bits & 1));
    bits >>= 1;
  } while (bits != 0);
  size_t zeros = precision > static_cast<int64_t>(count) ? static_cast<size_t>(precision) - count : 0;
  size_t length = 2 + zeros + count;
  size_t fill = width > static_cast<int64_t>(length) ? static_cast<size_t>(width) - length : 0;
  bool left = spec.find('-', 1) != std::string::npos;
  // Zero fill goes between the prefix and the digits, and yields to '-' or a precision. For 5
  // under "%08@Bd" the length is 5 and the fill 3, giving "#B000101".
  bool zeroFill = !left && zeroFlag && precision < 0;
  out->clear();
  out->reserve(length + fill);
  if (!left && !zeroFill) out->append(fill, ' ');
  out->append("#B");
  if (zeroFill) out->append(fill, '0');
  out->append(zeros, '0').append(digits + 64 - count, count);
  if (left) out->append(fill, ' ');
  return S_OK;
}

template <class T>
HRESULT NumberText(std::string_view specifier, T value, std::string* text) {
  size_t at = FindChar(specifier, '@', 1);
  if (at != std::string_view::npos) return CFormattedIo::WriteModifiedNumber(specifier, at, value, text);
  if constexpr (std::is_floating_point_v<T>) {
    return FormatPrintfReal(specifier, static_cast<double>(value), text);
  } else {
    return FormatPrintfInteger(specifier, static_cast<int64_t>(value), text);
  }
}

template <class T>
HRESULT WriteNumberText(IIoBuffer* buffer, std::string_view specifier, T value) {
  std::string text;
  // The text is complete before the sink is touched, so a refused specifier writes nothing.
  HRESULT hr = NumberText(specifier, value, &text);
  if (FAILED(hr)) return hr;
  return WriteWholeText(buffer, text, false);
}

}  // namespace

HRESULT WriteFloatElement(IIoBuffer* buffer, std::string_view specifier, float value) {
  return WriteNumberText(buffer, specifier, value);
}

HRESULT CFormattedIo::WriteNumber(IIoBuffer* buffer, std::string_view specifier, uint8_t value) {
  return WriteNumberText(buffer, specifier, value);
}
HRESULT CFormattedIo::WriteNumber(IIoBuffer* buffer, std::string_view specifier, int16_t value) {
  return WriteNumberText(buffer, specifier, value);
}
HRESULT CFormattedIo::WriteNumber(IIoBuffer* buffer, std::string_view specifier, int32_t value) {
  return WriteNumberText(buffer, specifier, value);
}
HRESULT CFormattedIo::WriteNumber(IIoBuffer* buffer, std::string_view specifier, double value) {
  return WriteNumberText(buffer, specifier, value);
}
HRESULT CFormattedIo::WriteNumber(IIoBuffer* buffer, std::string_view specifier, int64_t value) {
  return WriteNumberText(buffer, specifier, value);
}

// Plain overloads over the file-local templates, which cannot be named elsewhere. The list needs
// float although WriteNumber has no float overload here, because WriteFloatElement reaches
// WriteModifiedNumber with one.
#define VATOLBO_NUMBER_MEMBERS(T)                                                                         \
  HRESULT CFormattedIo::WriteModifiedNumber(std::string_view specifier, size_t at, T value, std::string* out) { \
    return ModifiedNumber(specifier, at, value, out);                                                   \
  }                                                                                                     \
  HRESULT CFormattedIo::WriteBinaryDigits(std::string_view specifier, T value, std::string* out) {      \
    return BinaryDigits(specifier, value, out);                                                         \
  }
VATOLBO_NUMBER_MEMBERS(uint8_t)
VATOLBO_NUMBER_MEMBERS(int16_t)
VATOLBO_NUMBER_MEMBERS(int32_t)
VATOLBO_NUMBER_MEMBERS(float)
VATOLBO_NUMBER_MEMBERS(double)
VATOLBO_NUMBER_MEMBERS(int64_t)
#undef VATOLBO_NUMBER_MEMBERS

HRESULT CFormattedIo::FormatInt64(std::string_view specifier, int64_t value, std::string* out) {
  // An empty specifier would make size() - 1 wrap in the insert below.
  if (!out || specifier.empty()) return out ? E_UNEXPECTED : E_POINTER;
  std::string spec(specifier);
  // "%X" becomes "%I64X". A size already present must be gone by now, as ModifiedNumber sees to.
  spec.insert(spec.size() - 1, "I64");
  out->clear();
  return FormatPrintfInteger(spec, value, out);
}
