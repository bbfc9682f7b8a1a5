// Gives one formatted-I/O buffer of the session another capacity for a
// scope and sets the former one back: by Restore, whose result the caller
// may report, or else when the scope ends. A capacity that cannot be read
// is neither changed nor restored. Setting a capacity flushes that buffer
// first (session/io_session.h).
#pragma once

#include <cstdint>
#include <optional>

#include "session/io_session.h"
#include "session/kept_error_info.h"

class CBufferCapacityGuard {
 public:
  // The buffers by their SetBufferSize masks.
  enum class Buffer : int32_t { Read = 0, Write = 1 };

  CBufferCapacityGuard(IIoSession& session, Buffer buffer) : session_(session), buffer_(buffer) {}
  ~CBufferCapacityGuard() {
    if (!saved_) return;
    CKeptErrorInfo keep;
    Restore();
  }
  CBufferCapacityGuard(const CBufferCapacityGuard&) = delete;
  CBufferCapacityGuard& operator=(const CBufferCapacityGuard&) = delete;

  // Saves the current capacity and applies `size`. The result of applying
  // it is the session's, ignored here as a capacity is a matter of speed.
  void Apply(int32_t size) {
    int32_t current = 0;
    const HRESULT read = buffer_ == Buffer::Read ? session_.GetReadBufferSize(&current)
                                                 : session_.GetWriteBufferSize(&current);
    if (FAILED(read)) return;
    saved_ = current;
    session_.SetBufferSize(static_cast<int32_t>(buffer_), size);
  }

  // Sets the saved capacity back, once; S_OK when nothing was saved.
  HRESULT Restore() {
    if (!saved_) return S_OK;
    const int32_t size = *saved_;
    saved_.reset();
    return session_.SetBufferSize(static_cast<int32_t>(buffer_), size);
  }

 private:
  IIoSession& session_;
  const Buffer buffer_;
  std::optional<int32_t> saved_;
};
