// Plain reals and list separators read straight from held bytes (see
// read_source.h), inline so that a list loop parses its elements without
// a call per step.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <type_traits>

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

// A plain decimal number (no width, no @ form) at the start of held bytes,
// read with std::from_chars where that reads what the decimal reader
// reads: true with the bytes taken and the status of the last byte taken,
// or the failure of storing the value in T. False, with nothing taken,
// where the general reader must decide (a leading '+', an exponent mark
// without digits, a number cut by the end of the held bytes, a conversion
// out of range, ...).
template <class T>
bool QuickDecimal(std::string_view held, bool endsReply, size_t* used, T* value, HRESULT* status) {
  const size_t n = held.size();
  size_t i = 0;
  while (i < n && ascii::IsSpace(held[i])) ++i;
  // At least two bytes from the token on, so that a blank before it never
  // ends the reply.
  if (n - i < 2) return false;
  // A digit or a point first (after a minus): no sign '+' (from_chars
  // refuses it), no "inf" or "nan" (the decimal reader refuses them).
  const char lead = held[i] == '-' ? held[i + 1] : held[i];
  if (!ascii::IsDigit(lead) && lead != '.') return false;
  const char* const first = held.data() + i;
  double v = 0;
  const auto r = std::from_chars(first, held.data() + n, v);
  if (r.ec != std::errc()) return false;  // no digits, or out of range: the general conversion decides
  const auto end = static_cast<size_t>(r.ptr - held.data());
  if (end - i > kMaxNumberToken) return false;
  if (end == n) {
    if (!endsReply) return false;  // the number may go on in the next transfer
    *status = IO_S_END_OF_REPLY;
  } else {
    // The decimal reader also takes an exponent mark that has no digits.
    const char next = held[end];
    if (next == 'e' || next == 'E' || ascii::IsDigit(next)) return false;
    *status = IO_S_MORE_DATA;  // the byte after the number is given back
  }
  *used = end;
  const HRESULT stored = StoreReal(v, value);
  if (FAILED(stored)) *status = stored;
  return true;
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
