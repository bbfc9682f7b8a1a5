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

// A decimal token read from held bytes with the steps of the decimal
// reader: the bytes that stay consumed, the status of the last read, the
// token and its value.
struct HeldDecimal {
  size_t used = 0;
  HRESULT status = IO_S_MORE_DATA;
  std::string_view token;
  DecimalValue value;
};

// The steps of the decimal reader (blanks passed over, a sign, digits, a
// point, digits, an exponent mark once the token has begun, its sign and
// digits; at most `width` bytes when it is positive) over held bytes
// without a read per byte; false when the held bytes end before the token
// is decided.
inline bool ScanHeldDecimal(std::string_view held, bool ends, int32_t width, HeldDecimal* out) {
  const char* const begin = held.data();
  const char* const end = begin + held.size();
  const char* p = begin;
  while (p != end && ascii::IsSpace(*p)) {
    if (p + 1 == end && ends) {  // a blank ends the reply: given back
      out->used = static_cast<size_t>(p - begin);
      return true;
    }
    ++p;
  }
  const char* const start = p;
  const bool widthStops = width > 0 && static_cast<size_t>(width) <= static_cast<size_t>(end - start);
  const char* const stop = widthStops ? start + width : end;
  DecimalValue& value = out->value;
  if (p != stop && (*p == '+' || *p == '-')) value.SetNegative(*p++ == '-');
  p = value.TakeMantissaDigits(p, stop, false);
  if (p != stop && *p == '.') p = value.TakeMantissaDigits(p + 1, stop, true);
  if (p != start && p != stop && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != stop && (*p == '+' || *p == '-')) value.SetExponentNegative(*p++ == '-');
    p = value.TakeExponentDigits(p, stop);
  }
  if (p != stop) {
    out->status = IO_S_MORE_DATA;  // the byte ending the token is given back
  } else if (widthStops) {
    out->status = p != end || !ends ? IO_S_MORE_DATA : IO_S_END_OF_REPLY;  // nothing given back
  } else {
    if (!ends) return false;
    out->status = IO_S_END_OF_REPLY;
  }
  out->used = static_cast<size_t>(p - begin);
  out->token = std::string_view(start, static_cast<size_t>(p - start));
  return true;
}

// The full conversion of a decimal token that the quick one does not serve.
template <class T>
HRESULT ConvertDecimalText(std::string_view token, T* value);

// The value of a token read by ScanHeldDecimal, or the failure to convert
// or store it; else the status of its last read.
template <class T>
HRESULT HeldDecimalValue(const HeldDecimal& d, T* value) {
  if (d.token.size() > kMaxNumberToken || !d.value.HasDigits()) return E_UNEXPECTED;
  double v;
  const HRESULT hr = d.value.Quick(&v) ? StoreReal(v, value) : ConvertDecimalText(d.token, value);
  return FAILED(hr) ? hr : d.status;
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
