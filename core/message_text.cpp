/*
 * Expands a message template in one left-to-right pass, and supplies fixed texts for the error
 * codes that formatting can give.
 */
#include "core/message_text.h"

#include "platform/ascii.h"

uint32_t ExpandMessageText(std::string_view text, MessageInserts inserts, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '%' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    const char next = text[++i];
    if (next == '0') break;
    if (next == 'n') {
      out += "\r\n";
      continue;
    }
    if (!ascii::IsDigit(next)) {
      out += next;
      continue;
    }
    size_t number = static_cast<size_t>(next - '0');
    // Takes at most two digits: "%123" is insert 12 followed by a literal 3. The number is at
    // least 1, since "%0" has already ended the loop, so number - 1 cannot wrap.
    if (i + 1 < text.size() && ascii::IsDigit(text[i + 1])) number = number * 10 + (text[++i] - '0');
    // On this return, out keeps the text expanded so far.
    if (number > inserts.size()) return kMessageBadInsert;
    out += inserts[number - 1];
  }
  return 0;
}

std::string_view SystemErrorText(uint32_t code) {
  switch (code) {
    case kMessageNotFound:
      return "The system cannot find message text for message number 0x%1 in the message file "
             "for %2.";
    case kMessageBadInsert:
      return "The parameter is incorrect.";
    default:
      return "Unknown error.";
  }
}
