/*
 * Serves queued messages one read at a time and records writes. A read ends with S_OK at the end
 * of the message or, with the termination character enabled, after a line feed, and otherwise
 * returns IO_S_MORE_DATA. What was not read stays at the front of the queue for the next call.
 */
#include "scripted_transport.h"

#include <algorithm>
#include <cstring>

#include "format/io_buffer.h"

HRESULT ScriptedTransport::LowLevelReadNoPoll(void* bytes, int32_t count, int32_t* read, int32_t) {
  ++reads;
  termCharAtRead.push_back(termCharEnabled);
  if (messages.empty()) return kNoReply;
  std::string& message = messages.front();
  size_t n = std::min(message.size(), static_cast<size_t>(count));
  bool ended = n == message.size();
  if (termCharEnabled) {
    const size_t lineFeed = message.find('\n');
    // For "12\n34" and count 10, n drops from 5 to 3, and "34" is left for the next read.
    if (lineFeed != std::string::npos && lineFeed < n) {
      n = lineFeed + 1;
      ended = true;
    }
  }
  std::memcpy(bytes, message.data(), n);
  if (read != nullptr) *read = static_cast<int32_t>(n);
  message.erase(0, n);
  if (message.empty()) messages.pop_front();
  return ended ? S_OK : IO_S_MORE_DATA;
}

HRESULT ScriptedTransport::LowLevelReadStringNoPoll(std::string* text, int32_t count, int32_t timeout) {
  std::string bytes(static_cast<size_t>(count), '\0');
  int32_t read = 0;
  const HRESULT hr = LowLevelReadNoPoll(bytes.data(), count, &read, timeout);
  if (SUCCEEDED(hr)) text->assign(bytes.data(), static_cast<size_t>(read));
  return hr;
}

HRESULT ScriptedTransport::LowLevelWriteNoPoll(const void* bytes, int32_t count, int32_t* written, int32_t) {
  if (FAILED(writeResult)) return writeResult;
  sent.push_back({std::string(static_cast<const char*>(bytes), static_cast<size_t>(count)), sendEndEnabled});
  if (written != nullptr) *written = count;
  return S_OK;
}
