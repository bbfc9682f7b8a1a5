// Plain reals and list separators read straight from held bytes (see
// read_source.h), inline so that a list loop parses its elements without
// a call per step.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <type_traits>

#include "format/decimal_value.h"
#include "format/io_buffer.h"
#include "format/read_char_set.h"
#include "format/read_source.h"
#include "platform/ascii.h"

namespace formatted_read {

// Longest number token kept; a longer one is consumed by the usual rules and
// refused (no allocation grows with the reply).
constexpr size_t kMaxNumberToken = 1024;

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

// The full conversion of a decimal token that the quick one does not serve.
template <class T>
HRESULT ConvertDecimalText(std::string_view token, T* value);

// A decimal number read from held bytes with the steps of the decimal
// reader (blanks passed over, a sign, digits, a point, digits, an exponent
// mark once the token has begun, its sign and digits; at most `width` bytes
// when it is positive), without a read per byte: kNeedsMoreBytes, with
// nothing taken, when the held bytes end before the token is decided; else
// the bytes consumed in `*used` and the failure to convert or store the
// token, or the status of its last read.
template <class T>
inline HRESULT ReadHeldDecimal(std::string_view held, bool ends, int32_t width, size_t* used, T* value) {
  const char* const begin = held.data();
  const char* const end = begin + held.size();
  const char* p = begin;
  while (p != end && ascii::IsSpace(*p)) {
    if (p + 1 == end && ends) {  // a blank ends the reply: given back
      *used = static_cast<size_t>(p - begin);
      return E_UNEXPECTED;
    }
    ++p;
  }
  const char* const start = p;
  const bool widthStops = width > 0 && static_cast<size_t>(width) <= static_cast<size_t>(end - start);
  const char* const stop = widthStops ? start + width : end;
  DecimalValue number;
  if (p != stop && (*p == '+' || *p == '-')) number.SetNegative(*p++ == '-');
  p = number.TakeMantissaDigits(p, stop, false);
  if (p != stop && *p == '.') p = number.TakeMantissaDigits(p + 1, stop, true);
  if (p != start && p != stop && (*p | 0x20) == 'e') {  // 'e' or 'E'
    ++p;
    if (p != stop && (*p == '+' || *p == '-')) number.SetExponentNegative(*p++ == '-');
    p = number.TakeExponentDigits(p, stop);
  }
  HRESULT status = IO_S_MORE_DATA;  // the byte ending the token is given back
  if (p == stop) {
    if (widthStops)
      status = p != end || !ends ? IO_S_MORE_DATA : IO_S_END_OF_REPLY;  // nothing given back
    else if (ends)
      status = IO_S_END_OF_REPLY;
    else
      return kNeedsMoreBytes;
  }
  *used = static_cast<size_t>(p - begin);
  const std::string_view token(start, static_cast<size_t>(p - start));
  if (token.size() > kMaxNumberToken || !number.HasDigits()) return E_UNEXPECTED;
  double v;
  const HRESULT hr = number.Quick(&v) ? StoreReal(v, value) : ConvertDecimalText(token, value);
  return FAILED(hr) ? hr : status;
}

// After a list element: white space passed over and the next byte taken,
// as the list reader does; false when the held bytes end first.
inline bool QuickSeparator(std::string_view held, bool endsReply, const CharSet& separators, size_t* used,
                           bool* goesOn, HRESULT* status) {
  const size_t n = held.size();
  size_t i = 0;
  char c;
  HRESULT st;
  do {
    if (i == n) return false;
    c = held[i++];
    st = i < n || !endsReply ? IO_S_MORE_DATA : IO_S_END_OF_REPLY;
  } while (ascii::IsSpace(c) && st == IO_S_MORE_DATA);
  *goesOn = separators.Matches(static_cast<unsigned char>(c)) && st == IO_S_MORE_DATA;
  *used = i;
  *status = st;
  return true;
}

}  // namespace formatted_read
