// Applies a per-operation timeout to the session and restores the previous
// one on every exit path.
#pragma once

#include <cstdint>

#include "session/io_session.h"

class CTimeoutGuard {
 public:
  // `timeout` <= -2 keeps the session's timeout; -1 and above apply for the
  // guard's life, but only when the current timeout could be read first.
  CTimeoutGuard(IIoSession* session, int32_t timeout);
  ~CTimeoutGuard();
  CTimeoutGuard(const CTimeoutGuard&) = delete;
  CTimeoutGuard& operator=(const CTimeoutGuard&) = delete;

 private:
  IIoSession* session_;
  int32_t saved_ = kKeepTimeout;
};
