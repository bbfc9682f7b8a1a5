/*
 * Parses the text of a single printf conversion into a PrintfSpec and renders one integer, real,
 * character or string by it. IntegerText and RealText work out a sign and a body separately, with
 * the digits coming from number_text, and AppendPadded joins the two with the fill that the width
 * asks for. These templates take their sink as a parameter: a std::string that grows, or a
 * FixedText over a caller's buffer. The Into functions first try to convert straight into that
 * buffer and go through the templates only when a width or sign needs them. Nothing is kept
 * between calls.
 */
#include "format/printf_spec.h"

#include <cstring>
#include <memory>

#include "platform/number_text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads a run of decimal digits into a 32-bit value; false on overflow.
bool ReadNumber(std::string_view text, size_t* pos, int32_t* value) {
  // The check after each digit keeps `v` within 32 bits before the next multiplication, so the
  // 64-bit sum cannot overflow however long the run is. With no digit at all the result is 0 and
  // true.
  int64_t v = 0;
  while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
    v = v * 10 + (text[*pos] - '0');
    if (v > INT32_MAX) return false;
    ++*pos;
  }
  *value = static_cast<int32_t>(v);
  return true;
}

void SkipBlanks(std::string_view text, size_t* pos) {
  while (*pos < text.size() && IsBlank(text[*pos])) ++*pos;
}

// Total length of the padded text must stay within what a sink write takes.
bool FitsSink(int64_t length) { return length <= INT32_MAX; }

// Text gathered in a caller's fixed buffer; `Fits` tells whether all of it
// went in.
class FixedText {
 public:
  FixedText(char* data, size_t room) : data_(data), room_(room) {}
  void append(size_t count, char c) {
    // `size_` never exceeds `room_`, so the subtraction cannot wrap. After a refused piece a
    // shorter one may still go in, so the bytes mean something only while Fits() is true.
    if (count > room_ - size_) {
      overflow_ = true;
      return;
    }
    std::memset(data_ + size_, c, count);
    size_ += count;
  }
  void append(std::string_view text) {
    if (text.size() > room_ - size_) {
      overflow_ = true;
      return;
    }
    // An empty view, such as the absent sign of a real, may carry a null pointer, which memcpy
    // must not be given.
    if (!text.empty()) std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  bool Fits() const { return !overflow_; }
  size_t size() const { return size_; }

 private:
  char* data_;
  size_t room_;
  size_t size_ = 0;
  bool overflow_ = false;
};

// Appends sign + zero fill + body padded to the width.
template <class Out>
HRESULT AppendPadded(const PrintfSpec& spec, std::string_view sign, std::string_view body, bool zeroFill,
                     Out* out) {
  int64_t length = static_cast<int64_t>(sign.size() + body.size());
  // A width of -1 never exceeds the length, so it gives no fill. For width 8, sign "-" and body
  // "42" the length is 3 and the fill 5.
  int64_t fill = spec.width > length ? spec.width - length : 0;
  // Checked before the first append, so a refused width leaves `*out` as it was.
  if (!FitsSink(length + fill)) return E_INVALIDARG;
  size_t pad = static_cast<size_t>(fill);
  // Blanks go before the sign but zeros after it: "     -42" against "-0000042". With the left
  // flag the fill is always trailing blanks.
  if (!spec.left && !zeroFill) out->append(pad, ' ');
  out->append(sign);
  if (!spec.left && zeroFill) out->append(pad, '0');
  out->append(body);
  if (spec.left) out->append(pad, ' ');
  return S_OK;
}

template <class Out>
HRESULT IntegerText(const PrintfSpec& spec, int64_t value, Out* out) {
  // Every length other than Int64 and Short is treated as 32-bit.
  bool is64 = spec.length == PrintfSpec::Length::Int64;
  bool is16 = spec.length == PrintfSpec::Length::Short;
  bool negative = false;
  uint64_t magnitude = 0;
  int base = 10;
  switch (spec.conversion) {
    case 'd':
    case 'i': {
      // The cut keeps the low bits: 70000 with 'h' becomes 4464.
      int64_t v = is64 ? value : is16 ? static_cast<int16_t>(value) : static_cast<int32_t>(value);
      negative = v < 0;
      // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose magnitude no
      // int64_t can hold.
      magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
      break;
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      // Going through the unsigned type of the same size stops sign extension: -1 with 'h' and 'x'
      // gives ffff, not sixteen f digits.
      magnitude = is64 ? static_cast<uint64_t>(value)
                  : is16 ? static_cast<uint16_t>(value)
                         : static_cast<uint32_t>(value);
      base = spec.conversion == 'o' ? 8 : spec.conversion == 'u' ? 10 : 16;
      break;
    default:
      return E_UNEXPECTED;
  }
  // The longest case is a 64-bit value in octal, 22 digits.
  char digits[24];
  size_t count = 0;
  // Zero with an explicit precision of 0 has no digits, though a sign and the padding still apply:
  // "%+.0d" gives "+".
  if (!(magnitude == 0 && spec.precision == 0)) {
    char* end = number_text::FormatUInt(digits, digits + sizeof digits, magnitude, base, spec.conversion == 'X');
    count = static_cast<size_t>(end - digits);
  }
  const char* sign = "";
  bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
  if (negative) sign = "-";
  else if (isSigned && spec.plus) sign = "+";
  else if (isSigned && spec.space) sign = " ";
  std::string_view body(digits, count);
  if (spec.precision > static_cast<int32_t>(count)) {
    // Leading zeros up to the precision, then the padding rules as usual.
    size_t zeros = static_cast<size_t>(spec.precision) - count;
    // Precision counts digits without the sign, so the zeros join the body and the width is then
    // filled with blanks: -42 under "%08.5d" gives "  -00042".
    std::string padded;
    padded.reserve(zeros + count);
    padded.append(zeros, '0');
    padded.append(body);
    return AppendPadded(spec, sign, padded, false, out);
  }
  // A given precision switches the zero flag off even when it added no digits.
  return AppendPadded(spec, sign, body, spec.zero && !spec.left && spec.precision < 0, out);
}

bool IsRealConversion(char c) { return c == 'f' || c == 'e' || c == 'E' || c == 'g' || c == 'G'; }

template <class Out>
HRESULT RealText(const PrintfSpec& spec, double value, Out* out) {
  if (!IsRealConversion(spec.conversion)) return E_UNEXPECTED;
  int precision = spec.precision < 0 ? 6 : spec.precision;
  // Room for 309 integer digits, the point, the precision and an exponent.
  size_t room = static_cast<size_t>(precision) + 340;
  // Precisions up to 60 fit the local array; larger ones take the heap.
  char local[400];
  std::unique_ptr<char[]> heap;
  char* buffer = local;
  if (room > sizeof local) {
    heap.reset(new char[room]);
    buffer = heap.get();
  }
  char* end = number_text::FormatDouble(buffer, buffer + room, value, spec.conversion, precision);
  if (!end) return E_UNEXPECTED;
  std::string_view text(buffer, static_cast<size_t>(end - buffer));
  std::string_view sign;
  // The minus is split off so that zero fill lands behind it: -3.5 under "%08.2f" gives
  // "-0003.50".
  if (!text.empty() && text[0] == '-') {
    sign = "-";
    text.remove_prefix(1);
  } else if (spec.plus) {
    sign = "+";
  } else if (spec.space) {
    sign = " ";
  }
  // Infinity or NaN minus itself is NaN, which is not equal to 0, so such values are padded with
  // blanks, not zeros.
  bool finite = value - value == 0;
  return AppendPadded(spec, sign, text, spec.zero && !spec.left && finite, out);
}

// The converted text into `room` bytes at `text`; S_FALSE (nothing
// written) when it does not fit.
template <class Convert>
HRESULT IntoFixed(char* text, size_t room, size_t* length, Convert&& convert) {
  FixedText out(text, room);
  const HRESULT hr = convert(&out);
  if (FAILED(hr)) return hr;
  // S_FALSE passes a FAILED test, so callers must compare for it; `*length` is set only on S_OK.
  if (!out.Fits()) return S_FALSE;
  *length = out.size();
  return S_OK;
}

}  // namespace

HRESULT ParsePrintfSpec(std::string_view text, PrintfSpec* spec) {
  *spec = PrintfSpec();
  size_t pos = 0;
  if (text.empty() || text[0] != '%') return E_UNEXPECTED;
  ++pos;
  // Flags may come in any order and repeat. Zeros are used up here, which is why a width can only
  // start with 1 to 9.
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '-') spec->left = true;
    else if (c == '+') spec->plus = true;
    else if (c == ' ' || c == '\t') spec->space = true;
    else if (c == '0') spec->zero = true;
    else break;
  }
  if (pos < text.size() && text[pos] >= '1' && text[pos] <= '9') {
    if (!ReadNumber(text, &pos, &spec->width)) return E_INVALIDARG;
  }
  SkipBlanks(text, &pos);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    // A point without digits means precision 0, as in "%.f".
    if (!ReadNumber(text, &pos, &spec->precision)) return E_INVALIDARG;
    SkipBlanks(text, &pos);
  }
  // `pos` is at most the text's size here, which substr requires.
  if (text.substr(pos, 3) == "I64") {
    spec->length = PrintfSpec::Length::Int64;
    pos += 3;
  } else if (pos < text.size() && (text[pos] == 'h' || text[pos] == 'l' || text[pos] == 'L')) {
    spec->length = text[pos] == 'h'   ? PrintfSpec::Length::Short
                   : text[pos] == 'l' ? PrintfSpec::Length::Long
                                      : PrintfSpec::Length::LongDouble;
    // Just one letter is taken, so "%lld" leaves two characters and is refused below.
    ++pos;
  }
  SkipBlanks(text, &pos);
  // Exactly one character must remain. Which one is not checked here; each converter rejects those
  // it does not handle.
  if (pos + 1 != text.size()) return E_UNEXPECTED;
  spec->conversion = text[pos];
  return S_OK;
}

HRESULT AppendPrintfInteger(const PrintfSpec& spec, int64_t value, std::string* out) {
  return IntegerText(spec, value, out);
}

HRESULT AppendPrintfReal(const PrintfSpec& spec, double value, std::string* out) {
  return RealText(spec, value, out);
}

HRESULT PrintfIntegerInto(const PrintfSpec& spec, int64_t value, char* text, size_t room, size_t* length) {
  // A signed decimal without width, precision or sign flag is its digits.
  if ((spec.conversion == 'd' || spec.conversion == 'i') && spec.width < 0 && spec.precision < 0 && !spec.plus &&
      !spec.space) {
    // The zero and left flags need no test, since without a width they change nothing.
    const int64_t v = spec.length == PrintfSpec::Length::Int64   ? value
                      : spec.length == PrintfSpec::Length::Short ? static_cast<int16_t>(value)
                                                                 : static_cast<int32_t>(value);
    char* end = number_text::FormatInt(text, text + room, v);
    if (!end) return S_FALSE;
    *length = static_cast<size_t>(end - text);
    return S_OK;
  }
  return IntoFixed(text, room, length, [&](FixedText* out) { return IntegerText(spec, value, out); });
}

HRESULT PrintfRealInto(const PrintfSpec& spec, double value, char* text, size_t room, size_t* length) {
  // Without a width or a sign flag the text is the conversion's own.
  if (spec.width < 0 && !spec.plus && !spec.space && IsRealConversion(spec.conversion)) {
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    char* end = number_text::FormatDouble(text, text + room, value, spec.conversion, precision);
    // Null is taken as lack of room here, whereas RealText, which sizes its own buffer, reports it
    // as E_UNEXPECTED.
    if (!end) return S_FALSE;
    *length = static_cast<size_t>(end - text);
    return S_OK;
  }
  return IntoFixed(text, room, length, [&](FixedText* out) { return RealText(spec, value, out); });
}

HRESULT AppendPrintfChar(const PrintfSpec& spec, char value, std::string* out) {
  if (spec.conversion != 'c') return E_UNEXPECTED;
  // The explicit length of 1 lets a NUL character through as data. Precision and the zero flag
  // have no effect.
  return AppendPadded(spec, {}, std::string_view(&value, 1), false, out);
}

HRESULT AppendPrintfText(const PrintfSpec& spec, std::string_view value, std::string* out) {
  if (spec.conversion != 's') return E_UNEXPECTED;
  // The sign test comes first because -1 cast to size_t would be huge. Precision cuts before the
  // width pads: "VOLTS" under "%5.3s" gives "  VOL".
  if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < value.size()) {
    value = value.substr(0, static_cast<size_t>(spec.precision));
  }
  return AppendPadded(spec, {}, value, false, out);
}

HRESULT FormatPrintfInteger(std::string_view text, int64_t value, std::string* out) {
  PrintfSpec spec;
  HRESULT hr = ParsePrintfSpec(text, &spec);
  // A text that fails to parse leaves `*out` untouched.
  return FAILED(hr) ? hr : AppendPrintfInteger(spec, value, out);
}

HRESULT FormatPrintfReal(std::string_view text, double value, std::string* out) {
  PrintfSpec spec;
  HRESULT hr = ParsePrintfSpec(text, &spec);
  return FAILED(hr) ? hr : AppendPrintfReal(spec, value, out);
}
