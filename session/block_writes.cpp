// IEEE 488.2 definite-length blocks written into the write buffer: "#",
// the digit count, the byte count, then the data, each element in the
// instrument's byte order.
#include <algorithm>
#include <cstring>
#include <string>

#include "format/block_data.h"
#include "format/block_header.h"
#include "platform/number_text.h"
#include "session/error_reporting.h"
#include "session/io_session_core.h"
#include "session/timeout_guard.h"
#include "session/typed_arrays.h"
#include "session/typed_elements.h"

namespace {

// Swapped elements are gathered in this many bytes before they are written.
constexpr size_t kSwapPiece = 8192;

// 8200 data bytes give the count text "8200", four digits long, hence "#48200"; an empty block
// gives "#10". There is room for one digit of digit count only, so `bytes` must lie between 0 and
// kMaxDefiniteBlockBytes, which the typed writer checks before it calls this.
std::string BlockHeader(int64_t bytes) {
  const std::string count = number_text::FormatInt(bytes);
  // Appended piece by piece: "#" + ... makes GCC 12 at -O2 warn of a false overlap.
  std::string header(1, '#');
  // Measured on the count text itself, so the digit count cannot disagree with the digits appended
  // after it.
  header += std::to_string(count.size());
  header += count;
  return header;
}

// `sent` counts data bytes over all pieces, without the header. With 20000 bytes swapped in pieces
// of 8192, a second piece that stops after 100 bytes is reported as 8292 of 20000.
std::string ShortWriteDetail(int64_t sent, int64_t total) {
  return "Binary block write only successfully sent " + std::to_string(sent) + " of " + std::to_string(total) +
         " data bytes to the device.";
}

}  // namespace

// The data goes out whole when the bytes keep their order, else swapped in
// pieces. A flushed block always ends with the write terminator, also when
// its last data byte equals the terminator: the instrument counts the block
// bytes and then waits for the terminator.
#define VATOLBO_DEFINE_WRITE_BLOCK(T, unused)                                                                  \
  HRESULT CIoSession::WriteBinaryBlockNoPoll(const T* values, int32_t count, bool flush, int32_t timeout) {      \
    if (!IsOpen()) return NotConnected();                                                                      \
    const int64_t total = static_cast<int64_t>(std::max(count, 0)) * static_cast<int64_t>(sizeof(T));          \
    if (count < 0 || total > kMaxDefiniteBlockBytes)                                                           \
      return DropOutput(Reporter()->ReportCurrentInvalidValueInteger("lCount", count, "%d", ""));              \
    if (values == nullptr && count > 0) return DropOutput(Reporter()->ReportCurrentNullPointer("pszValues", "")); \
    CTimeoutGuard guard(this, timeout);                                                                        \
    const std::string header = BlockHeader(total);                                                             \
    HRESULT hr = WriteStringNoPoll(header, false, kKeepTimeout);                                               \
    if (FAILED(hr)) return hr;                                                                                 \
    const auto* bytes = reinterpret_cast<const uint8_t*>(values);                                              \
    const bool swap = sizeof(T) > 1 && GetByteSwapEnabled();                                                   \
    alignas(8) uint8_t piece[kSwapPiece];                                                                      \
    for (int64_t sent = 0; sent < total;) {                                                                    \
      const int64_t n = swap ? std::min<int64_t>(total - sent, kSwapPiece) : total;                            \
      const uint8_t* source = bytes + sent;                                                                    \
      if (swap) {                                                                                              \
        std::memcpy(piece, source, static_cast<size_t>(n));                                                    \
        block_data::SwapElements(piece, static_cast<size_t>(n) / sizeof(T), sizeof(T));                       \
        source = piece;                                                                                        \
      }                                                                                                        \
      int32_t taken = 0;                                                                                       \
      hr = WriteBytesNoPoll(source, static_cast<int32_t>(n), &taken, false, kKeepTimeout);                     \
      if (FAILED(hr)) return hr;                                                                               \
      sent += std::clamp<int64_t>(taken, 0, n);                                                                \
      if (taken < n) return DropOutput(Reporter()->ReportIoError(ShortWriteDetail(sent, total)));             \
    }                                                                                                          \
    if (!flush) return hr;                                                                                     \
    const std::string terminator = GetWriteTerminator();                                                       \
    hr = WriteStringNoPoll(terminator, false, kKeepTimeout);                                                   \
    return FAILED(hr) ? hr : FlushWrite(true, kKeepTimeout);                                                   \
  }                                                                                                            \
  HRESULT CIoSession::WriteBinaryBlock(const T* values, int32_t count, bool flush, int32_t timeout) {            \
    const HRESULT hr = WriteBinaryBlockNoPoll(values, count, flush, timeout);                                  \
    return flush ? PollAfter(hr) : hr;                                                                         \
  }                                                                                                            \
  HRESULT CIoSession::WriteBinaryBlockNoPoll(const std::string& command, const T* values, int32_t count,        \
                                             bool flush, int32_t timeout) {                                    \
    const HRESULT hr = WriteStringNoPoll(command, false, timeout);                                             \
    return FAILED(hr) ? hr : WriteBinaryBlockNoPoll(values, count, flush, timeout);                            \
  }                                                                                                            \
  HRESULT CIoSession::WriteBinaryBlock(const std::string& command, const T* values, int32_t count, bool flush,  \
                                       int32_t timeout) {                                                      \
    const HRESULT hr = WriteBinaryBlockNoPoll(command, values, count, flush, timeout);                         \
    return flush ? PollAfter(hr) : hr;                                                                         \
  }
// Makes four writers for each listed element type, which the SAFEARRAY forms below rely on. 5000
// swapped 16-bit elements go out as pieces of 8192 and 1808 bytes; unswapped, as one write of
// 10000. The piece size is a multiple of 2, 4 and 8, so no element of such a size is split between
// pieces. Swapping works on a copy, as the caller's values are const. One guard sets the timeout
// for the whole block, and the inner writes pass kKeepTimeout to stay under it.
VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_DEFINE_WRITE_BLOCK, )
#undef VATOLBO_DEFINE_WRITE_BLOCK

HRESULT CIoSession::WriteBinaryBlockNoPoll(SAFEARRAY* values, bool flush, int32_t timeout) {
  // Asked before the array is looked at, so a closed session gives the same error whatever the
  // array holds.
  if (!IsOpen()) return NotConnected();
  // The lambda is generic: the pointer type it is called with selects the typed writer made by the
  // macro above. An element type added to WithArrayElements therefore needs a writer in that list
  // too, or this call does not compile.
  const HRESULT hr = typed_io::WithArrayElements(
      values, *Reporter(), "Unknown type of array passed to WriteBinaryBlock function.",
      [&](const auto* data, int32_t count) { return WriteBinaryBlockNoPoll(data, count, flush, timeout); });
  // An array refused before the lambda runs has not been through DropOutput yet, and a command may
  // already be waiting in the write buffer for its block. Failures of the typed writer may pass
  // through here a second time.
  return FAILED(hr) ? DropOutput(hr) : hr;
}

HRESULT CIoSession::WriteBinaryBlock(SAFEARRAY* values, bool flush, int32_t timeout) {
  const HRESULT hr = WriteBinaryBlockNoPoll(values, flush, timeout);
  // Without a flush the message may still be growing in the write buffer, so the instrument is not
  // polled until a later call completes it. A failed result is handed to PollAfter as well.
  return flush ? PollAfter(hr) : hr;
}

// Command and block form one message: ":WAVE:DATA:ARB 1," with two 16-bit elements becomes
// ":WAVE:DATA:ARB 1,#14" and four data bytes. Nothing is put between them, so the command must
// bring its own separator.
HRESULT CIoSession::WriteBinaryBlockNoPoll(const std::string& command, SAFEARRAY* values, bool flush,
                                           int32_t timeout) {
  // Not flushed, whatever `flush` says: a flush here would send the command before its block. The
  // caller's `flush` takes effect after the last data byte.
  const HRESULT hr = WriteStringNoPoll(command, false, timeout);
  return FAILED(hr) ? hr : WriteBinaryBlockNoPoll(values, flush, timeout);
}

HRESULT CIoSession::WriteBinaryBlock(const std::string& command, SAFEARRAY* values, bool flush, int32_t timeout) {
  const HRESULT hr = WriteBinaryBlockNoPoll(command, values, flush, timeout);
  // One poll covers command and block together, as both were written by the form without a poll.
  return flush ? PollAfter(hr) : hr;
}
