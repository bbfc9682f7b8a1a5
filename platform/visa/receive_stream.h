// The bytes a session received from its instrument and no reader has taken:
// one stream per session, in arrival order. Every reader takes from its
// head (the driver's formatted reads parse the held bytes in place), the
// connection appends at its tail, and a new command drops it all. Storage
// grows with what arrives, as growing bytes (platform/growing_bytes.h).
// What a failed read gives back on pages waits in front, as it is (a
// string read's still widened): it becomes the stream's storage when the
// stream is next looked at, so that a read ends at its deadline without a
// pass over what it took, and the bytes a new command drops cost nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/growing_bytes.h"
#include "platform/taken_bytes.h"

class ReceiveStream {
 public:
  // The bytes held, oldest first; valid until the next append or drop.
  std::string_view Held() {
    Settle();
    return {bytes_.Data() + head_, tail_ - head_};
  }
  std::size_t size() const { return front_.Count() + tail_ - head_; }
  bool empty() const { return size() == 0; }

  // Takes the first `count` held bytes (at most what is held).
  void Take(std::size_t count) {
    Settle();
    head_ += count < size() ? count : size();
    ++changes_;
  }
  // Copies the first `count` held bytes (at most what is held) into `dest`
  // and takes them.
  void TakeInto(char* dest, std::size_t count) {
    Settle();
    if (count > size()) count = size();
    if (count > 0) std::memcpy(dest, bytes_.Data() + head_, count);
    Take(count);
  }
  // Gives back the last byte taken, while it is still here: true when it
  // was.
  bool GiveBack() {
    Settle();
    if (head_ == 0) return false;
    --head_;
    ++changes_;
    return true;
  }
  // Puts `count` bytes, the last ones taken, back before the held ones:
  // a read that failed gives back what it took.
  void PutBack(const char* bytes, std::size_t count);
  // The same for what a read hands back: storage on pages becomes the
  // stream's, when the stream is next looked at, so only the held bytes
  // are copied, behind them, then, and widened bytes narrowed then.
  // Throws std::bad_alloc without room for them.
  void PutBack(TakenBytes&& taken);
  // Drops every byte held.
  void Clear() {
    front_ = TakenBytes();
    head_ = tail_ = 0;
    ++changes_;
  }
  // Changes whenever a byte is taken, given back or dropped: a reader that
  // keeps a position in the stream knows by it whether another moved it.
  uint64_t Mark() const { return changes_; }

  // Room at the tail for at least `count` more bytes; Commit tells how many
  // were written there. Held bytes move to the front first, the last byte
  // taken with them (so that it can still be given back).
  char* Room(std::size_t count);
  void Commit(std::size_t count) { tail_ += count; }
  void Append(const char* bytes, std::size_t count) {
    if (count == 0) return;
    std::memcpy(Room(count), bytes, count);
    Commit(count);
  }
  // The whole room after the held bytes, for a receive that takes what it
  // can.
  std::size_t RoomLeft() const { return bytes_.Size() - tail_; }

 private:
  // The storage's size is its room; a stream that cannot grow throws
  // std::bad_alloc.
  void Grow(std::size_t size);
  // Bytes waiting in front become the held bytes' storage.
  void Settle() {
    if (front_.Count() > 0) SettleFront();
  }
  // The storage in front becomes the stream's, the held bytes copied
  // behind.
  void SettleFront();

  TakenBytes front_;  // before the held bytes, with room for them behind
  GrowingBytes bytes_;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  uint64_t changes_ = 0;
};
