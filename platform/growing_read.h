// The one read whose storage grows with what arrives, never with what a
// count or a peer claims: pieces are read into the storage's room until one
// ends the reply, the limit is reached, or a read fails.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/growing_bytes.h"
#include "platform/safearray.h"
#include "platform/taken_bytes.h"

namespace growing_read {

// Bytes per piece: the storage grows with what arrives, a piece at a time,
// not with what was asked for.
constexpr int32_t kPiece = 64 << 10;

// What a growing read reads into: the Size bytes held, Room for the next
// piece, which Commit adds to them.
class Storage {
 public:
  virtual size_t Size() const = 0;
  // The most bytes the read may bring, told before its first Room.
  virtual void Expect(size_t /*most*/) {}
  // A byte takes more room here than as a byte (a string's code units): a
  // read past its deadline gathers what is ready as bytes first, and lands
  // it here only if it completes the read.
  virtual bool Widens() const { return false; }
  // Where the next `count` bytes go; null when the storage cannot grow.
  virtual char* Room(size_t count) = 0;
  // The first `count` bytes put at the last Room are held from now on.
  virtual void Commit(size_t count) = 0;
  // Drops the bytes held.
  virtual void Clear() = 0;
  // The bytes held, handed over whole (platform/taken_bytes.h); the
  // storage left empty. What a read that fails gives back, at once: no
  // pass over the bytes. Throws std::bad_alloc without memory for them.
  virtual TakenBytes TakeBytes() = 0;

 protected:
  ~Storage() = default;
};

// A std::string as the storage.
class TextStorage final : public Storage {
 public:
  explicit TextStorage(std::string* text) : text_(text) { text_->clear(); }
  size_t Size() const override { return held_; }
  char* Room(size_t count) override {
    try {
      text_->resize(held_ + count);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return text_->data() + held_;
  }
  void Commit(size_t count) override {
    held_ += count;
    text_->resize(held_);
  }
  void Clear() override {
    text_->clear();
    held_ = 0;
  }
  TakenBytes TakeBytes() override {
    GrowingBytes bytes;
    if (!bytes.Resize(held_)) throw std::bad_alloc();
    if (held_ > 0) std::memcpy(bytes.Data(), text_->data(), held_);
    Clear();
    return TakenBytes(std::move(bytes));
  }

 private:
  std::string* text_;
  size_t held_ = 0;
};

// A new one-dimensional byte array as the storage: the bytes gather as
// growing bytes (platform/growing_bytes.h: past their first MiB on pages
// that grow in place and are touched only where bytes are written), and
// the array the caller takes has their storage as its data. So growing
// fills nothing and copies at most that first MiB, and at its peak the
// read holds what came once.
class ByteArrayStorage final : public Storage {
 public:
  size_t Size() const override { return held_; }
  char* Room(size_t count) override { return bytes_.ResizeToWrite(held_ + count) ? bytes_.Data() + held_ : nullptr; }
  void Commit(size_t count) override {
    held_ += count;
    bytes_.Resize(held_);
  }
  void Clear() override {
    held_ = 0;
    bytes_.Resize(0);
  }
  TakenBytes TakeBytes() override {
    bytes_.Resize(held_);
    held_ = 0;
    return TakenBytes(std::move(bytes_));
  }
  // The array of the bytes that came; null without memory.
  SAFEARRAY* Detach() {
    bytes_.Resize(held_);
    held_ = 0;
    return SafeArrayCreateVectorOf(std::move(bytes_));
  }

 private:
  GrowingBytes bytes_;
  size_t held_ = 0;
};

// Reads pieces of at most `piece` bytes into `storage` until `limit` bytes
// came or a piece's status is other than `more`. `read(dest, count, &got)`
// reads one piece: `more` while the reply goes on. The storage ends holding
// what came. Returns the last piece's status (`more` when the limit
// stopped the read), or E_OUTOFMEMORY.
template <class Storage, class ReadPiece>
HRESULT Read(Storage& storage, int64_t limit, int32_t piece, HRESULT more, ReadPiece&& read) {
  HRESULT hr = more;
  storage.Expect(static_cast<size_t>(std::max<int64_t>(limit, 0)));
  while (hr == more && static_cast<int64_t>(storage.Size()) < limit) {
    const auto count =
        static_cast<int32_t>(std::min<int64_t>(piece, limit - static_cast<int64_t>(storage.Size())));
    char* room = storage.Room(static_cast<size_t>(count));
    if (room == nullptr) return E_OUTOFMEMORY;
    int32_t got = 0;
    hr = read(room, count, &got);
    storage.Commit(SUCCEEDED(hr) ? static_cast<size_t>(std::clamp(got, 0, count)) : 0);
  }
  return hr;
}

}  // namespace growing_read
