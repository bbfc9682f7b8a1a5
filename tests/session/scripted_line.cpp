/*
 * Serves queued packets by the read rule of a socket: a transfer ends at a line feed, at the
 * requested count, or with kNoReply when the packets run out. FillStream and ReadStream share
 * Fill, which moves packets into the stream until one of these holds. FillStream leaves the bytes
 * there, while ReadStream copies them out and consumes them.
 */
#include "scripted_line.h"

#include <algorithm>
#include <cstring>

#include "format/io_buffer.h"

HRESULT ScriptedLine::Fill(int32_t count, bool stopAtLineFeed, int32_t* length) {
  const auto wanted = static_cast<size_t>(count);
  for (;;) {
    const std::string_view held = stream.Held();
    const size_t limit = std::min(wanted, held.size());
    // Only the first `count` bytes are searched: "12345\n" with count 4 gives 4 bytes and
    // IO_S_MORE_DATA, but "123\n" gives S_OK.
    const size_t lineFeed = stopAtLineFeed ? held.substr(0, limit).find('\n') : std::string_view::npos;
    if (lineFeed != std::string_view::npos) {
      *length = static_cast<int32_t>(lineFeed + 1);
      return S_OK;
    }
    if (held.size() >= wanted) {
      *length = count;
      return IO_S_MORE_DATA;
    }
    if (packets.empty()) {
      stream.Take(limit);  // dropped with the read that timed out
      return kNoReply;
    }
    stream.Append(packets.front().data(), packets.front().size());
    packets.pop_front();
  }
}

HRESULT ScriptedLine::FillStream(int32_t count, int32_t* length) {
  ++transfers;
  return Fill(count, true, length);
}

HRESULT ScriptedLine::ReadStream(char* dest, int32_t count, bool binary, int32_t* got) {
  ++transfers;
  // Recorded before Fill, so failed reads appear too.
  binaryAtRead.push_back(binary);
  int32_t length = 0;
  const HRESULT hr = Fill(count, !binary, &length);
  if (FAILED(hr)) return hr;
  std::memcpy(dest, stream.Held().data(), static_cast<size_t>(length));
  stream.Take(static_cast<size_t>(length));
  *got = length;
  return hr;
}

HRESULT ScriptedLine::WriteStream(const char* first, int32_t firstCount, const char* second, int32_t secondCount,
                                  int32_t* written) {
  if (FAILED(writeResult)) return writeResult;
  sent.push_back(std::string(first, static_cast<size_t>(firstCount)) +
                 std::string(second != nullptr ? second : "", static_cast<size_t>(secondCount)));
  *written = firstCount + secondCount;
  return S_OK;
}
