// Printf, Scanf and Queryf over the instrument buffer.
#include <cstdarg>
#include <string>

#include "format/formatted_io.h"
#include "format/read_bounds.h"
#include "session/io_session_core.h"
#include "session/timeout_guard.h"

// The body of a variadic form: open and format checks, then `call` with the
// arguments that follow `last` as `&args`, under `timeout` (the session's
// own with kKeepTimeout).
#define VATOLBO_WITH_VARIADIC_ARGS(last, formats, timeout, call) \
  if (!IsOpen()) return NotConnected();                 \
  if (!(formats)) return E_POINTER;                     \
  CTimeoutGuard guard(this, timeout);                   \
  va_list args;                                         \
  va_start(args, last);                                 \
  const HRESULT hr = call;                              \
  va_end(args);                                         \
  return hr

// Replaces an over-limit status with a reported error and passes any other status through, success
// included, so it can wrap the result of a read directly. Without a reporter the caller still gets
// a failure, only with no text.
HRESULT CIoSession::RefuseReply(HRESULT status) {
  if (!read_bounds::IsOverLimit(status)) return status;
  IErrorReporter* reporter = Reporter();
  return reporter != nullptr ? reporter->ReportUnexpectedResponse(read_bounds::OverLimitText(status)) : E_UNEXPECTED;
}

// The over-limit test has to come first: further down, such a status would either leave without a
// text or be described as a format mismatch. Both cases end as E_UNEXPECTED, so callers tell them
// apart by the description alone.
HRESULT CIoSession::DescribedRead(HRESULT hr, const std::string& format) {
  if (read_bounds::IsOverLimit(hr)) return Described(E_UNEXPECTED, read_bounds::OverLimitText(hr));
  if (hr != E_UNEXPECTED) return hr;
  return Described(hr, "The reply does not hold what the read format '" + format + "' reads.");
}

// Only gathers the formatted text, so several calls can build one message. A failure goes through
// DropOutput, so that half a command is not left in front of the next one.
HRESULT CIoSession::VPrintfNoFlush(const std::string& format, va_list* args, int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  CTimeoutGuard guard(this, timeout);
  const HRESULT hr = CFormattedIo::FormattedWrite(buffer_.get(), formatter_, format, args);
  return FAILED(hr) ? DropOutput(hr) : hr;
}

HRESULT CIoSession::VPrintf(const std::string& format, va_list* args, int32_t timeout) {
  HRESULT hr = VPrintfNoFlush(format, args, timeout);
  if (SUCCEEDED(hr)) hr = FlushWrite(true, timeout);
  // The poll is handed a failed write or flush as well, and what it returns is the final result.
  return PollAfter(hr);
}

HRESULT CIoSession::PrintfNoFlush(const char* format, ...) {
  // The null check runs before the call expression, where the pointer becomes a std::string:
  // constructing one from null is undefined.
  VATOLBO_WITH_VARIADIC_ARGS(format, format != nullptr, kKeepTimeout,
                             VPrintfNoFlush(format, &args, kKeepTimeout));
}

HRESULT CIoSession::Printf(const char* format, ...) {
  VATOLBO_WITH_VARIADIC_ARGS(format, format != nullptr, kKeepTimeout,
                             VPrintf(format, &args, kKeepTimeout));
}

// Shared by the Scanf forms. Without `flush` the result goes back as it is and the rest of the
// reply stays for the next read; with it, a good read is followed by a discard of the rest and a
// failed one by DropReply.
HRESULT CIoSession::Scan(const std::string& format, va_list* args, int32_t timeout, bool flush) {
  if (!IsOpen()) return NotConnected();
  // One deadline for the read and the discard.
  CTimeoutGuard guard(this, timeout);
  const HRESULT hr = DescribedRead(
      CFormattedIo::FormattedRead(buffer_.get(), formatter_, format, args, blockLengthRule_), format);
  if (!flush) return hr;
  if (FAILED(hr)) return DropReply(hr);
  // The arguments are already filled here, yet a failed discard still makes the whole call fail.
  // kKeepTimeout leaves the guard's timeout in force instead of setting another.
  return FlushRead(kKeepTimeout);
}

HRESULT CIoSession::VScanfNoFlush(const std::string& format, va_list* args, int32_t timeout) {
  return Scan(format, args, timeout, false);
}

HRESULT CIoSession::VScanf(const std::string& format, va_list* args, int32_t timeout) {
  // Scan's guard is gone when it returns, so `timeout` does not cover this poll; ScanfWithTimeout
  // puts its guard around both.
  return PollAfter(Scan(format, args, timeout, true));
}

HRESULT CIoSession::ScanfNoFlush(const char* format, ...) {
  VATOLBO_WITH_VARIADIC_ARGS(format, format != nullptr, kKeepTimeout,
                             Scan(format, &args, kKeepTimeout, false));
}

HRESULT CIoSession::Scanf(const char* format, ...) {
  VATOLBO_WITH_VARIADIC_ARGS(format, format != nullptr, kKeepTimeout,
                             PollAfter(Scan(format, &args, kKeepTimeout, true)));
}

HRESULT CIoSession::ScanfWithTimeoutNoFlush(const char* format, int32_t timeout, ...) {
  // va_start needs the last named parameter, which is `timeout` here and not the format. There is
  // no poll, so Scan's own guard is enough to apply the timeout.
  VATOLBO_WITH_VARIADIC_ARGS(timeout, format != nullptr, kKeepTimeout,
                             Scan(format, &args, timeout, false));
}

HRESULT CIoSession::ScanfWithTimeout(const char* format, int32_t timeout, ...) {
  // The timeout covers the read, the discard and the poll.
  VATOLBO_WITH_VARIADIC_ARGS(timeout, format != nullptr, timeout,
                             PollAfter(Scan(format, &args, kKeepTimeout, true)));
}

HRESULT CIoSession::VQueryfNoPoll(const std::string& writeFormat, const std::string& readFormat, va_list* args,
                                  int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  CTimeoutGuard guard(this, timeout);
  // What is left of an earlier reply (and, when it had not ended, its rest
  // at the instrument) must not answer this query: the command's first
  // byte drops it without waiting for a rest that may never come.
  HRESULT hr = CFormattedIo::FormattedWrite(buffer_.get(), formatter_, writeFormat, args);
  if (FAILED(hr)) return DropOutput(hr);
  // Sends the command as a complete message before the reply is read. It runs inside the guard
  // above, so the time spent here shortens what is left for the reply.
  hr = FlushWrite(true, kKeepTimeout);
  if (FAILED(hr)) return hr;
  // Both formats draw on one argument list, passed by pointer so that the read goes on where the
  // write stopped. With one integer in the write format and one real in the read format, the
  // caller passes the integer, then the address for the real.
  return DescribedRead(
      CFormattedIo::FormattedRead(buffer_.get(), formatter_, readFormat, args, blockLengthRule_), readFormat);
}

HRESULT CIoSession::VQueryf(const std::string& writeFormat, const std::string& readFormat, va_list* args,
                            int32_t timeout) {
  return PollAfter(VQueryfNoPoll(writeFormat, readFormat, args, timeout));
}

HRESULT CIoSession::Queryf(const char* writeFormat, const char* readFormat, ...) {
  VATOLBO_WITH_VARIADIC_ARGS(readFormat, writeFormat != nullptr && readFormat != nullptr, kKeepTimeout,
                             VQueryf(writeFormat, readFormat, &args, kKeepTimeout));
}

HRESULT CIoSession::QueryfNoPoll(const char* writeFormat, const char* readFormat, ...) {
  VATOLBO_WITH_VARIADIC_ARGS(readFormat, writeFormat != nullptr && readFormat != nullptr, kKeepTimeout,
                             VQueryfNoPoll(writeFormat, readFormat, &args, kKeepTimeout));
}

HRESULT CIoSession::QueryfWithTimeout(const char* writeFormat, const char* readFormat, int32_t timeout, ...) {
  // The timeout covers the poll too.
  VATOLBO_WITH_VARIADIC_ARGS(timeout, writeFormat != nullptr && readFormat != nullptr, timeout,
                             VQueryf(writeFormat, readFormat, &args, kKeepTimeout));
}

HRESULT CIoSession::QueryfWithTimeoutNoPoll(const char* writeFormat, const char* readFormat, int32_t timeout,
                                            ...) {
  // VQueryfNoPoll guards the write and the read together and nothing follows it, so the timeout
  // can go inward; QueryfWithTimeout needs it on the outer guard.
  VATOLBO_WITH_VARIADIC_ARGS(timeout, writeFormat != nullptr && readFormat != nullptr, kKeepTimeout,
                             VQueryfNoPoll(writeFormat, readFormat, &args, timeout));
}

#undef VATOLBO_WITH_VARIADIC_ARGS
