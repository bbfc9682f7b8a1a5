// Raw bytes and whole strings through the instrument buffer, and the
// string query built on them.
#include <algorithm>
#include <cstring>
#include <string>
#include <new>
#include <vector>

#include "format/read_bounds.h"
#include "platform/bstr.h"
#include "platform/growing_read.h"
#include "platform/paged_text.h"
#include "session/error_reporting.h"
#include "session/io_session_core.h"
#include "session/timeout_guard.h"

// Writes.

HRESULT CIoSession::WriteBytesNoPoll(SAFEARRAY* bytes, int32_t count, int32_t* written, bool flush,
                                     int32_t timeout) {
  // The writers share this order: the open check first, then the timeout guard, then the buffer,
  // so that neither of the latter two is used on a closed session.
  if (!IsOpen()) return NotConnected();
  CTimeoutGuard guard(this, timeout);
  // Array and count are passed on unchecked; the buffer's own result decides whether they were
  // acceptable.
  const HRESULT hr = buffer_->Write(bytes, count, written, flush);
  // Earlier unflushed writes may have left the start of a message in the buffer, so a failure goes
  // through DropOutput and not straight back to the caller.
  return FAILED(hr) ? DropOutput(hr) : hr;
}

HRESULT CIoSession::WriteBytesNoPoll(const void* bytes, int32_t count, int32_t* written, bool flush,
                                     int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  CTimeoutGuard guard(this, timeout);
  // `written` may be null, as the single-character form below passes it.
  const HRESULT hr = buffer_->Write(static_cast<const uint8_t*>(bytes), count, written, flush);
  return FAILED(hr) ? DropOutput(hr) : hr;
}

HRESULT CIoSession::WriteBytesNoPoll(char ch, bool flush, int32_t timeout) {
  return WriteBytesNoPoll(&ch, 1, nullptr, flush, timeout);
}

HRESULT CIoSession::WriteStringNoPoll(const char* text, bool flush, int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  // This form takes its length from the closing NUL, so it needs a real pointer. Text with a NUL
  // inside must go through the std::string form, which passes its size.
  if (text == nullptr) return Reporter()->ReportCurrentNullPointer("pszText", "");
  CTimeoutGuard guard(this, timeout);
  const HRESULT hr = buffer_->Write(text, nullptr, flush);
  return FAILED(hr) ? DropOutput(hr) : hr;
}

// A null BSTR is by convention an empty string, so it is not refused here as a null char pointer
// is.
HRESULT CIoSession::WriteStringNoPoll(BSTR text, bool flush, int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  CTimeoutGuard guard(this, timeout);
  const HRESULT hr = buffer_->Write(text, nullptr, flush);
  return FAILED(hr) ? DropOutput(hr) : hr;
}

HRESULT CIoSession::WriteStringNoPoll(const std::string& text, bool flush, int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  // The count below is an int32_t: a text of 2147483648 bytes would turn negative in the cast. The
  // report shows -1 because the real size does not fit its integer either.
  if (text.size() > static_cast<size_t>(INT32_MAX))
    return Reporter()->ReportCurrentInvalidValueInteger("lCount", -1, "%d", "");
  return WriteBytesNoPoll(text.data(), static_cast<int32_t>(text.size()), nullptr, flush, timeout);
}

HRESULT CIoSession::WriteBytes(SAFEARRAY* bytes, int32_t count, int32_t* written, bool flush, int32_t timeout) {
  const HRESULT hr = WriteBytesNoPoll(bytes, count, written, flush, timeout);
  // The polled writers differ from their NoPoll forms in this step alone. Unflushed bytes are an
  // unfinished message, so the poll waits for the call that flushes.
  return flush ? PollAfter(hr) : hr;
}

HRESULT CIoSession::WriteBytes(const void* bytes, int32_t count, int32_t* written, bool flush,
                               int32_t timeout) {
  const HRESULT hr = WriteBytesNoPoll(bytes, count, written, flush, timeout);
  return flush ? PollAfter(hr) : hr;
}

HRESULT CIoSession::WriteBytes(char ch, bool flush, int32_t timeout) {
  const HRESULT hr = WriteBytesNoPoll(ch, flush, timeout);
  return flush ? PollAfter(hr) : hr;
}

HRESULT CIoSession::WriteString(const char* text, bool flush, int32_t timeout) {
  const HRESULT hr = WriteStringNoPoll(text, flush, timeout);
  return flush ? PollAfter(hr) : hr;
}

HRESULT CIoSession::WriteString(BSTR text, bool flush, int32_t timeout) {
  const HRESULT hr = WriteStringNoPoll(text, flush, timeout);
  return flush ? PollAfter(hr) : hr;
}

HRESULT CIoSession::WriteString(const std::string& text, bool flush, int32_t timeout) {
  const HRESULT hr = WriteStringNoPoll(text, flush, timeout);
  return flush ? PollAfter(hr) : hr;
}

// Reads.

HRESULT CIoSession::ReadBytesNoPoll(SAFEARRAY** bytes, int32_t count, bool flush, int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  // The pointer is output only: what it held is overwritten, not destroyed, unlike the SAFEARRAY
  // form of ReadBinaryBlockNoPoll. It is cleared before the count is checked, so later failures
  // leave it null.
  if (bytes == nullptr) return Reporter()->ReportCurrentNullPointer("ppsaBuf", "");
  *bytes = nullptr;
  if (const HRESULT hr = CheckCount(count); FAILED(hr)) return hr;
  if (count > read_bounds::kMaxTextBytes)
    return Reporter()->ReportCurrentInvalidValueInteger(
        "lCount", count, "%d",
        "One read delivers at most " + std::to_string(read_bounds::kMaxTextBytes) + " bytes.");
  CTimeoutGuard guard(this, timeout);
  // The array is made for the bytes that came, not for the count asked.
  std::string data;
  growing_read::TextStorage storage(&data);
  HRESULT hr = ReadReply(storage, count);
  // The storage has no reporter of its own, so running out of memory is described here; other
  // failures are returned as they came.
  if (hr == E_OUTOFMEMORY) hr = Reporter()->ReportOutOfMemory("Could not allocate SAFEARRAY memory for Read.");
  const auto got = static_cast<int32_t>(data.size());
  // Drops the rest of the reply once the wanted bytes are in `data`. If that fails, the caller
  // gets the error and no array.
  if (SUCCEEDED(hr) && flush) hr = buffer_->FlushRead();
  if (FAILED(hr)) return hr;
  // An empty read still gives an array, with no elements, so success never comes with a null
  // pointer.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(got));
  if (array == nullptr) return Reporter()->ReportOutOfMemory("Could not allocate SAFEARRAY memory for Read.");
  if (got > 0) std::memcpy(array->pvData, data.data(), static_cast<size_t>(got));
  *bytes = array;
  return S_OK;  // whether or not the reply goes on
}

HRESULT CIoSession::ReadBytesNoPoll(void* bytes, int32_t count, int32_t* read, bool flush, int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  CTimeoutGuard guard(this, timeout);
  // The buffer's status is returned unchanged, so the caller can see IO_S_MORE_DATA here, which
  // the SAFEARRAY form turns into S_OK.
  return buffer_->Read(static_cast<char*>(bytes), count, read, flush);
}

HRESULT CIoSession::ReadBytesNoPoll(char* ch, int32_t timeout) {
  // No flush: the rest of the reply stays for the next read.
  return ReadBytesNoPoll(ch, 1, nullptr, false, timeout);
}

HRESULT CIoSession::ReadBytes(SAFEARRAY** bytes, int32_t count, bool flush, int32_t timeout) {
  const HRESULT hr = ReadBytesNoPoll(bytes, count, flush, timeout);
  return flush ? PollAfter(hr) : hr;
}

HRESULT CIoSession::ReadBytes(void* bytes, int32_t count, int32_t* read, bool flush, int32_t timeout) {
  const HRESULT hr = ReadBytesNoPoll(bytes, count, read, flush, timeout);
  return flush ? PollAfter(hr) : hr;
}

HRESULT CIoSession::ReadBytes(char* ch, int32_t timeout) { return PollAfter(ReadBytesNoPoll(ch, timeout)); }

HRESULT CIoSession::ReadStringNoPoll(std::string* text, int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  if (text == nullptr) return Reporter()->ReportCurrentNullPointer("pstrResult", "");
  // The reply is gathered in the caller's own string, without a second copy.
  growing_read::TextStorage storage(text);
  return ReadWholeReply(storage, timeout);
}

// Shared by both string forms, which differ only in the storage they bring. They check the session
// and the output pointer first, as this does not.
HRESULT CIoSession::ReadWholeReply(growing_read::Storage& storage, int32_t timeout) {
  CTimeoutGuard guard(this, timeout);
  // One byte past the limit tells a reply that goes beyond it.
  const HRESULT hr = ReadReply(storage, read_bounds::kMaxTextBytes + 1);
  if (hr == E_OUTOFMEMORY) return Reporter()->ReportOutOfMemory("Couldn't allocate temporary buffer.");
  return RefusePastTextLimit(storage, hr);
}

HRESULT CIoSession::ReadReply(growing_read::Storage& storage, int64_t limit) {
  // Reads piece by piece while the buffer answers IO_S_MORE_DATA, up to `limit` bytes. The reads
  // do not flush, so what lies beyond the limit is kept. No timeout is set here; the callers hold
  // the guard.
  return growing_read::Read(
      storage, limit, growing_read::kPiece, IO_S_MORE_DATA,
      [&](char* dest, int32_t count, int32_t* got) { return buffer_->Read(dest, count, got, false); });
}

HRESULT CIoSession::ReadStringNoPoll(BSTR* text, int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  if (text == nullptr) return Reporter()->ReportCurrentNullPointer("pbstrResult", "");
  *text = nullptr;
  // The reply lands widened, as the string's own storage.
  growing_read::PagedText storage;
  const HRESULT hr = ReadWholeReply(storage, timeout);
  if (FAILED(hr)) return hr;
  *text = storage.TakeAsBstr();
  // The read itself succeeded by now, so a null string can only mean that its memory was not to be
  // had.
  if (*text == nullptr) return Reporter()->ReportOutOfMemory("Could not allocate BSTR memory.");
  return hr;
}

HRESULT CIoSession::ReadString(BSTR* text, int32_t timeout) { return PollAfter(ReadStringNoPoll(text, timeout)); }

HRESULT CIoSession::ReadString(std::string* text, int32_t timeout) {
  return PollAfter(ReadStringNoPoll(text, timeout));
}

// The command with END, then its whole reply.

HRESULT CIoSession::QueryStringNoPoll(const std::string& command, BSTR* text, int32_t timeout) {
  // The flush sends the command before the read starts waiting for its reply. The timeout is
  // applied to the write and to the read separately, not to their sum.
  const HRESULT hr = WriteStringNoPoll(command, true, timeout);
  return FAILED(hr) ? hr : ReadStringNoPoll(text, timeout);
}

HRESULT CIoSession::QueryStringNoPoll(const std::string& command, std::string* text, int32_t timeout) {
  const HRESULT hr = WriteStringNoPoll(command, true, timeout);
  return FAILED(hr) ? hr : ReadStringNoPoll(text, timeout);
}

HRESULT CIoSession::QueryString(const std::string& command, BSTR* text, int32_t timeout) {
  // Written without a poll even in the polled query: the reply must be read first, and ReadString
  // polls after it. If the write fails, neither read nor poll takes place.
  const HRESULT hr = WriteStringNoPoll(command, true, timeout);
  return FAILED(hr) ? hr : ReadString(text, timeout);
}

HRESULT CIoSession::QueryString(const std::string& command, std::string* text, int32_t timeout) {
  const HRESULT hr = WriteStringNoPoll(command, true, timeout);
  return FAILED(hr) ? hr : ReadString(text, timeout);
}
