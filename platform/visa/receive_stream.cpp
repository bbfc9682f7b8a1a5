#include "platform/visa/receive_stream.h"

#include <algorithm>

char* ReceiveStream::Room(std::size_t count) {
  // Keep one byte before the head, the last one taken.
  const std::size_t keep = head_ > 0 ? head_ - 1 : 0;
  if (keep > 0 && (head_ == tail_ || keep * 2 >= bytes_.size() || bytes_.size() - tail_ < count)) {
    std::memmove(bytes_.data(), bytes_.data() + keep, tail_ - keep);
    tail_ -= keep;
    head_ -= keep;
  }
  if (bytes_.size() - tail_ < count) bytes_.resize(std::max(bytes_.size() * 2, tail_ + count));
  return bytes_.data() + tail_;
}

void ReceiveStream::PutBack(const char* bytes, std::size_t count) {
  if (count == 0) return;
  if (head_ < count) {
    // Room before the head: the held bytes move up.
    const std::size_t shift = count - head_;
    bytes_.resize(std::max(bytes_.size(), tail_ + shift));
    std::memmove(bytes_.data() + head_ + shift, bytes_.data() + head_, tail_ - head_);
    head_ += shift;
    tail_ += shift;
  }
  head_ -= count;
  std::memmove(bytes_.data() + head_, bytes, count);
  ++changes_;
}
