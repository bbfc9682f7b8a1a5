// The bytes a read that failed took, handed back for the next read, in
// growing bytes whose storage the taker may keep whole. They are either the
// storage's first Count() bytes, or still widened as a string read holds
// them, a code unit a byte from an offset on. Narrow() makes widened bytes
// bytes in place (a byte never lands past its own unit), so the pass over
// them is made only once they are next read, and never for bytes dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/growing_bytes.h"

class TakenBytes {
 public:
  TakenBytes() = default;
  // Plain bytes: all of `bytes`.
  explicit TakenBytes(GrowingBytes bytes) : storage_(std::move(bytes)), count_(storage_.Size()) {}
  // `count` bytes widened, their units from byte `unitsAt` of `units` on.
  TakenBytes(GrowingBytes units, std::size_t unitsAt, std::size_t count)
      : storage_(std::move(units)), count_(count), unitsAt_(unitsAt) {}
  TakenBytes(TakenBytes&& other) noexcept { *this = std::move(other); }
  TakenBytes& operator=(TakenBytes&& other) noexcept {
    storage_ = std::move(other.storage_);
    count_ = std::exchange(other.count_, 0);
    unitsAt_ = std::exchange(other.unitsAt_, kPlain);
    return *this;
  }

  std::size_t Count() const { return count_; }
  bool Widened() const { return unitsAt_ != kPlain; }
  bool OnPages() const { return storage_.OnPages(); }

  // Room for `bytes` once narrowed, taken now so that Narrow and what
  // follows it need no memory; false without memory, nothing changed.
  bool Reserve(std::size_t bytes) { return bytes <= storage_.Size() || storage_.Resize(bytes); }
  // The bytes as plain growing bytes of Count() bytes, narrowed in place
  // where they were widened; any room taken stays. This left empty.
  GrowingBytes Narrow() &&;

 private:
  static constexpr std::size_t kPlain = SIZE_MAX;

  GrowingBytes storage_;
  std::size_t count_ = 0;
  std::size_t unitsAt_ = kPlain;
};
