// The one read whose storage grows with what arrives, never with what a
// count or a peer claims: pieces are read into the storage's end until one
// ends the reply, the limit is reached, or a read fails.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "platform/growing_bytes.h"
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
  // The bytes when they are growing bytes, whose storage a read that
  // fails hands back whole; else null.
  virtual GrowingBytes* Bytes() { return nullptr; }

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

// A new one-dimensional byte array as the storage: the bytes gather as
// growing bytes (platform/growing_bytes.h: past their first MiB on pages
// that grow in place and are touched only where bytes are written), and
// the array the caller takes has their storage as its data. So growing
// fills nothing and copies at most that first MiB, and at its peak the
// read holds what came once.
class ByteArrayStorage final : public Storage {
 public:
  size_t Size() const override { return bytes_.Size(); }
  char* Data() override { return bytes_.Data(); }
  bool Resize(size_t size) override { return bytes_.Resize(size); }
  GrowingBytes* Bytes() override { return &bytes_; }
  // The array of the bytes that came; null without memory.
  SAFEARRAY* Detach() { return SafeArrayCreateVectorOf(std::move(bytes_)); }

 private:
  GrowingBytes bytes_;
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
