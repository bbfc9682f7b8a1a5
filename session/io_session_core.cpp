/*
 * Keeps the connection state of a session and wraps the raw transfers in an open check and a
 * status poll. Open installs a new instrument buffer together with the poller, reporter and
 * formatter, and Close drops all four. The buffer's presence is what counts as open, so operations
 * test it before they use the buffer or the poller. Flushes also hold a CTimeoutGuard, which sets
 * the deadline that CheckDeadline tests. Failures found here go through Reporter(), with a fixed
 * HRESULT where there is none.
 */
#include "session/io_session_core.h"

#include <new>

#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "session/error_reporting.h"
#include "session/instr_error_poller.h"
#include "session/timeout_guard.h"

CIoSession::~CIoSession() = default;

HRESULT CIoSession::NotConnected() {
  IErrorReporter* reporter = Reporter();
  return reporter != nullptr ? reporter->ReportNotInitialized("") : kNotConnected;
}

HRESULT CIoSession::CheckDeadline() {
  if (!deadline_.Passed()) return S_OK;
  IErrorReporter* reporter = Reporter();
  if (reporter == nullptr) return VATOLBO_HR(0x80044215u);  // message 43
  reporter->SetErrorDescription(S_OK, "timeout expired before the operation ended");
  return reporter->ReportIoTimeout("");
}

HRESULT CIoSession::CheckCount(int32_t count) {
  if (count >= 0) return S_OK;
  IErrorReporter* reporter = Reporter();
  return reporter != nullptr ? reporter->ReportCurrentInvalidValueInteger("lCount", count, "%d", "") : E_INVALIDARG;
}

HRESULT CIoSession::Described(HRESULT hr, std::string_view detail) {
  IErrorReporter* reporter = Reporter();
  if (hr != E_UNEXPECTED || reporter == nullptr) return hr;
  ComPtr<IErrorInfo> present;
  // GetErrorInfo hands over the thread's error object and clears it, so an object found here must
  // be set again or the caller would lose its description.
  if (GetErrorInfo(0, present.ReleaseAndGetAddressOf()) == S_OK && present) {
    SetErrorInfo(0, present.Get());  // described already
    return hr;
  }
  reporter->ReportUnexpectedResponse(detail);
  return hr;
}

// A failed transfer is returned without a poll, so its code is not replaced. After a success the
// poll's result becomes the result of the whole call.
HRESULT CIoSession::PollAfter(HRESULT twin) { return FAILED(twin) ? twin : PollInstrumentErrors(); }

HRESULT CIoSession::DropOutput(HRESULT failure) {
  if (buffer_) buffer_->DiscardOutput();
  return failure;
}

HRESULT CIoSession::DropReply(HRESULT failure) {
  if (buffer_) buffer_->AbandonReply();
  return failure;
}

// Open and Close.

HRESULT CIoSession::Open(const std::string&, IInstrErrorPoller* poller, IErrorReporter* reporter,
                         IEnumFormatter* formatter) {
  // Tested before anything changes: a null argument leaves a session that is already open as it
  // was.
  if (poller == nullptr || reporter == nullptr || formatter == nullptr) return E_POINTER;
  buffer_.reset();
  std::unique_ptr<CInstrBuffer> buffer(new (std::nothrow)
                                           CInstrBuffer(reporter, readTerminator_, writeTerminator_, this));
  if (!buffer) return reporter->ReportOutOfMemory("Failed to create the formatted I/O read and write buffers.");
  HRESULT hr = buffer->SetReadCapacity(CInstrBuffer::kDefaultCapacity);
  if (SUCCEEDED(hr)) hr = buffer->SetWriteCapacity(CInstrBuffer::kDefaultCapacity);
  if (FAILED(hr)) return hr;  // the session stays closed
  // Installed only once both capacities are set, because IsOpen() answers true from here on.
  buffer_ = std::move(buffer);
  poller_ = poller;
  reporter_ = reporter;
  formatter_ = formatter;
  return S_OK;
}

// The attached reporter and both terminators survive: Reporter() falls back to the former, and the
// next Open builds its buffer with the latter.
HRESULT CIoSession::Close() {
  buffer_.reset();
  poller_ = nullptr;
  reporter_ = nullptr;
  formatter_ = nullptr;
  return S_OK;
}

// Terminators and byte order.

void CIoSession::SetReadTerminator(const std::string& terminator) {
  // Kept in the session too, so a terminator set while closed reaches the buffer that the next
  // Open creates.
  readTerminator_ = terminator;
  if (buffer_) buffer_->SetReadTerminator(terminator);
}

void CIoSession::SetWriteTerminator(const std::string& terminator) {
  writeTerminator_ = terminator;
  if (buffer_) buffer_->SetWriteTerminator(terminator);
}

// A closed session answers true, the state every Open sets.
bool CIoSession::GetByteSwapEnabled() { return buffer_ ? buffer_->GetByteSwapEnabled() : true; }

void CIoSession::SetByteSwapEnabled(bool enabled) {
  // Unlike the terminators, this switch is held only by the buffer, so a call on a closed session
  // has no effect.
  if (buffer_) buffer_->SetByteSwapEnabled(enabled);
}

// Buffers, flushes and the status poll.

HRESULT CIoSession::SetBufferSize(int32_t which, int32_t size) {
  return IsOpen() ? buffer_->SetBufferSize(which, size) : NotConnected();
}

HRESULT CIoSession::GetReadBufferSize(int32_t* size) {
  return IsOpen() ? buffer_->GetReadBufferSize(size) : NotConnected();
}

HRESULT CIoSession::GetWriteBufferSize(int32_t* size) {
  return IsOpen() ? buffer_->GetWriteBufferSize(size) : NotConnected();
}

HRESULT CIoSession::FlushWrite(bool sendEnd, int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  CTimeoutGuard guard(this, timeout);
  const HRESULT hr = buffer_->FlushWrite(sendEnd);
  // The guard ends after the return value is made, so the discard still runs under this call's
  // timeout and deadline.
  return FAILED(hr) ? DropOutput(hr) : hr;
}

HRESULT CIoSession::FlushRead(int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  CTimeoutGuard guard(this, timeout);
  return buffer_->FlushRead();
}

HRESULT CIoSession::PollInstrumentErrors() {
  // The open check covers poller_ as well, since Open refuses a null poller and sets it along with
  // the buffer.
  return IsOpen() ? poller_->PollInstrumentErrors() : NotConnected();
}

// Polling forms of the raw transfers.

HRESULT CIoSession::LowLevelRead(SAFEARRAY** bytes, int32_t count, int32_t timeout) {
  return IsOpen() ? PollAfter(LowLevelReadNoPoll(bytes, count, timeout)) : NotConnected();
}

HRESULT CIoSession::LowLevelRead(void* bytes, int32_t count, int32_t* read, int32_t timeout) {
  return IsOpen() ? PollAfter(LowLevelReadNoPoll(bytes, count, read, timeout)) : NotConnected();
}

HRESULT CIoSession::LowLevelReadString(BSTR* text, int32_t count, int32_t timeout) {
  return IsOpen() ? PollAfter(LowLevelReadStringNoPoll(text, count, timeout)) : NotConnected();
}

HRESULT CIoSession::LowLevelReadString(std::string* text, int32_t count, int32_t timeout) {
  return IsOpen() ? PollAfter(LowLevelReadStringNoPoll(text, count, timeout)) : NotConnected();
}

// The write is complete before the poll starts, so a failure returned here can come from the poll
// alone and does not prove that nothing was sent.
HRESULT CIoSession::LowLevelWrite(SAFEARRAY* bytes, int32_t count, int32_t* written, int32_t timeout) {
  return IsOpen() ? PollAfter(LowLevelWriteNoPoll(bytes, count, written, timeout)) : NotConnected();
}

HRESULT CIoSession::LowLevelWrite(const void* bytes, int32_t count, int32_t* written, int32_t timeout) {
  return IsOpen() ? PollAfter(LowLevelWriteNoPoll(bytes, count, written, timeout)) : NotConnected();
}

HRESULT CIoSession::LowLevelWriteString(BSTR text, int32_t* written, int32_t timeout) {
  return IsOpen() ? PollAfter(LowLevelWriteStringNoPoll(text, written, timeout)) : NotConnected();
}

HRESULT CIoSession::LowLevelWriteString(const std::string& text, int32_t* written, int32_t timeout) {
  return IsOpen() ? PollAfter(LowLevelWriteStringNoPoll(text, written, timeout)) : NotConnected();
}
