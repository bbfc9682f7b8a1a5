// The data of IEEE 488.2 definite-length blocks, as every block reader
// receives them: the rule that reserves room ahead of the data, and the
// receive that reverses each piece of big-endian elements as it lands
// (while it is in the cache). The largest length a header may state is
// read_bounds::kMaxBlockBytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "format/io_buffer.h"

namespace block_data {

// Room for a block is reserved at most this far ahead of the data received.
constexpr int64_t kGrowthStep = int64_t{64} << 20;
// Bytes per read of block data (a multiple of every element size). Each
// read takes what the socket holds, up to this, so a large piece costs few
// reads while every recv's bytes are still swapped as they land.
constexpr int64_t kReceivePiece = int64_t{4} << 20;

// The room for the first `total` bytes of a block once `received` of them
// have come.
inline int64_t RoomFor(int64_t received, int64_t total) { return std::min(total, received + kGrowthStep); }

// Reverses the bytes of each of `count` elements of `size` bytes (2, 4 or
// 8; any other size leaves the bytes as they are).
void SwapElements(void* data, size_t count, size_t size);

// How block data are received.
struct ReceiveRule {
  size_t size = 1;     // bytes per element
  bool swap = false;   // the bytes of each whole element are reversed
  bool stated = true;  // a stated length, inside which the reply cannot end
};

// Reads up to `bytes` block bytes into `dest` in pieces, reversing each
// piece's whole elements as it lands; `dest` starts on an element. `*got`
// receives the bytes read. The reads go on while the reply goes on, and
// with a stated length also after a filled piece whose read said the reply
// ended (a line feed among the data may have ended that transfer). Returns
// a failure or the status of the last read (`status` when nothing was
// read).
HRESULT Receive(IIoBuffer& buffer, uint8_t* dest, int64_t bytes, const ReceiveRule& rule, int64_t* got,
                HRESULT status);

// Reads and drops up to `bytes` bytes as Receive reads them, in pieces of
// fixed size: with a stated length until every byte is in, a read fails or
// the reply ends before them. `*dropped` receives the bytes dropped.
// Returns a failure or the status of the last read (`status` when nothing
// was read).
HRESULT Drop(IIoBuffer& buffer, int64_t bytes, bool stated, int64_t* dropped, HRESULT status);

// Reads up to `bytes` block bytes as Receive does into `storage`, whose room
// grows by RoomFor as the data arrive: `storage.ReserveExactly(n)` makes room
// for at least n bytes, `storage.Bytes()` is its start. A reservation that
// fails returns `outOfMemory()`.
template <class Storage, class OutOfMemory>
HRESULT ReceiveGrowing(IIoBuffer& buffer, Storage& storage, int64_t bytes, const ReceiveRule& rule,
                       int64_t* got, HRESULT status, OutOfMemory&& outOfMemory) {
  *got = 0;
  for (;;) {
    const int64_t room = RoomFor(*got, bytes);
    if (FAILED(storage.ReserveExactly(room))) return outOfMemory();
    int64_t piece = 0;
    status = Receive(buffer, storage.Bytes() + *got, room - *got, rule, &piece, status);
    if (FAILED(status)) return status;
    *got += piece;
    if (*got < room || room == bytes) return status;
  }
}

}  // namespace block_data
