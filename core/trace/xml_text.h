// Text that is safe inside a quoted XML attribute value.
#pragma once

#include <string>
#include <string_view>

namespace trace_xml {

// Appends the value escaped for a double-quoted attribute: "&", "<" and the
// quotation mark become entity references; TAB, CR and LF become character
// references so a parser keeps them; other control characters, which XML
// cannot hold, become their control pictures (U+2400 + code); invalid UTF-8
// and the non-characters U+FFFE and U+FFFF become U+FFFD. With
// escapeGreaterThan ">" becomes an entity reference as well (needed inside a
// processing instruction, which "?>" would end).
void AppendAttributeText(std::string& out, std::string_view value, bool escapeGreaterThan = false);

}  // namespace trace_xml
