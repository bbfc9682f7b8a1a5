// The header of an IEEE 488.2 definite-length block: "#", one digit n, then
// n characters that state the length of the data in bytes.
#pragma once

#include <cstdint>
#include <string>

#include "format/io_buffer.h"

// The most data bytes a definite block can announce: one digit counts the
// length digits, so there are at most nine of them.
constexpr int64_t kMaxDefiniteBlockBytes = 999'999'999;
// Why a block of `bytes` data bytes is no definite block: "<bytes> bytes
// are more than the 999999999 a definite block can announce".
std::string DefiniteBlockTooLongText(int64_t bytes);

// How a block reader takes the length from the n characters.
enum class BlockLengthRule : uint8_t {
  // As atoi reads them; "#0" and a negative length leave it unstated.
  kAtoi,
  // n from 1 to 9 and n decimal digits; any other header is refused.
  kDecimalDigits,
};

// What a block reader accepts of a header.
struct BlockHeaderRule {
  BlockLengthRule length = BlockLengthRule::kAtoi;
  // Everything before the first "#" is passed over, also across replies.
  bool seekHash = false;
};

namespace formatted_read {

// The one reader of block headers: reads a header by `rule` into `*length`
// (-1: unstated). As soon as its bytes are in, before a byte of data is
// read, a header that breaks the rule or ends with the reply is refused
// with E_UNEXPECTED, and one that states more than
// read_bounds::kMaxBlockBytes with IO_E_BLOCK_OVER_LIMIT (`*length` is then
// the length it states). Returns a failure or the status after the header
// (see EndOfHeader).
HRESULT ReadBlockHeader(IIoBuffer* buffer, BlockHeaderRule rule, int64_t* length);

// The steps every reader of a header takes, so that the length is judged
// as soon as the header's bytes are in: a text read's transfer waits for a
// whole buffer or the terminator, which a header followed by endless data
// never sends.
//
// Before the first byte: what is left of a reply that has ended (its
// terminator) is dropped, so that the header is read from the next one.
HRESULT StartOfHeader(IIoBuffer& buffer);
// One byte of the header (IIoBuffer::ReadOneByte: held bytes first, else
// a transfer of this one byte with the read terminator on, so that a line
// feed ends the reply for the buffer too). Returns a failure, the status
// after the byte, or S_FALSE (and '\0') when the reply ended before it: a
// line feed, which ends a text transfer, ends it here too.
HRESULT ReadHeaderByte(IIoBuffer& buffer, char* c);
// Once the header is judged, with `status` that of its last byte: the
// first transfer of what follows as a text read makes it, so that a short
// block arrives with its terminator and the reply is seen to end. Returns
// a failure or the status after the header.
HRESULT EndOfHeader(IIoBuffer& buffer, HRESULT status);

}  // namespace formatted_read
