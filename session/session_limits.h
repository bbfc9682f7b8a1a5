// The session's limits on memory that the instrument or a caller sizes.
// Storage grows with the data that arrives, at most one step ahead of it,
// and never past these limits; a request or a reply beyond them is refused
// with a report before anything is allocated or read. Block lengths and the
// room reserved for block data follow format/block_data.h, texts and lists
// of formatted reads format/read_limits.h.
#pragma once

#include <cstdint>
#include <string>

#include "format/read_limits.h"

namespace session_limits {

// The most bytes one read of bytes or of a whole reply as text delivers:
// the one text limit of every read.
constexpr int64_t kMaxReadBytes = read_limits::kMaxTextBytes;
// The largest read or write buffer capacity SetBufferSize accepts.
constexpr int32_t kMaxBufferBytes = int32_t{64} << 20;

// The detail of message 23 for a whole reply past kMaxReadBytes.
inline std::string ReplyOverLimitText() {
  return "The reply is longer than the limit of " + std::to_string(kMaxReadBytes) + " bytes.";
}

}  // namespace session_limits
