// The driver's message table: numbered texts with inserts %1 to %3.
#pragma once

#include <cstdint>

// Language of the table's texts (US English).
constexpr uint32_t kMessageTableLanguage = 1033;
constexpr uint32_t kFirstMessageId = 1;
constexpr uint32_t kLastMessageId = 60;

// The stored text of a message as the library carries it: the driver name,
// the message and a trailing "\r\n"; null when the id is not in the table.
// A language of 0 selects the table's own language; any other language than
// that finds nothing.
const char* FindMessageText(uint32_t id, uint32_t language = 0);
