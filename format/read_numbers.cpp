/*
 * Reads integers, decimal numbers and numbers with a radix prefix from a reply, and converts them
 * with range checks. The scan templates work on any source, held bytes or the buffer: they collect
 * a token, give back the character that ended it, and then convert. Specifiers with an '@' go
 * through ScanModified, which returns to ScanDecimal for the decimal modifiers. For reals
 * ReadDecimalFrom first tries ReadHeldDecimal, which follows the same steps as ScanDecimal, so the
 * two have to change together. A successful read returns the status of the reply after the number,
 * not plain S_OK.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "format/formatted_io.h"
#include "format/read_handlers.h"
#include "format/read_held.h"
#include "format/read_source.h"
#include "platform/ascii.h"
#include "platform/number_text.h"

using namespace formatted_read;

namespace {

// Value of a digit of base 2, 8, 10 or 16, or -1.
int DigitValue(char c, int base) {
  const int v = ascii::HexValue(c);
  // The comparison also refuses digits of a larger base: '9' has the value 9 and is no digit in
  // base 8.
  return v < base ? v : -1;
}
bool IsDigitOfBase(char c, int base) { return DigitValue(c, base) >= 0; }

// "0x" (or "0X") after an optional sign with no hexadecimal digit after it:
// the prefix alone converts nothing.
bool IsBareHexPrefix(std::string_view t) {
  // "0x" and "-0x" are bare prefixes; "0x1F" is not.
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  return t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') &&
         (t.size() == 2 || !IsDigitOfBase(t[2], 16));
}

// The characters a reader takes, in a fixed buffer: a token longer than the
// buffer is still counted (for the width) but can no longer be converted.
class NumberToken {
 public:
  // The size grows past the buffer while the text does not, so the width is still counted
  // correctly and TooLong can tell that characters were lost.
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

// An integer token in `base` with the range of T, its extremes included
// (strtoll rules).
template <class T>
HRESULT ConvertInteger(std::string_view token, int base, T* value) {
  if (base == 16 && IsBareHexPrefix(token)) return E_UNEXPECTED;
  const auto r = number_text::ParseInt64(token, base);
  // For int64_t the comparison below cannot fail, so `r.range` is what refuses an overflow there.
  // For narrower types the comparison decides: uint8_t accepts 255 but refuses 256 and -1.
  if (!r.ok(token.data()) || r.range) return E_UNEXPECTED;
  if (r.value < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
      r.value > static_cast<int64_t>(std::numeric_limits<T>::max()))
    return E_UNEXPECTED;
  // Tested last, so a bad token is E_UNEXPECTED even when there is no target.
  if (value == nullptr) return E_POINTER;
  *value = static_cast<T>(r.value);
  return S_OK;
}

// An integer T converts with the exact 64-bit path, never through a double, which could not hold
// every int64_t value.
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
    // The two limits are refused even when written exactly: in base 16 "7FFFFFFE" gives 2147483646
    // and "7FFFFFFF" fails. Integer targets use the 64-bit conversion and the range of T instead.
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
  // Tells a missing '@' from an '@' that ends the specifier; `letter` is 0 in both cases, and
  // ScanModified refuses the second.
  bool present = false;
  char letter = '\0';
  std::string rest;  // the specifier without "@x"
};

// "%@35f" gives the letter '3' and the rest "%5f". The search starts at 1, so an '@' in first
// place does not count.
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

// Any conversion character other than 'x' and 'o' means decimal, so "%i" reads "010" as 10.
int BaseOfConversion(std::string_view spec) {
  if (spec.empty()) return 10;
  if (spec.back() == 'x') return 16;
  if (spec.back() == 'o') return 8;
  return 10;
}

// States of a decimal token and what a character does in each.
enum DecimalState : uint8_t { kStart, kMantissa, kFraction, kExponentMark, kExponent, kStateCount };
// kTake adds the character to the token, kSkip passes over a leading blank, and kEnd leaves the
// character to the next read.
enum class Step : uint8_t { kTake, kSkip, kEnd };
enum CharClass : uint8_t { kOther, kDigit, kSign, kPoint, kExponentLetter, kBlank, kClassCount };

// `next` matters for kTake alone; ScanDecimal ignores it for the other steps.
struct Transition {
  Step step;
  DecimalState next;
};

// Bytes not listed here keep the zero value, which is kOther and ends a token in every state.
constexpr std::array<CharClass, 256> kCharClasses = [] {
  std::array<CharClass, 256> classes{};
  for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit;
  classes['+'] = classes['-'] = kSign;
  classes['.'] = kPoint;
  classes['e'] = classes['E'] = kExponentLetter;
  // These have to agree with ascii::IsSpace, which ReadHeldDecimal uses for the same leading
  // blanks.
  for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) classes[c] = kBlank;
  return classes;
}();

constexpr Transition kTake(DecimalState next) { return {Step::kTake, next}; }
constexpr Transition kEndIn(DecimalState state) { return {Step::kEnd, state}; }

// Rows: states; columns: other, digit, sign, point, exponent letter, blank.
constexpr Transition kDecimalSteps[kStateCount][kClassCount] = {
    {kEndIn(kStart),
     kTake(kMantissa),
     kTake(kMantissa),
     kTake(kFraction),
     kEndIn(kStart),
     {Step::kSkip, kStart}},
    {kEndIn(kMantissa), kTake(kMantissa), kEndIn(kMantissa), kTake(kFraction), kTake(kExponentMark),
     kEndIn(kMantissa)},
    {kEndIn(kFraction), kTake(kFraction), kEndIn(kFraction), kEndIn(kFraction), kTake(kExponentMark),
     kEndIn(kFraction)},
    {kEndIn(kExponentMark), kTake(kExponent), kTake(kExponent), kEndIn(kExponentMark), kEndIn(kExponentMark),
     kEndIn(kExponentMark)},
    {kEndIn(kExponent), kTake(kExponent), kEndIn(kExponent), kEndIn(kExponent), kEndIn(kExponent),
     kEndIn(kExponent)},
};

// What a character taken into a decimal token adds to its value.
void TakeInto(DecimalValue& value, DecimalState before, CharClass cls, char c) {
  // Needs the state before the transition. A sign is taken in kStart, where it belongs to the
  // number, or in kExponentMark, where it belongs to the exponent.
  if (cls == kSign) {
    if (before == kStart)
      value.SetNegative(c == '-');
    else
      value.SetExponentNegative(c == '-');
  } else if (cls == kDigit) {
    // A digit taken in kFraction also counts as a decimal place. Points and exponent letters add
    // nothing themselves; they just change the state.
    if (before == kExponentMark || before == kExponent)
      value.AddExponentDigit(c - '0');
    else
      value.AddMantissaDigit(c - '0', before == kFraction);
  }
}

// The first character that is not a blank (or the last one read when the
// reply ends with blanks).
template <class Source>
HRESULT ReadPastBlanks(Source& src, char* c) {
  // On a reply of blanks alone `*c` is the last blank with IO_S_END_OF_REPLY, so callers still
  // have to check the character.
  HRESULT st;
  do {
    st = src.Get(c);
    if (FAILED(st)) return st;
  } while (st == IO_S_MORE_DATA && ascii::IsSpace(*c));
  return st;
}

// Gives back the character just read; it follows, so the reply goes on.
template <class Source>
HRESULT GiveBackLast(Source& src, HRESULT* status) {
  const HRESULT hr = src.GiveBack();
  if (SUCCEEDED(hr)) *status = IO_S_MORE_DATA;
  return hr;
}

// The conversion of a finished token, or its failure; else the status.
template <class Convert>
HRESULT Converted(const NumberToken& token, HRESULT status, Convert convert) {
  // Comes after the whole token has been read, so a refused number is consumed rather than left in
  // the reply.
  if (token.TooLong()) return E_UNEXPECTED;
  const HRESULT hr = convert(token.View());
  return FAILED(hr) ? hr : status;
}

// Declared ahead because the scans call each other. The recursion ends, since each pass through
// FindModifier strips one '@' from the specifier.
template <class Source, class T>
HRESULT ScanModified(Source& src, std::string_view spec, char modifier, int32_t width, T* value);

// Reads one character ahead: `last` holds the latest character read, which may not belong to the
// number, and it decides at the end whether one is given back.
template <class Source, class T>
HRESULT ScanInteger(Source& src, std::string_view spec, int32_t width, T* value) {
  const Modifier modifier = FindModifier(spec);
  // `modifier.rest` is passed as a view, so `modifier` has to outlive the call.
  if (modifier.present) return ScanModified(src, modifier.rest, modifier.letter, width, value);
  const int base = BaseOfConversion(spec);
  NumberToken token;
  // The sign and the "0x" count towards the width; the blanks skipped before the number do not.
  const auto widthAllows = [&] { return width <= 0 || token.Taken() < width; };

  char c;
  HRESULT st = ReadPastBlanks(src, &c);
  if (FAILED(st)) return st;
  token.Take(c);
  char last = c;
  if (c == '+' || c == '-') {
    // A sign needs a digit after it, and neither a width of 1 nor a reply that ends here leaves
    // room for one.
    if (width == 1 || st != IO_S_MORE_DATA) return E_UNEXPECTED;
    st = src.Get(&c);
    if (FAILED(st)) return st;
    if (!IsDigitOfBase(c, base)) return E_UNEXPECTED;
    token.Take(c);
    last = c;
  }
  // A leading 0 may start an "0x" prefix, so the character after it is examined separately.
  if (base == 16 && last == '0' && widthAllows() && st == IO_S_MORE_DATA) {
    st = src.Get(&c);
    if (FAILED(st)) return st;
    // Taken whatever it is: a digit continues the number, an 'x' completes the prefix, and
    // anything else is given back after the loop.
    token.Take(c);
    last = c;
    if (c == 'x') {
      if (!widthAllows() || st != IO_S_MORE_DATA) return E_UNEXPECTED;
      st = src.Get(&c);
      if (FAILED(st)) return st;
      // Once the 'x' is read the prefix cannot be undone, so a missing digit is a failure and not
      // the number 0.
      if (!IsDigitOfBase(c, 16)) return E_UNEXPECTED;
      token.Take(c);
      last = c;
    }
  }
  // "%3d" on "12345" takes 1, 2 and 3 and stops at the width without reading ahead, so "45"
  // remains.
  while (st == IO_S_MORE_DATA && widthAllows() && IsDigitOfBase(last, base)) {
    st = src.Get(&c);
    if (FAILED(st)) return st;
    last = c;
    if (IsDigitOfBase(c, base)) token.Take(c);
  }
  // A digit in `last` means the width or the end of the reply stopped the loop, and there is
  // nothing to give back.
  if (!IsDigitOfBase(last, base)) {
    const HRESULT hr = GiveBackLast(src, &st);
    if (FAILED(hr)) return hr;
  }
  return Converted(token, st, [&](std::string_view text) { return ConvertInteger(text, base, value); });
}

// Driven by kDecimalSteps. "1.5e3," goes from kStart through kMantissa, kFraction, kExponentMark
// and kExponent, and the ',' ends the token.
template <class Source, class T>
HRESULT ScanDecimal(Source& src, std::string_view spec, int32_t width, T* value) {
  const Modifier modifier = FindModifier(spec);
  if (modifier.present) return ScanModified(src, modifier.rest, modifier.letter, width, value);
  NumberToken token;
  DecimalValue quick;
  DecimalState state = kStart;
  HRESULT st = IO_S_MORE_DATA;
  for (;;) {
    // Tested before the read, so a full width never consumes the character that follows the
    // number.
    if (width > 0 && token.Taken() == width) break;
    char c;
    st = src.Get(&c);
    if (FAILED(st)) return st;
    const CharClass cls = kCharClasses[static_cast<unsigned char>(c)];
    const Transition t = kDecimalSteps[state][cls];
    // A blank that ends the reply is given back too, leaving an empty token that is refused below.
    if (t.step == Step::kEnd || (t.step == Step::kSkip && st != IO_S_MORE_DATA)) {
      const HRESULT hr = src.GiveBack();
      if (FAILED(hr)) return hr;
      st = IO_S_MORE_DATA;  // the character given back follows
      break;
    }
    if (t.step == Step::kTake) {
      token.Take(c);
      // The value is gathered along with the text, so most work is already done when the token
      // ends; integer targets convert the text alone.
      if constexpr (kIsReal<T>) TakeInto(quick, state, cls, c);
      state = t.next;
    }
    if (st != IO_S_MORE_DATA) break;
  }
  if (token.TooLong()) return E_UNEXPECTED;
  if constexpr (kIsReal<T>) {
    double v;
    // A sign or a point alone moves the state on without any digit, so the state cannot show that
    // a number was read.
    if (!quick.HasDigits()) return E_UNEXPECTED;
    // Where Quick cannot give the value, the text kept in the token is parsed in full below.
    if (quick.Quick(&v)) {
      const HRESULT hr = StoreReal(v, value);
      return FAILED(hr) ? hr : st;
    }
  }
  const HRESULT hr = ConvertDecimal(token.View(), value);
  return FAILED(hr) ? hr : st;
}

template <class Source>
HRESULT ScanRadixPrefix(Source& src, char letter) {
  char c;
  HRESULT st = ReadPastBlanks(src, &c);
  if (FAILED(st)) return st;
  // A '#' that ends the reply fails, as its letter is missing.
  if (c != '#' || st != IO_S_MORE_DATA) return E_UNEXPECTED;
  st = src.Get(&c);
  if (FAILED(st)) return st;
  // The letter may be the last byte of the reply; its status is returned so that the caller
  // decides whether that is acceptable.
  return c == letter ? st : E_UNEXPECTED;
}

// For the radix forms the modifier is also the letter expected in the reply: with 'H' the text
// "#H1F" gives 31. The width applies to the decimal forms alone.
template <class Source, class T>
HRESULT ScanModified(Source& src, std::string_view spec, char modifier, int32_t width, T* value) {
  int base;
  switch (modifier) {
    case '1':
    case '2':
    case '3': return ScanDecimal(src, spec, width, value);
    case 'B': base = 2; break;
    case 'H': base = 16; break;
    case 'Q': base = 8; break;
    default: return E_UNEXPECTED;
  }
  const HRESULT prefix = ScanRadixPrefix(src, modifier);
  if (FAILED(prefix)) return prefix;
  // The reply ended with the prefix, so no digits can follow.
  if (prefix != IO_S_MORE_DATA) return E_UNEXPECTED;
  NumberToken token;
  char c;
  HRESULT st;
  do {
    st = src.Get(&c);
    if (FAILED(st)) return st;
    if (!IsDigitOfBase(c, base)) break;
    token.Take(c);
  } while (st == IO_S_MORE_DATA);
  // `c` is the last character read: not a digit when it ended the number, a digit when the reply
  // ended.
  if (!IsDigitOfBase(c, base)) {
    const HRESULT hr = GiveBackLast(src, &st);
    if (FAILED(hr)) return hr;
  }
  return Converted(token, st, [&](std::string_view text) { return ConvertRadix(text, base, value); });
}

}  // namespace

template <class T>
HRESULT formatted_read::ReadIntegerFrom(IIoBuffer* buffer, IReplyWindow* window, std::string_view spec,
                                        int32_t width, T* value) {
  // The generic lambda lets the same scan run on either kind of source.
  return ReadFromHeldOrBuffer(buffer, window,
                              [&](auto& src) { return ScanInteger(src, spec, width, value); });
}

template <class T>
HRESULT formatted_read::ReadDecimalFrom(IIoBuffer* buffer, IReplyWindow* window, std::string_view spec,
                                        int32_t width, T* value) {
  if constexpr (kIsReal<T>) {
    bool ends = false;
    // Without a window the view is empty and the read goes straight to the general path.
    const std::string_view held = window ? window->HeldBytes(&ends) : std::string_view();
    if (!held.empty() && spec.find('@', 1) == std::string_view::npos) {
      size_t used = 0;
      const HRESULT hr = ReadHeldDecimal(held, ends, width, &used, value);
      // kNeedsMoreBytes means nothing was taken, so the scan below starts again from the same
      // first byte.
      if (hr != kNeedsMoreBytes) {
        // Delivered on failure as well, so a refused number is consumed here just as ScanDecimal
        // would consume it.
        window->DeliverHeld(used);
        return hr;
      }
    }
  }
  return ReadFromHeldOrBuffer(buffer, window,
                              [&](auto& src) { return ScanDecimal(src, spec, width, value); });
}

// Gives the inline reader in read_held.h access to ConvertDecimal, which is local to this unit.
template <class T>
HRESULT formatted_read::ConvertDecimalText(std::string_view token, T* value) {
  return ConvertDecimal(token, value);
}

template <class T>
HRESULT CFormattedIo::ReadInteger(IIoBuffer* buffer, std::string_view spec, int32_t width, T* value) {
  return formatted_read::ReadIntegerFrom(buffer, formatted_read::ReplyWindowOf(buffer), spec, width, value);
}

template <class T>
HRESULT CFormattedIo::ReadDecimalToken(IIoBuffer* buffer, std::string_view spec, int32_t width, T* value) {
  return formatted_read::ReadDecimalFrom(buffer, formatted_read::ReplyWindowOf(buffer), spec, width, value);
}

// The caller passes the modifier separately, so `spec` should no longer contain its '@'; the
// decimal forms would search it for another one.
template <class T>
HRESULT CFormattedIo::ReadModifiedNumber(IIoBuffer* buffer, std::string_view spec, char modifier,
                                         int32_t width, T* value) {
  return formatted_read::ReadFromHeldOrBuffer(buffer, formatted_read::ReplyWindowOf(buffer), [&](auto& src) {
    return ScanModified(src, spec, modifier, width, value);
  });
}

HRESULT CFormattedIo::ExpectRadixPrefix(IIoBuffer* buffer, char letter) {
  // Reads directly from the buffer, without looking for a window of held bytes.
  formatted_read::BufferSource src(buffer);
  return ScanRadixPrefix(src, letter);
}

HRESULT CFormattedIo::StrToShort(const std::string* token, int16_t* value, int base) {
  // The target is checked first, so a null target gives E_POINTER even when the token is null too.
  if (value == nullptr) return E_POINTER;
  return token ? ConvertInteger(std::string_view(*token), base, value) : E_UNEXPECTED;
}

HRESULT CFormattedIo::StrToLong(const std::string* token, int32_t* value, int base) {
  if (value == nullptr) return E_POINTER;
  return token ? ConvertInteger(std::string_view(*token), base, value) : E_UNEXPECTED;
}

// The templates are defined in this unit, so other units can link only to the types instantiated
// below. A new number type needs its own line here.
#define VATOLBO_NUMBER_READERS(T)                                                                           \
  template HRESULT CFormattedIo::ReadDecimalToken<T>(IIoBuffer*, std::string_view, int32_t, T*);            \
  template HRESULT formatted_read::ReadDecimalFrom<T>(IIoBuffer*, IReplyWindow*, std::string_view, int32_t, \
                                                      T*);                                                  \
  template HRESULT CFormattedIo::ReadModifiedNumber<T>(IIoBuffer*, std::string_view, char, int32_t, T*);
#define VATOLBO_INTEGER_READER(T)                                                                           \
  template HRESULT CFormattedIo::ReadInteger<T>(IIoBuffer*, std::string_view, int32_t, T*);                 \
  template HRESULT formatted_read::ReadIntegerFrom<T>(IIoBuffer*, IReplyWindow*, std::string_view, int32_t, \
                                                      T*);
// Integer types appear in both lists, because the decimal and modified readers can also store into
// them.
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
template HRESULT formatted_read::ConvertDecimalText<float>(std::string_view, float*);
// Just the two real types are needed, as ReadDecimalFrom calls ReadHeldDecimal for reals alone.
template HRESULT formatted_read::ConvertDecimalText<double>(std::string_view, double*);
#undef VATOLBO_INTEGER_READER
#undef VATOLBO_NUMBER_READERS
