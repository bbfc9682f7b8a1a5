#include "platform/paged_text.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

#include "platform/text_codec.h"

namespace growing_read {

void PagedText::Expect(size_t most) {
  if (most <= (SIZE_MAX - kHeader - 3) / 2) block_.ReserveForUpTo(kHeader + 2 * most + 3);
}

char* PagedText::Room(size_t count) {
  if (!block_.ResizeToWrite(kHeader + 2 * (size_ + count))) return nullptr;
  if (count > pieceRoom_) {
    // Three bytes more: TakeAsBstr decodes a window of the piece's room and
    // the three bytes a character may run past it.
    piece_.reset(new (std::nothrow) char[count + 3]);
    pieceRoom_ = piece_ ? count : 0;
    if (!piece_) return nullptr;
  }
  return piece_.get();
}

void PagedText::Commit(size_t count) {
  char16_t* out = Units() + size_;
  const char* in = piece_.get();
  size_t ascii = 0;
  if (firstOutside_ == SIZE_MAX) {
    ascii = WidenAscii(std::string_view(in, count), out);
    if (ascii < count) firstOutside_ = size_ + ascii;
  }
  for (size_t k = ascii; k < count; ++k) out[k] = static_cast<unsigned char>(in[k]);
  size_ += count;
  block_.Resize(kHeader + 2 * size_);
}

void PagedText::Clear() {
  block_ = GrowingBytes();
  size_ = 0;
  firstOutside_ = SIZE_MAX;
}

TakenBytes PagedText::TakeBytes() {
  TakenBytes taken(std::move(block_), kHeader, size_);
  Clear();
  return taken;
}

BSTR PagedText::TakeAsBstr() {
  if (!block_.Resize(kHeader + 2 * size_)) return nullptr;
  char16_t* const units = Units();
  size_t count = size_;
  if (firstOutside_ < size_) {
    // A window of the units at a time is narrowed into the piece, with the
    // three bytes past it that a character may take, and decoded over the
    // units it came from: the units a part gives never outnumber its bytes,
    // so they never reach a unit not narrowed yet.
    const size_t window = pieceRoom_;
    char16_t* out = units + firstOutside_;
    for (size_t i = firstOutside_; i < size_;) {
      const size_t n = std::min(size_ - i, window + 3);
      NarrowBytes(units + i, n, piece_.get());
      size_t decoded = 0;
      out = DecodeUtf8Part(std::string_view(piece_.get(), n), decoded, std::min(n, window), out);
      i += decoded;
    }
    count = static_cast<size_t>(out - units);
  }
  BSTR text = SysAllocStringOn(std::move(block_), count);
  Clear();
  return text;
}

}  // namespace growing_read
