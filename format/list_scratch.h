// Room for the elements of a list read whose length is not known ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "format/read_handlers.h"
#include "platform/safearray.h"
#include "platform/thread_kept.h"

namespace formatted_read {

// The room is kept by the thread between reads: a long list grows it once,
// not on every read, and the array handed over is allocated once at its
// final size. Without that, each read of a long list grew a fresh array
// step by step, and the memory freed behind it went back to the system and
// was faulted in again by the next read. A reader nested in another's
// lifetime finds no kept room and takes its own.
class ListScratch {
 public:
  ListScratch() : room_(TakeKept()) {}
  ListScratch(const ListScratch&) = delete;
  ListScratch& operator=(const ListScratch&) = delete;
  ~ListScratch() { Keep(room_); }

  std::byte* Bytes() const { return room_.bytes; }
  int64_t Capacity() const { return room_.capacity; }

  // Room for at least `bytes` bytes, doubling; false when it cannot grow.
  bool Reserve(int64_t bytes) {
    if (bytes <= room_.capacity) return true;
    int64_t grown = room_.capacity < kFirstRoom ? kFirstRoom : room_.capacity;
    while (grown < bytes) grown *= 2;
    void* moved = std::realloc(room_.bytes, static_cast<std::size_t>(grown));
    if (moved == nullptr) return false;
    room_ = {static_cast<std::byte*>(moved), grown};
    return true;
  }

  // A new SAFEARRAY of the first `count` elements of type T.
  template <class T>
  HRESULT Finish(int32_t count, SAFEARRAY** out) const {
    SAFEARRAY* array = SafeArrayCreateVectorUnset(kVarTypeOf<T>, static_cast<ULONG>(count));
    if (array == nullptr) return E_OUTOFMEMORY;
    if (count > 0) std::memcpy(array->pvData, room_.bytes, static_cast<std::size_t>(count) * sizeof(T));
    *out = array;
    return S_OK;
  }

 private:
  struct Room {
    std::byte* bytes = nullptr;
    int64_t capacity = 0;
  };
  static constexpr int64_t kFirstRoom = 4096;
  // Larger room (lists of over two million doubles) is given back after
  // the read that needed it, so an idle thread keeps at most this much.
  static constexpr int64_t kKeptAtMost = int64_t{16} << 20;

  struct Kept {
    Room room;
    ~Kept() { std::free(room.bytes); }
  };
  // Null when the thread cannot keep room: the reader's room is its own.
  static Kept* ThreadsKept() {
    constinit thread_local ThreadKept<Kept> kept;
    return kept.Get();
  }
  static Room TakeKept() {
    Kept* const kept = ThreadsKept();
    if (kept == nullptr) return {};
    const Room room = kept->room;
    kept->room = {};
    return room;
  }
  static void Keep(Room room) {
    Kept* const kept = ThreadsKept();
    if (kept == nullptr || room.capacity > kKeptAtMost || kept->room.bytes != nullptr) {
      std::free(room.bytes);
      return;
    }
    kept->room = room;
  }

  Room room_;
};

}  // namespace formatted_read
