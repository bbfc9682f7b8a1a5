// The one deadline mechanism of the driver's session operations: applies a
// per-operation timeout to the session and restores the previous one on
// every exit path. It also bounds the operation as a whole: the
// outermost guard of an operation starts its deadline (now plus the
// timeout in force), and a guard inside it with a timeout of its own can
// only bring the deadline nearer.
#pragma once

#include <cstdint>

#include "session/call_deadline.h"
#include "session/io_session.h"

class CIoSession;

class CTimeoutGuard {
 public:
  // `timeout` <= -2 keeps the session's timeout; -1 and above apply for the
  // guard's life, but only when the current timeout could be read first.
  CTimeoutGuard(CIoSession* session, int32_t timeout);
  ~CTimeoutGuard();
  CTimeoutGuard(const CTimeoutGuard&) = delete;
  CTimeoutGuard& operator=(const CTimeoutGuard&) = delete;

 private:
  CIoSession* session_;
  int32_t saved_ = kKeepTimeout;
  IoDeadline savedDeadline_;
};
