// The IVI-C rule for copying text into a caller's ViChar buffer whose size
// counts the terminating NUL.
#pragma once

#include <cstdint>
#include <string_view>

// A null buffer or bufferSize 0: nothing is written, the size needed
// (length + 1) is returned. bufferSize < 0 (the caller guarantees room) or
// enough room: the whole text and its NUL, result 0. Otherwise as many
// bytes as fit before a NUL, leaving out a UTF-8 character that would be
// split; the rest of the buffer is NUL and the size needed is returned.
int32_t CopyToViBuffer(std::string_view text, char* buffer, int32_t bufferSize);
