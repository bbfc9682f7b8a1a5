// Where the character readers of the read engine take their bytes from:
// the byte source itself, one virtual read per byte, or, when the source
// offers them (IReplyWindow), the bytes of the current reply that it
// already holds, parsed in place, with a read of the source only where
// they run out. The same reader code runs on both, so both consume exactly
// the same bytes with the same statuses.
#pragma once

#include <cstddef>
#include <string_view>
#include <typeinfo>

#include "format/io_buffer.h"
#include "format/read_bounds.h"

// An optional second face of an IIoBuffer, found with ReplyWindowOf.
class IReplyWindow {
 public:
  // The bytes of the current reply that the source holds and has not
  // delivered yet; `*endsReply` is true when the last of them is the last
  // byte of the reply. Empty when the next read must fetch.
  virtual std::string_view HeldBytes(bool* endsReply) = 0;
  // Delivers the first `count` held bytes as `count` single reads would.
  virtual void DeliverHeld(size_t count) = 0;

 protected:
  ~IReplyWindow() = default;
};

namespace formatted_read {

class BufferSource {
 public:
  explicit BufferSource(IIoBuffer* buffer) : buffer_(buffer) {}
  HRESULT Get(char* c) { return buffer_->Read(c); }
  HRESULT GiveBack() { return buffer_->PushBack(); }

 private:
  IIoBuffer* buffer_;
};

// The held bytes first, each as a single read would give it; where they
// run out, the bytes taken are delivered and the next byte is read from
// the buffer (which fetches the next transfer), and the bytes held after it
// follow. Deliver() hands over what was taken at the end.
class WindowSource {
 public:
  WindowSource(IIoBuffer* buffer, IReplyWindow* window) : buffer_(buffer), window_(window) { Hold(); }
  HRESULT Get(char* c) {
    if (next_ < held_.size()) {
      *c = held_[next_++];
      fromBuffer_ = false;
      return next_ < held_.size() || !ends_ ? IO_S_MORE_DATA : IO_S_END_OF_REPLY;
    }
    Deliver();
    const HRESULT hr = buffer_->Read(c);
    fromBuffer_ = true;
    Hold();
    return hr;
  }
  HRESULT GiveBack() {
    if (!fromBuffer_ && next_ > 0) {
      --next_;
      return S_OK;
    }
    Deliver();
    const HRESULT hr = buffer_->PushBack();
    return hr;
  }
  void Deliver() {
    if (next_ > 0) window_->DeliverHeld(next_);
    held_.remove_prefix(next_);
    next_ = 0;
  }

 private:
  void Hold() {
    held_ = window_->HeldBytes(&ends_);
    next_ = 0;
  }

  IIoBuffer* buffer_;
  IReplyWindow* window_;
  std::string_view held_;
  bool ends_ = false;
  bool fromBuffer_ = false;
  size_t next_ = 0;
};

// The buffer's IReplyWindow, or null. The cross-cast is looked up once per
// dynamic type and thread: for one most-derived type the window lies at a
// fixed distance from the IIoBuffer.
inline IReplyWindow* ReplyWindowOf(IIoBuffer* buffer) {
  struct Found {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool has = false;
  };
  thread_local Found last;
  const std::type_info& type = typeid(*buffer);
  if (last.type != &type) {
    IReplyWindow* window = dynamic_cast<IReplyWindow*>(buffer);
    last.has = window != nullptr;
    if (last.has) last.offset = reinterpret_cast<char*>(window) - reinterpret_cast<char*>(buffer);
    last.type = &type;
    return window;
  }
  return last.has ? reinterpret_cast<IReplyWindow*>(reinterpret_cast<char*>(buffer) + last.offset) : nullptr;
}

// Runs `read(source)` over the window's held bytes and the buffer, or over
// the buffer alone when it has no window.
template <class Read>
HRESULT ReadFromHeldOrBuffer(IIoBuffer* buffer, IReplyWindow* window, Read&& read) {
  if (window == nullptr) {
    BufferSource source(buffer);
    return read(source);
  }
  WindowSource source(buffer, window);
  const HRESULT hr = read(source);
  source.Deliver();
  return hr;
}

}  // namespace formatted_read
