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
