// The growing read of the session's pieces, which go on while they answer
// IO_S_MORE_DATA.
#pragma once

#include <utility>

#include "format/io_buffer.h"
#include "platform/growing_read.h"

namespace growing_read {

template <class Storage, class ReadPiece>
HRESULT Read(Storage& storage, int64_t limit, int32_t piece, ReadPiece&& read) {
  return Read(storage, limit, piece, IO_S_MORE_DATA, std::forward<ReadPiece>(read));
}

}  // namespace growing_read
