#include "core/trace/xml_text.h"

#include <cstdint>

namespace trace_xml {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence of a multi-byte character at the start
// of text, 0 when the bytes there are not one.
size_t ValidSequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (!IsContinuation(byte(i))) return 0;
  return length;
}

// U+FFFE and U+FFFF are well-formed UTF-8 but no XML characters.
bool IsNonCharacter(std::string_view sequence) {
  return sequence.size() == 3 && sequence[0] == '\xEF' && sequence[1] == '\xBF' &&
         (sequence[2] == '\xBE' || sequence[2] == '\xBF');
}

void AppendControlPicture(std::string& out, unsigned char c) {
  // U+2400 + c in UTF-8: E2 90 (80 + c) for c below 0x40.
  out += '\xE2';
  out += '\x90';
  out += static_cast<char>(0x80 + c);
}

}  // namespace

void AppendAttributeText(std::string& out, std::string_view value, bool escapeGreaterThan) {
  size_t runStart = 0;
  size_t i = 0;
  const auto flushRun = [&] { out.append(value.data() + runStart, i - runStart); };
  while (i < value.size()) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '"' && !(escapeGreaterThan && c == '>')) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const size_t length = ValidSequenceLength(value.substr(i));
      if (length != 0 && !IsNonCharacter(value.substr(i, length))) {
        i += length;
        continue;
      }
      if (length != 0) {
        flushRun();
        out += kReplacementCharacter;
        i += length;
        runStart = i;
        continue;
      }
    }
    flushRun();
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        if (c < 0x20)
          AppendControlPicture(out, c);
        else
          out += kReplacementCharacter;
    }
    ++i;
    runStart = i;
  }
  flushRun();
}

}  // namespace trace_xml
