// Formatting of message texts with inserts, in the manner of the system's
// message formatter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "session/error_reporting.h"

// Result of ExpandMessageText: 0 on success, else the system error code
// that says why the text could not be formatted.
constexpr uint32_t kMessageNotFound = 317;      // no text for the id
constexpr uint32_t kMessageBadInsert = 87;      // an insert the caller did not give

// Replaces %1 to %99 by the inserts (each inserted as it is, never scanned
// again), "%%" by "%", "%n" by "\r\n", "%0" ends the text; any other
// character after '%' stands for itself.
uint32_t ExpandMessageText(std::string_view text, MessageInserts inserts, std::string& out);

// The system's text for an error code of ExpandMessageText, inserts left as
// they stand.
std::string_view SystemErrorText(uint32_t code);
