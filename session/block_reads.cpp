// IEEE 488.2 definite-length blocks read out of the current reply into a
// typed buffer or a new SAFEARRAY, in the byte order the session's flag
// sets.
#include <algorithm>
#include <cstring>
#include <string>

#include "format/array_builder.h"
#include "format/block_data.h"
#include "format/block_header.h"
#include "format/read_bounds.h"
#include "session/io_session_core.h"
#include "session/timeout_guard.h"
#include "session/typed_arrays.h"
#include "session/typed_elements.h"

namespace {

using typed_io::Element;

// "#", one digit n and n digits of byte count; with `seekHash` everything
// before the first "#" is skipped, also across replies. A header cut short
// by the end of the reply, "#0" and anything but digits are refused, as
// soon as the header's bytes are in. Returns the status after the header.
HRESULT ReadBlockHeader(IIoBuffer& buffer, IErrorReporter& reporter, bool seekHash, int64_t* length) {
  const HRESULT hr = formatted_read::ReadBlockHeader(&buffer, {BlockLengthRule::kDecimalDigits, seekHash}, length);
  if (hr == E_UNEXPECTED) return reporter.ReportUnexpectedResponse("Binary block header not found.");
  if (hr == IO_E_BLOCK_OVER_LIMIT) return reporter.ReportUnexpectedResponse(read_bounds::BlockClaimText(*length));
  return hr;
}

// Drops the `remaining` bytes of a block (block_data::Drop) and the one
// byte after it (normally the reply's terminator). That byte is read as
// text, so that on the instrument's terminator the reply is seen to end and
// the next read or query does not wait for more.
HRESULT DrainBlock(IIoBuffer& buffer, int64_t remaining, HRESULT status) {
  int64_t dropped = 0;
  status = block_data::Drop(buffer, remaining, true, &dropped, status);
  if (status != IO_S_MORE_DATA) return status;
  char c = '\0';
  int32_t got = 0;
  return buffer.Read(&c, 1, &got, false);
}

// The status after `got` of a block's `length` bytes were read: a reply
// cannot end inside its block, whatever a line feed among the data made
// the transport say.
HRESULT StatusInsideBlock(HRESULT status, int64_t got, int64_t length) {
  return status == S_OK && got < length ? IO_S_MORE_DATA : status;
}

}  // namespace

#define VATOLBO_DEFINE_READ_BLOCK(T, unused)                                                                      \
  HRESULT CIoSession::ReadBinaryBlockNoPoll(T* values, int32_t count, int32_t* countRead, bool seekHash,           \
                                            bool flush, int32_t timeout) {                                        \
    if (!IsOpen()) return NotConnected();                                                                         \
    if (const HRESULT refused = CheckCount(count); FAILED(refused)) return refused;                               \
    if (values == nullptr && count > 0) return Reporter()->ReportCurrentNullPointer("pValues", "");                \
    CTimeoutGuard guard(this, timeout);                                                                           \
    IIoBuffer& buffer = *Buffer();                                                                                \
    int64_t length = 0;                                                                                           \
    HRESULT hr = ReadBlockHeader(buffer, *Reporter(), seekHash, &length);                                         \
    if (FAILED(hr)) return hr;                                                                                    \
    const int64_t wanted = std::min(static_cast<int64_t>(std::max(count, 0)) * int64_t{sizeof(T)}, length);       \
    int64_t got = 0;                                                                                              \
    const block_data::ReceiveRule rule{sizeof(T), GetByteSwapEnabled()};                                          \
    hr = block_data::Receive(buffer, reinterpret_cast<uint8_t*>(values), wanted, rule, &got, hr);                 \
    if (FAILED(hr)) return hr;                                                                                    \
    if (countRead != nullptr) *countRead = static_cast<int32_t>(got / int64_t{sizeof(T)});                        \
    return flush ? DrainBlock(buffer, length - got, hr) : StatusInsideBlock(hr, got, length);                     \
  }                                                                                                               \
  HRESULT CIoSession::ReadBinaryBlock(T* values, int32_t count, int32_t* countRead, bool seekHash, bool flush,     \
                                      int32_t timeout) {                                                          \
    const HRESULT hr = ReadBinaryBlockNoPoll(values, count, countRead, seekHash, flush, timeout);                 \
    return flush ? PollAfter(hr) : hr;                                                                            \
  }
VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_DEFINE_READ_BLOCK, )
#undef VATOLBO_DEFINE_READ_BLOCK

HRESULT CIoSession::ReadBinaryBlockNoPoll(SAFEARRAY** values, IoElementType type, bool seekHash, bool flush,
                                          int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  IErrorReporter& reporter = *Reporter();
  if (values == nullptr) return reporter.ReportCurrentNullPointer("ppsaData", "");
  if (*values != nullptr) {
    if (const HRESULT hr = SafeArrayDestroy(*values); FAILED(hr)) return hr;
    *values = nullptr;
  }
  if (type == IoElementString || !typed_io::IsElementCode(type)) return typed_io::ReportBadElementCode(reporter, type);
  CTimeoutGuard guard(this, timeout);
  IIoBuffer& buffer = *Buffer();
  const bool swap = GetByteSwapEnabled();
  HRESULT hr = S_OK;
  typed_io::ForElementCode(type, &hr, [&](auto element) -> HRESULT {
    using T = decltype(element);
    constexpr int64_t size = sizeof(T);
    int64_t length = 0;
    HRESULT status = ReadBlockHeader(buffer, reporter, seekHash, &length);
    if (FAILED(status)) return status;
    // Room grows with the data received (block_data::RoomFor); the elements
    // are set only by the data (the array holds what came, nothing else,
    // when it is handed out).
    const auto outOfMemory = [&] {
      return reporter.ReportOutOfMemory("Could not allocate SAFEARRAY memory for ReadBinaryBlock.");
    };
    formatted_read::ArrayBuilder<T> builder;
    int64_t got = 0;
    status = block_data::ReceiveGrowing(buffer, builder, length / size * size, {size, swap}, &got, status,
                                        outOfMemory);
    if (FAILED(status)) return status;
    SAFEARRAY* array = nullptr;
    if (FAILED(builder.Finish(got / size, &array))) return outOfMemory();
    status = flush ? DrainBlock(buffer, length - got, status) : StatusInsideBlock(status, got, length);
    if (FAILED(status)) {
      SafeArrayDestroy(array);
      return status;
    }
    *values = array;
    return status;
  });
  return hr;
}

HRESULT CIoSession::ReadBinaryBlock(SAFEARRAY** values, IoElementType type, bool seekHash, bool flush,
                                    int32_t timeout) {
  const HRESULT hr = ReadBinaryBlockNoPoll(values, type, seekHash, flush, timeout);
  return flush ? PollAfter(hr) : hr;
}
