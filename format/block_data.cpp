/*
 * Receives block data in pieces and reverses the bytes of multi-byte elements as they land.
 * Receive loops over the reads and hands each run of newly completed elements to SwapElements.
 * Drop sends its pieces through Receive into a small stack buffer, so skipped data follow the same
 * end rules.
 */
#include "format/block_data.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int64_t kDropPiece = 4096;  // bytes dropped per read

template <class U>
U Reversed(U v) {
  // The shift works on a promoted int, and the cast cuts off what passes 16 bits: 0x1234 gives
  // 0x123412, then 0x3412.
  if constexpr (sizeof(U) == 2)
    return static_cast<U>(v << 8 | v >> 8);  // vector code with SSE2 alone
  else if constexpr (sizeof(U) == 4)
    return __builtin_bswap32(v);
  else
    return __builtin_bswap64(v);
}

template <class U>
void SwapOne(unsigned char* at) {
  U v;
  std::memcpy(&v, at, sizeof v);
  v = Reversed(v);
  std::memcpy(at, &v, sizeof v);
}

// Elements in place as words when they are aligned (a loop the compiler
// turns into vector code), else one by one through copies.
template <class U>
void SwapEach(unsigned char* bytes, size_t count) {
  if (reinterpret_cast<uintptr_t>(bytes) % alignof(U) == 0) {
    typedef U __attribute__((may_alias)) Word;  // the elements may be of any type of this size
    auto* const words = reinterpret_cast<Word*>(bytes);
    for (size_t i = 0; i < count; ++i) words[i] = Reversed<U>(words[i]);
    return;
  }
  for (size_t i = 0; i < count; ++i) SwapOne<U>(bytes + i * sizeof(U));
}

}  // namespace

void block_data::SwapElements(void* data, size_t count, size_t size) {
  auto* bytes = static_cast<unsigned char*>(data);
  switch (size) {
    case 2: SwapEach<uint16_t>(bytes, count); break;
    case 4: SwapEach<uint32_t>(bytes, count); break;
    case 8: SwapEach<uint64_t>(bytes, count); break;
    default: break;
  }
}

HRESULT block_data::Receive(IIoBuffer& buffer, uint8_t* dest, int64_t bytes, const ReceiveRule& rule,
                            int64_t* got, HRESULT status) {
  const auto size = static_cast<int64_t>(rule.size);
  *got = 0;
  int64_t swapped = 0;  // bytes of whole elements already reversed
  while (*got < bytes) {
    const auto piece = static_cast<int32_t>(std::min(bytes - *got, kReceivePiece));
    int32_t delivered = 0;
    status = buffer.ReadBinary(dest + *got, piece, &delivered, false);
    if (FAILED(status)) return status;
    // Keeps a count outside the request from moving the offset backwards or past the piece.
    delivered = std::clamp(delivered, 0, piece);
    *got += delivered;
    if (rule.swap && size > 1) {
      // A read may split an element, so its first bytes wait for the rest: with size 4, 10 bytes
      // received reverse 8, and the next pass starts at offset 8.
      const int64_t whole = *got - *got % size;
      SwapElements(dest + swapped, static_cast<size_t>((whole - swapped) / size), rule.size);
      swapped = whole;
    }
    // An empty read ends the loop whatever its status, so it cannot spin. IO_S_MORE_DATA otherwise
    // keeps it going, even after a short piece.
    if (delivered == 0 || (status != IO_S_MORE_DATA && (delivered < piece || !rule.stated))) break;
  }
  return status;
}

HRESULT block_data::Drop(IIoBuffer& buffer, int64_t bytes, bool stated, int64_t* dropped, HRESULT status) {
  uint8_t piece[kDropPiece];
  *dropped = 0;
  while (*dropped < bytes) {
    const int64_t want = std::min(bytes - *dropped, kDropPiece);
    int64_t got = 0;
    status = Receive(buffer, piece, want, {.stated = stated}, &got, status);
    if (FAILED(status)) return status;
    *dropped += got;
    if (got < want || (!stated && status != IO_S_MORE_DATA)) break;
  }
  return status;
}
