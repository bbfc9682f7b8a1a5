#include "format/formatted_io.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/number_text.h"
#include "platform/ascii.h"

namespace {

// Longest number token kept; a longer one is consumed by the usual rules and
// refused (no allocation grows with the reply).
constexpr size_t kMaxNumberToken = 1024;

// Value of a digit of base 2, 8, 10 or 16, or -1.
int DigitValue(char c, int base) {
  const int v = ascii::HexValue(c);
  return v < base ? v : -1;
}
bool IsDigitOfBase(char c, int base) { return DigitValue(c, base) >= 0; }

// "0x" (or "0X") after an optional sign with no hexadecimal digit after it:
// the prefix alone converts nothing.
bool IsBareHexPrefix(std::string_view t) {
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  return t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') &&
         (t.size() == 2 || !IsDigitOfBase(t[2], 16));
}

// The characters a reader takes, in a fixed buffer: a token longer than the
// buffer is still counted (for the width) but can no longer be converted.
class NumberToken {
 public:
  void Take(char c) {
    if (size_ < kMaxNumberToken) text_[size_] = c;
    ++size_;
  }
  int64_t Taken() const { return static_cast<int64_t>(size_); }
  bool TooLong() const { return size_ > kMaxNumberToken; }
  std::string_view View() const { return {text_, TooLong() ? kMaxNumberToken : size_}; }

 private:
  char text_[kMaxNumberToken];
  size_t size_ = 0;
};

template <class T>
constexpr bool kIsReal = std::is_floating_point_v<T>;

// An integer token in `base` with the range of T (strtoll rules; the two
// extreme 64-bit values count as overflow).
template <class T>
HRESULT ConvertInteger(std::string_view token, int base, T* value) {
  if (base == 16 && IsBareHexPrefix(token)) return E_UNEXPECTED;
  const auto r = number_text::ParseInt64(token, base);
  if (!r.ok(token.data()) || r.range || r.value == std::numeric_limits<int64_t>::max() ||
      r.value == std::numeric_limits<int64_t>::min())
    return E_UNEXPECTED;
  if (r.value < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
      r.value > static_cast<int64_t>(std::numeric_limits<T>::max()))
    return E_UNEXPECTED;
  if (value == nullptr) return E_POINTER;
  *value = static_cast<T>(r.value);
  return S_OK;
}

// A finite double narrowed to T: floats refuse magnitudes above their
// largest value and those between the smallest normal double and the
// smallest normal float.
template <class T>
HRESULT StoreReal(double v, T* value) {
  if (std::isinf(v)) return E_UNEXPECTED;
  if constexpr (std::is_same_v<T, float>) {
    const double magnitude = std::fabs(v);
    if (magnitude > static_cast<double>(std::numeric_limits<float>::max())) return E_UNEXPECTED;
    if (magnitude > std::numeric_limits<double>::min() &&
        magnitude < static_cast<double>(std::numeric_limits<float>::min()))
      return E_UNEXPECTED;
  }
  if (value == nullptr) return E_POINTER;
  *value = static_cast<T>(v);
  return S_OK;
}

template <class T>
HRESULT ConvertDecimal(std::string_view token, T* value) {
  if constexpr (kIsReal<T>) {
    const auto r = number_text::ParseDouble(token);
    if (!r.ok(token.data())) return E_UNEXPECTED;
    return StoreReal(r.value, value);
  } else {
    return ConvertInteger(token, 10, value);
  }
}

// Radix digits for reals go through a 32-bit conversion: its saturation
// limits count as overflow.
template <class T>
HRESULT ConvertRadix(std::string_view token, int base, T* value) {
  if constexpr (kIsReal<T>) {
    const auto r = number_text::ParseInt32(token, base);
    if (!r.ok(token.data()) || r.value == std::numeric_limits<int32_t>::max() ||
        r.value == std::numeric_limits<int32_t>::min())
      return E_UNEXPECTED;
    return StoreReal(static_cast<double>(r.value), value);
  } else {
    return ConvertInteger(token, base, value);
  }
}

// The @ modifier of a specifier (the character after an '@' that is not the
// first character), or 0 when there is none.
struct Modifier {
  bool present = false;
  char letter = '\0';
  std::string rest;  // the specifier without "@x"
};

Modifier FindModifier(std::string_view spec) {
  Modifier m;
  const size_t at = spec.size() > 1 ? spec.find('@', 1) : std::string_view::npos;
  if (at == std::string_view::npos) return m;
  m.present = true;
  m.letter = at + 1 < spec.size() ? spec[at + 1] : '\0';
  m.rest.assign(spec.substr(0, at));
  if (at + 2 < spec.size()) m.rest.append(spec.substr(at + 2));
  return m;
}

int BaseOfConversion(std::string_view spec) {
  if (spec.empty()) return 10;
  if (spec.back() == 'x') return 16;
  if (spec.back() == 'o') return 8;
  return 10;
}

// States of a decimal token and what a character does in each.
enum DecimalState : uint8_t { kStart, kMantissa, kFraction, kExponentMark, kExponent };
enum class Step : uint8_t { kTake, kSkip, kEnd };

struct Transition {
  Step step;
  DecimalState next;
};

Transition DecimalStep(DecimalState state, char c) {
  const bool sign = c == '+' || c == '-';
  const bool digit = ascii::IsDigit(c);
  const bool exponent = c == 'e' || c == 'E';
  switch (state) {
    case kStart:
      if (sign || digit) return {Step::kTake, kMantissa};
      if (c == '.') return {Step::kTake, kFraction};
      if (ascii::IsSpace(c)) return {Step::kSkip, kStart};
      break;
    case kMantissa:
      if (digit) return {Step::kTake, kMantissa};
      if (c == '.') return {Step::kTake, kFraction};
      if (exponent) return {Step::kTake, kExponentMark};
      break;
    case kFraction:
      if (digit) return {Step::kTake, kFraction};
      if (exponent) return {Step::kTake, kExponentMark};
      break;
    case kExponentMark:
      if (sign || digit) return {Step::kTake, kExponent};
      break;
    case kExponent:
      if (digit) return {Step::kTake, kExponent};
      break;
  }
  return {Step::kEnd, state};
}

}  // namespace

template <class T>
HRESULT CFormattedIo::ReadInteger(IIoBuffer* buffer, std::string_view spec, int32_t width, T* value) {
  const Modifier modifier = FindModifier(spec);
  if (modifier.present) return ReadModifiedNumber(buffer, modifier.rest, modifier.letter, width, value);
  const int base = BaseOfConversion(spec);
  NumberToken token;
  const auto widthAllows = [&] { return width <= 0 || token.Taken() < width; };

  char c;
  HRESULT st = buffer->Read(&c);
  if (FAILED(st)) return st;
  while (st == IO_S_MORE_DATA && ascii::IsSpace(c)) {
    st = buffer->Read(&c);
    if (FAILED(st)) return st;
  }
  token.Take(c);
  char last = c;
  if (c == '+' || c == '-') {
    if (width == 1 || st != IO_S_MORE_DATA) return E_UNEXPECTED;
    st = buffer->Read(&c);
    if (FAILED(st)) return st;
    if (!IsDigitOfBase(c, base)) return E_UNEXPECTED;
    token.Take(c);
    last = c;
  }
  if (base == 16 && last == '0' && widthAllows() && st == IO_S_MORE_DATA) {
    st = buffer->Read(&c);
    if (FAILED(st)) return st;
    token.Take(c);
    last = c;
    if (c == 'x') {
      if (!widthAllows() || st != IO_S_MORE_DATA) return E_UNEXPECTED;
      st = buffer->Read(&c);
      if (FAILED(st)) return st;
      if (!IsDigitOfBase(c, 16)) return E_UNEXPECTED;
      token.Take(c);
      last = c;
    }
  }
  while (st == IO_S_MORE_DATA && widthAllows() && IsDigitOfBase(last, base)) {
    st = buffer->Read(&c);
    if (FAILED(st)) return st;
    last = c;
    if (IsDigitOfBase(c, base)) token.Take(c);
  }
  if (!IsDigitOfBase(last, base)) {
    const HRESULT hr = buffer->PushBack();
    if (FAILED(hr)) return hr;
    st = IO_S_MORE_DATA;  // the character given back follows
  }
  if (token.TooLong()) return E_UNEXPECTED;
  const HRESULT hr = ConvertInteger(token.View(), base, value);
  return FAILED(hr) ? hr : st;
}

template <class T>
HRESULT CFormattedIo::ReadDecimalToken(IIoBuffer* buffer, std::string_view spec, int32_t width, T* value) {
  const Modifier modifier = FindModifier(spec);
  if (modifier.present) return ReadModifiedNumber(buffer, modifier.rest, modifier.letter, width, value);
  NumberToken token;
  DecimalState state = kStart;
  HRESULT st = IO_S_MORE_DATA;
  for (;;) {
    if (width > 0 && token.Taken() == width) break;
    char c;
    st = buffer->Read(&c);
    if (FAILED(st)) return st;
    const Transition t = DecimalStep(state, c);
    if (t.step == Step::kEnd || (t.step == Step::kSkip && st != IO_S_MORE_DATA)) {
      const HRESULT hr = buffer->PushBack();
      if (FAILED(hr)) return hr;
      st = IO_S_MORE_DATA;  // the character given back follows
      break;
    }
    if (t.step == Step::kTake) {
      token.Take(c);
      state = t.next;
    }
    if (st != IO_S_MORE_DATA) break;
  }
  if (token.TooLong()) return E_UNEXPECTED;
  const HRESULT hr = ConvertDecimal(token.View(), value);
  return FAILED(hr) ? hr : st;
}

HRESULT CFormattedIo::ExpectRadixPrefix(IIoBuffer* buffer, char letter) {
  char c;
  HRESULT st = buffer->Read(&c);
  if (FAILED(st)) return st;
  while (st == IO_S_MORE_DATA && ascii::IsSpace(c)) {
    st = buffer->Read(&c);
    if (FAILED(st)) return st;
  }
  if (c != '#' || st != IO_S_MORE_DATA) return E_UNEXPECTED;
  st = buffer->Read(&c);
  if (FAILED(st)) return st;
  return c == letter ? st : E_UNEXPECTED;
}

template <class T>
HRESULT CFormattedIo::ReadModifiedNumber(IIoBuffer* buffer, std::string_view spec, char modifier,
                                         int32_t width, T* value) {
  int base;
  switch (modifier) {
    case '1':
    case '2':
    case '3':
      return ReadDecimalToken(buffer, spec, width, value);
    case 'B': base = 2; break;
    case 'H': base = 16; break;
    case 'Q': base = 8; break;
    default: return E_UNEXPECTED;
  }
  const HRESULT prefix = ExpectRadixPrefix(buffer, modifier);
  if (FAILED(prefix)) return prefix;
  if (prefix != IO_S_MORE_DATA) return E_UNEXPECTED;
  NumberToken token;
  char c;
  HRESULT st;
  do {
    st = buffer->Read(&c);
    if (FAILED(st)) return st;
    if (!IsDigitOfBase(c, base)) break;
    token.Take(c);
  } while (st == IO_S_MORE_DATA);
  if (!IsDigitOfBase(c, base)) {
    const HRESULT hr = buffer->PushBack();
    if (FAILED(hr)) return hr;
    st = IO_S_MORE_DATA;  // the character given back follows
  }
  if (token.TooLong()) return E_UNEXPECTED;
  const HRESULT hr = ConvertRadix(token.View(), base, value);
  return FAILED(hr) ? hr : st;
}

HRESULT CFormattedIo::StrToShort(const std::string* token, int16_t* value, int base) {
  if (value == nullptr) return E_POINTER;
  return token ? ConvertInteger(std::string_view(*token), base, value) : E_UNEXPECTED;
}

HRESULT CFormattedIo::StrToLong(const std::string* token, int32_t* value, int base) {
  if (value == nullptr) return E_POINTER;
  return token ? ConvertInteger(std::string_view(*token), base, value) : E_UNEXPECTED;
}

#define VATOLBO_NUMBER_READERS(T)                                                           \
  template HRESULT CFormattedIo::ReadDecimalToken<T>(IIoBuffer*, std::string_view, int32_t, T*);         \
  template HRESULT CFormattedIo::ReadModifiedNumber<T>(IIoBuffer*, std::string_view, char, int32_t, T*);
#define VATOLBO_INTEGER_READER(T) \
  template HRESULT CFormattedIo::ReadInteger<T>(IIoBuffer*, std::string_view, int32_t, T*);
VATOLBO_INTEGER_READER(uint8_t)
VATOLBO_INTEGER_READER(int16_t)
VATOLBO_INTEGER_READER(int32_t)
VATOLBO_INTEGER_READER(int64_t)
VATOLBO_NUMBER_READERS(uint8_t)
VATOLBO_NUMBER_READERS(int16_t)
VATOLBO_NUMBER_READERS(int32_t)
VATOLBO_NUMBER_READERS(int64_t)
VATOLBO_NUMBER_READERS(float)
VATOLBO_NUMBER_READERS(double)
#undef VATOLBO_INTEGER_READER
#undef VATOLBO_NUMBER_READERS

