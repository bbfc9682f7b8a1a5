// The one read whose storage grows with what arrives, never with what a
// count or a peer claims: pieces are read into the storage's end until one
// ends the reply, the limit is reached, or a read fails.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "platform/safearray.h"

namespace growing_read {

// Bytes per piece: the storage grows with what arrives, a piece at a time,
// not with what was asked for.
constexpr int32_t kPiece = 64 << 10;

// What a growing read reads into: Size bytes at Data, which Resize changes
// (false when it cannot grow).
class Storage {
 public:
  virtual size_t Size() const = 0;
  virtual char* Data() = 0;
  virtual bool Resize(size_t size) = 0;

 protected:
  ~Storage() = default;
};

// A std::string as the storage.
class TextStorage final : public Storage {
 public:
  explicit TextStorage(std::string* text) : text_(text) { text_->clear(); }
  size_t Size() const override { return text_->size(); }
  char* Data() override { return text_->data(); }
  bool Resize(size_t size) override {
    try {
      text_->resize(size);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

 private:
  std::string* text_;
};

// A new one-dimensional byte array as the storage: its data grow with what
// comes, by doubling up to `most` bytes (so that a long read does not copy
// its bytes again at every piece), and the caller takes the array as it
// is, holding what came.
class ByteArrayStorage final : public Storage {
 public:
  explicit ByteArrayStorage(int64_t most) : array_(SafeArrayCreateVector(VT_UI1, 0, 0)), most_(most) {}
  bool Made() const { return static_cast<bool>(array_); }
  size_t Size() const override { return size_; }
  char* Data() override { return static_cast<char*>(array_.Get()->pvData); }
  bool Resize(size_t size) override {
    if (size > room_) {
      const int64_t doubled = std::max<int64_t>(static_cast<int64_t>(size), static_cast<int64_t>(room_) * 2);
      if (!Redim(static_cast<size_t>(std::min(doubled, std::max<int64_t>(most_, static_cast<int64_t>(size))))))
        return false;
    }
    size_ = size;
    return true;
  }
  SAFEARRAY* Detach() {
    if (room_ != size_ && !Redim(size_)) return nullptr;
    return array_.Detach();
  }

 private:
  bool Redim(size_t room) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(room), 0};
    if (FAILED(SafeArrayRedim(array_.Get(), &bound))) return false;
    room_ = room;
    return true;
  }

  SafeArray array_;
  int64_t most_;
  size_t size_ = 0;  // bytes that came
  size_t room_ = 0;  // the array's elements
};

// Reads pieces of at most `piece` bytes into `storage` (Size, Data and
// Resize, which answers false when it cannot grow) until `limit` bytes
// came or a piece's status is other than `more`. `read(dest, count, &got)`
// reads one piece: `more` while the reply goes on. The storage ends holding
// what came. Returns the last piece's status (`more` when the limit
// stopped the read), or E_OUTOFMEMORY.
template <class Storage, class ReadPiece>
HRESULT Read(Storage& storage, int64_t limit, int32_t piece, HRESULT more, ReadPiece&& read) {
  HRESULT hr = more;
  while (hr == more && static_cast<int64_t>(storage.Size()) < limit) {
    const size_t had = storage.Size();
    const auto count = static_cast<int32_t>(std::min<int64_t>(piece, limit - static_cast<int64_t>(had)));
    if (!storage.Resize(had + static_cast<size_t>(count))) {
      storage.Resize(had);
      return E_OUTOFMEMORY;
    }
    int32_t got = 0;
    hr = read(storage.Data() + had, count, &got);
    storage.Resize(had + (SUCCEEDED(hr) ? static_cast<size_t>(std::clamp(got, 0, count)) : 0));
  }
  return hr;
}

}  // namespace growing_read
