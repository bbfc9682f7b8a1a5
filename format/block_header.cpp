#include "format/block_header.h"

#include <string_view>

#include "format/block_data.h"
#include "platform/ascii.h"

namespace {

// atoi's reading: blanks, a sign, the digits up to the first other
// character; -1 for a negative length.
int64_t AtoiLength(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && ascii::IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && ascii::IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
  return negative ? -1 : value;
}

// The value of decimal digits only; -1 for any other character.
int64_t DigitsLength(std::string_view text) {
  int64_t value = 0;
  for (const char c : text) {
    if (!ascii::IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

HRESULT formatted_read::ReadBlockHeader(IIoBuffer* buffer, BlockLengthRule rule, int64_t* length) {
  *length = -1;
  char c;
  HRESULT st = buffer->Read(&c);
  if (FAILED(st)) return st;
  if (c != '#' || st != IO_S_MORE_DATA) return E_UNEXPECTED;
  st = buffer->Read(&c);
  if (FAILED(st)) return st;
  if (!ascii::IsDigit(c)) return E_UNEXPECTED;
  const int32_t n = c - '0';
  if (n == 0) return rule == BlockLengthRule::kAtoi ? st : E_UNEXPECTED;
  if (st != IO_S_MORE_DATA) return E_UNEXPECTED;
  char digits[9];
  int32_t got = 0;
  st = buffer->Read(digits, n, &got, false);
  if (FAILED(st)) return st;
  if (got < n) return E_UNEXPECTED;
  const std::string_view text(digits, static_cast<size_t>(n));
  const int64_t stated = rule == BlockLengthRule::kAtoi ? AtoiLength(text) : DigitsLength(text);
  if (rule == BlockLengthRule::kDecimalDigits && stated < 0) return E_UNEXPECTED;
  // Refused before a byte of room is taken or of data read.
  if (stated > block_data::kMaxBlockBytes) return E_UNEXPECTED;
  *length = stated;
  return st;
}
