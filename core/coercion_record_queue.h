// The driver's coercion records, oldest first, up to a capacity. This
// driver coerces no value itself, so nothing adds to the queue; the root
// owns it and its items reach it through the root.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class CoercionRecordQueue {
 public:
  explicit CoercionRecordQueue(int32_t capacity) : capacity_(capacity) {}

  int32_t Capacity() const { return capacity_; }
  bool Empty() const { return records_.empty(); }
  // Removes and answers the oldest record; empty when there is none.
  std::string TakeOldest() {
    if (records_.empty()) return {};
    std::string oldest = std::move(records_.front());
    records_.pop_front();
    return oldest;
  }

 private:
  std::deque<std::string> records_;
  int32_t capacity_;
};
