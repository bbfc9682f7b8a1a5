// The header of an IEEE 488.2 definite-length block: "#", one digit n, then
// n characters that state the length of the data in bytes.
#pragma once

#include <cstdint>

#include "format/io_buffer.h"

// How a block reader takes the length from the n characters.
enum class BlockLengthRule : uint8_t {
  // As atoi reads them; "#0" and a negative length leave it unstated.
  kAtoi,
  // n from 1 to 9 and n decimal digits; any other header is refused.
  kDecimalDigits,
};

namespace formatted_read {

// Reads a block header by `rule` into `*length` (-1: unstated). A header
// that breaks the rule, ends with the reply, or states more than
// block_data::kMaxBlockBytes is refused with E_UNEXPECTED before a byte of
// data is read. Returns a failure or the status of the last read.
HRESULT ReadBlockHeader(IIoBuffer* buffer, BlockLengthRule rule, int64_t* length);

}  // namespace formatted_read
