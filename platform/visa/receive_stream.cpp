#include "platform/visa/receive_stream.h"

#include <algorithm>
#include <new>
#include <utility>

void ReceiveStream::Grow(std::size_t size) {
  if (!bytes_.Resize(size)) throw std::bad_alloc();
}

char* ReceiveStream::Room(std::size_t count) {
  Settle();
  // Keep one byte before the head, the last one taken.
  const std::size_t keep = head_ > 0 ? head_ - 1 : 0;
  if (keep > 0 && (head_ == tail_ || keep * 2 >= bytes_.Size() || bytes_.Size() - tail_ < count)) {
    std::memmove(bytes_.Data(), bytes_.Data() + keep, tail_ - keep);
    tail_ -= keep;
    head_ -= keep;
  }
  if (bytes_.Size() - tail_ < count) Grow(std::max(bytes_.Size() * 2, tail_ + count));
  return bytes_.Data() + tail_;
}

void ReceiveStream::PutBack(const char* bytes, std::size_t count) {
  Settle();
  if (count == 0) return;
  if (head_ < count) {
    // Room before the head: the held bytes move up.
    const std::size_t shift = count - head_;
    if (bytes_.Size() < tail_ + shift) Grow(tail_ + shift);
    std::memmove(bytes_.Data() + head_ + shift, bytes_.Data() + head_, tail_ - head_);
    head_ += shift;
    tail_ += shift;
  }
  head_ -= count;
  std::memmove(bytes_.Data() + head_, bytes, count);
  ++changes_;
}

void ReceiveStream::PutBack(TakenBytes&& taken) {
  Settle();
  if (taken.Count() == 0) return;
  if (!taken.OnPages()) {
    const GrowingBytes bytes = std::move(taken).Narrow();
    return PutBack(bytes.Data(), bytes.Size());  // a few bytes: copied
  }
  if (!taken.Reserve(taken.Count() + size())) throw std::bad_alloc();
  front_ = std::move(taken);
  ++changes_;
}

void ReceiveStream::SettleFront() {
  // The room was taken when the bytes came back: this needs no memory,
  // and the bytes held stay the same.
  GrowingBytes bytes = std::move(front_).Narrow();
  const std::size_t count = bytes.Size();
  const std::size_t held = tail_ - head_;
  if (!bytes.Resize(count + held)) throw std::bad_alloc();  // never: the room is there
  if (held > 0) std::memcpy(bytes.Data() + count, bytes_.Data() + head_, held);
  bytes.Trim(count + held);
  bytes_ = std::move(bytes);
  head_ = 0;
  tail_ = count + held;
}
