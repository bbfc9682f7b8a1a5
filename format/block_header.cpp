/*
 * Reads a block header byte by byte and judges its length before the data are read.
 * ReadBlockHeader drives the steps: StartOfHeader, ReadHeaderByte for each character, then
 * EndOfHeader. The status of each byte is carried forward, because a header whose reply ends too
 * early must be refused.
 */
#include "format/block_header.h"

#include <string>
#include <string_view>

#include "format/read_bounds.h"
#include "platform/ascii.h"
#include "platform/number_text.h"

namespace {

// atoi's reading: blanks, a sign, the digits up to the first other
// character; -1 for a negative length.
int64_t AtoiLength(std::string_view text) {
  const number_text::Parsed<int64_t> parsed = number_text::ParseInt64(text);
  return parsed.negative ? -1 : parsed.value;
}

// The value of decimal digits only; -1 for any other character.
int64_t DigitsLength(std::string_view text) {
  // The caller passes at most nine characters, so the sum cannot overflow.
  int64_t value = 0;
  for (const char c : text) {
    if (!ascii::IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string DefiniteBlockTooLongText(int64_t bytes) {
  return std::to_string(bytes) + " bytes are more than the " + std::to_string(kMaxDefiniteBlockBytes) +
         " a definite block can announce";
}

HRESULT formatted_read::StartOfHeader(IIoBuffer& buffer) {
  char none;
  const HRESULT st = buffer.Read(&none, 0, nullptr, false);
  if (FAILED(st) || st == IO_S_MORE_DATA) return st;
  return buffer.FlushRead();
}

HRESULT formatted_read::ReadHeaderByte(IIoBuffer& buffer, char* c) {
  int32_t got = 0;
  const HRESULT st = buffer.ReadOneByte(c, &got);
  if (FAILED(st)) return st;
  if (got == 1 && *c != '\n') return st;
  *c = '\0';
  return S_FALSE;
}

HRESULT formatted_read::EndOfHeader(IIoBuffer& buffer, HRESULT status) {
  if (status != IO_S_MORE_DATA) return status;
  char next;
  int32_t got = 0;
  status = buffer.Read(&next, 1, &got, false);
  if (FAILED(status) || got == 0) return status;
  // The byte read ahead belongs to the data, so it goes back for the next read. IO_S_MORE_DATA is
  // then returned even if that read reached the reply's end, since this byte is still to come.
  const HRESULT back = buffer.PushBack();
  return FAILED(back) ? back : IO_S_MORE_DATA;
}

HRESULT formatted_read::ReadBlockHeader(IIoBuffer* buffer, BlockHeaderRule rule, int64_t* length) {
  *length = -1;
  HRESULT st = StartOfHeader(*buffer);
  if (FAILED(st)) return st;
  char c;
  do {
    // S_FALSE is no failure and leaves '\0' in c, so a seek carries on past the end of a reply,
    // while without seekHash the test below refuses it.
    if (FAILED(st = ReadHeaderByte(*buffer, &c))) return st;
  } while (rule.seekHash && c != '#');
  if (c != '#' || st != IO_S_MORE_DATA) return E_UNEXPECTED;
  if (FAILED(st = ReadHeaderByte(*buffer, &c))) return st;
  if (!ascii::IsDigit(c)) return E_UNEXPECTED;
  const int32_t n = c - '0';
  const bool atoi = rule.length == BlockLengthRule::kAtoi;
  // Under kAtoi, "#0" keeps the -1 set at the start, which means unstated.
  if (n == 0) return atoi ? EndOfHeader(*buffer, st) : E_UNEXPECTED;
  char digits[9];
  for (int32_t i = 0; i < n; ++i) {
    // Tested before each read, so a reply that ends inside the length is refused instead of the
    // next reply being read as digits.
    if (st != IO_S_MORE_DATA) return E_UNEXPECTED;
    if (FAILED(st = ReadHeaderByte(*buffer, &digits[i]))) return st;
    if (st == S_FALSE || (!atoi && !ascii::IsDigit(digits[i]))) return E_UNEXPECTED;
  }
  const std::string_view text(digits, static_cast<size_t>(n));
  const int64_t stated = atoi ? AtoiLength(text) : DigitsLength(text);
  // Under kAtoi a negative length passes as -1, unstated.
  if (!atoi && stated < 0) return E_UNEXPECTED;
  *length = stated;
  // Refused before a byte of room is taken or of data read.
  if (stated > read_bounds::kMaxBlockBytes) return IO_E_BLOCK_OVER_LIMIT;
  return EndOfHeader(*buffer, st);
}
