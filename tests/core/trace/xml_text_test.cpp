#include "core/trace/xml_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/trace/xml_check.h"

namespace {

using trace_test::ParseXml;
using trace_xml::AppendAttributeText;

std::string Escaped(std::string_view value, bool escapeGreaterThan = false) {
  std::string out;
  AppendAttributeText(out, value, escapeGreaterThan);
  return out;
}

struct EscapeCase {
  std::string value;
  std::string written;
};

TEST(XmlAttributeText, EscapesWhatAQuotedValueCannotHold) {
  const EscapeCase cases[] = {
      {"plain text 1.5e-3", "plain text 1.5e-3"},
      {"", ""},
      {"Tom & \"Jerry\" <cat>", "Tom &amp; &quot;Jerry&quot; &lt;cat>"},
      {"'single' stays", "'single' stays"},
      {"line\r\nnext\ttab", "line&#13;&#10;next&#9;tab"},
      {std::string("nul\0end", 7), "nul\xE2\x90\x80" "end"},
      {"\x01\x08\x0B\x0C\x1F", "\xE2\x90\x81\xE2\x90\x88\xE2\x90\x8B\xE2\x90\x8C\xE2\x90\x9F"},
      {"\x7F stays", "\x7F stays"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // Ill-formed UTF-8: a lone continuation, a truncated sequence, an
      // overlong form, an encoded surrogate, a byte that never occurs.
      {"a\x80z", "a\xEF\xBF\xBDz"},
      {"a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xFF", "\xEF\xBF\xBD"},
      // U+FFFE and U+FFFF are no XML characters; U+FFFD is.
      {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(Escaped(c.value), c.written) << c.value;
}

TEST(XmlAttributeText, GreaterThanIsEscapedOnlyWhenAsked) {
  EXPECT_EQ(Escaped("a?>b"), "a?>b");
  EXPECT_EQ(Escaped("a?>b", true), "a?&gt;b");
}

// Every byte value, alone and in runs, must give a value a strict parser
// accepts; printable text must come back unchanged.
TEST(XmlAttributeText, EveryByteGivesWellFormedXml) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (int b = 0; b < 256; ++b) {
    const std::string value(3, static_cast<char>(b));
    const auto parsed = ParseXml("<r v=\"" + Escaped(value) + "\"/>");
    ASSERT_TRUE(parsed.wellFormed) << "byte " << b << ": " << parsed.error;
  }
  const auto parsed = ParseXml("<r v=\"" + Escaped(all) + "\"/>");
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;

  const std::string printable = "x=\"1\" & y<2 > 'z' \t\r\n caf\xC3\xA9";
  const auto roundTrip = ParseXml("<r v=\"" + Escaped(printable) + "\"/>");
  ASSERT_TRUE(roundTrip.wellFormed) << roundTrip.error;
  EXPECT_EQ(roundTrip.root.Attribute("v"), printable);
}

}  // namespace
