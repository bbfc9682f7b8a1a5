/*
 * Copies text into a caller's fixed buffer, cutting before a split UTF-8 character, and reports
 * the size needed whenever not all of it was copied.
 */
#include "platform/ivi_session/vi_buffer.h"

#include <cstring>
#include <limits>

namespace {

int32_t SizeNeeded(std::string_view text) {
  // Saturates, as length + 1 would overflow the result type.
  constexpr auto kMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  return text.size() >= kMax ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(text.size() + 1);
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

}  // namespace

int32_t CopyToViBuffer(std::string_view text, char* buffer, int32_t bufferSize) {
  if (buffer == nullptr || bufferSize == 0) return SizeNeeded(text);
  if (bufferSize < 0 || text.size() < static_cast<size_t>(bufferSize)) {
    if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return 0;
  }
  // A UTF-8 character has at most three continuation bytes.
  const size_t room = static_cast<size_t>(bufferSize) - 1;
  // The text has at least bufferSize bytes here, so text[room] exists. With "abé" (4 bytes) and
  // bufferSize 4, cut goes from 3 to 2.
  size_t cut = room;
  while (cut > 0 && room - cut < 3 && IsContinuationByte(text[cut])) --cut;
  if (IsContinuationByte(text[cut])) cut = room;  // not UTF-8: cut where it fits
  if (cut > 0) std::memcpy(buffer, text.data(), cut);
  std::memset(buffer + cut, 0, static_cast<size_t>(bufferSize) - cut);
  return SizeNeeded(text);
}
