// Characters, words, lines, the rest of a reply, character sets, string
// targets and single enum values.
#include <gtest/gtest.h>

#include <cstring>

#include "format/formatted_io.h"
#include "format/read_bounds.h"
#include "format/read_token.h"
#include "platform/bstr.h"
#include "platform/safearray.h"
#include "tests/support/scripted_io_buffer.h"
#include "tests/support/table_enum_formatter.h"

namespace {

// In the table below, kMore goes with replies that still hold bytes after the read, and kEnd with
// replies whose last byte the read took.
constexpr HRESULT kMore = IO_S_MORE_DATA;
constexpr HRESULT kEnd = IO_S_END_OF_REPLY;

// The reply and both expected texts are std::string, not char pointers, because some cases carry
// an embedded NUL that must count as data.
struct TextCase {
  const char* format;
  std::string reply;
  HRESULT result;
  std::string stored;
  std::string rest;
};

// Each case reads into a character buffer bounded by guard bytes.
TEST(ReadStrings, WordsLinesRestAndSetsIntoBuffers) {
  // A width on %s, %T and %t counts the terminator, and the excess is discarded: %3s on "ABCDE
  // FG" stores "AB", drops "CDE" and both spaces, and leaves "FG". Without a width the delimiter
  // stays, so "  ON OFF" leaves " OFF". A width on a set counts stored characters only and
  // discards nothing: %10[^,] stores ten and leaves "KL,". A set with one excluded character also
  // stops at a NUL, while one with two excluded characters reads through it.
  const TextCase cases[] = {
      {"%s", "  ON OFF", kMore, "ON", " OFF"},
      {"%s", "A\tB C", kMore, "A\tB", " C"},
      {"%10s", "ABCDEFGHIJKLMN", kEnd, "ABCDEFGHI", ""},
      {"%3s", "ABCDE  FG", kMore, "AB", "FG"},
      {"%1s", "ABC  D", kMore, "", "D"},
      {"%T", "L1\nL2", kMore, "L1\n", "L2"},
      {"%5T", "ABCDEFG\nX", kMore, "ABCD", "X"},
      {"%T", "  last", kEnd, "  last", ""},
      {"%t", "rest of it", kEnd, "rest of it", ""},
      {"%4t", "rest of it", kEnd, "res", ""},
      {"%[^,]", ",x", kMore, "", ",x"},
      {"%[^,]", "STATE,1", kMore, "STATE", ",1"},
      {"%10[^,]", "ABCDEFGHIJKL,", kMore, "ABCDEFGHIJ", "KL,"},
      {"%[0-9]", "123V", kMore, "123", "V"},
      {"%[a-c-]", "ab-cd", kMore, "ab-c", "d"},
      {"%[^,;]", "ab;c", kMore, "ab", ";c"},
      {"%[^\n]", "line\nnext", kMore, "line", "\nnext"},
      {"%[^,]", std::string("a\0b,", 4), kMore, "a", std::string("\0b,", 3)},
      {
          "%[^;,]",
          std::string("a\0b,", 4),
          kMore,
          std::string("a\0b", 3),
          ",",
      },
      {"%c", " x", kMore, " ", "x"},
      {"%4c", "ab\ncd", kMore, "ab\nc", "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " on \"" + c.reply + "\"");
    ScriptedIoBuffer buffer(c.reply);
    char text[40];
    // The fill lets the check behind the stored text tell a written terminator from a byte that
    // was left alone.
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, c.format, static_cast<char*>(text)), c.result);
    // %c stores bare characters without a NUL, so for formats ending in 'c' the byte after the
    // text must still be '#'.
    const bool terminated = c.format[std::strlen(c.format) - 1] != 'c';
    // Built from an explicit length so that a stored NUL, as in "a\0b", is compared and does not
    // cut the text short.
    const std::string stored(text, c.stored.size());
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(text[c.stored.size()], terminated ? '\0' : '#');
    EXPECT_EQ(buffer.RestOfReply(), c.rest);
  }
}

// With '#' the width comes from an int32_t pointer that precedes the target and is written back.
// Going in it is the room including the terminator, coming out it is the characters stored: 5
// becomes 4 for "ABCD".
TEST(ReadStrings, HashWidthReportsWhatWasStored) {
  ScriptedIoBuffer buffer("ABCDEFGHIJ KL");
  int32_t width = 5;
  char text[8] = {};
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%#s", &width, static_cast<char*>(text)), kMore);
  EXPECT_STREQ(text, "ABCD");
  EXPECT_EQ(width, 4);

  ScriptedIoBuffer chars("xy");
  int32_t count = 5;
  // Zero-filled because %c adds no terminator; the string comparison below relies on the untouched
  // third byte.
  char two[5] = {};
  EXPECT_EQ(CFormattedIo::Read(&chars, nullptr, "%#c", &count, static_cast<char*>(two)), kEnd);
  EXPECT_EQ(count, 2);  // the reply ended first
  EXPECT_STREQ(two, "xy");

  ScriptedIoBuffer unlimited("ABCDEFGHIJ KL");
  // A width of zero sets no bound, yet the count is still written back: the ten letters up to the
  // space give 10.
  int32_t zero = 0;
  char all[16] = {};
  EXPECT_EQ(CFormattedIo::Read(&unlimited, nullptr, "%#s", &zero, static_cast<char*>(all)), kMore);
  EXPECT_STREQ(all, "ABCDEFGHIJ");
  EXPECT_EQ(zero, 10);
}

TEST(ReadStrings, NarrowStringAndBstrTargets) {
  ScriptedIoBuffer buffer("IDLE,1.5,-3,7");
  std::string state = "old";
  double level = 0;
  int32_t a = 0, b = 0;
  // The set stops in front of the comma, so the literal comma in the format has to consume it
  // before %lf can read the number.
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%$C[^,],%lf,%ld,%d", &state, &level, &a, &b), kEnd);
  EXPECT_EQ(state, "IDLE");
  EXPECT_EQ(level, 1.5);
  EXPECT_EQ(a, -3);
  EXPECT_EQ(b, 7);

  ScriptedIoBuffer error("-113,\"Undefined header\"");
  int32_t code = 0;
  std::string message;
  // %t runs to the end of the reply and leaves quotes in place, so the message keeps both of its
  // quote characters.
  EXPECT_EQ(CFormattedIo::Read(&error, nullptr, "%d,%$Ct", &code, &message), kEnd);
  EXPECT_EQ(code, -113);
  EXPECT_EQ(message, "\"Undefined header\"");

  // Width 100 leaves room for 99 characters in a std::string too. The other 51 letters and the
  // space after them are discarded, which is why only "z" remains.
  ScriptedIoBuffer longWord(std::string(150, 'w') + " z");
  int32_t width = 100;
  std::string word;
  EXPECT_EQ(CFormattedIo::Read(&longWord, nullptr, "%#$Cs", &width, &word), kMore);
  EXPECT_EQ(word, std::string(99, 'w'));
  EXPECT_EQ(width, 99);
  EXPECT_EQ(longWord.RestOfReply(), "z");

  // The BSTR starts with a value so that the reads show both outcomes: replaced on success, kept
  // on failure. In either case the variable holds a valid string for the single SysFreeString at
  // the end.
  BSTR text = SysAllocStringUtf8("previous");
  ScriptedIoBuffer wide("h\xC3\xA9llo there");
  EXPECT_EQ(CFormattedIo::Read(&wide, nullptr, "%$Bs", &text), kMore);
  EXPECT_EQ(BstrToUtf8(text), "h\xC3\xA9llo");
  ScriptedIoBuffer failing("abc");
  failing.FailReadAt(1, E_ABORT);
  EXPECT_EQ(CFormattedIo::Read(&failing, nullptr, "%$Bs", &text), E_ABORT);
  EXPECT_EQ(BstrToUtf8(text), "h\xC3\xA9llo");  // kept on failure
  SysFreeString(text);
}

TEST(ReadStrings, SuppressedAndNullTargets) {
  ScriptedIoBuffer buffer("skip keep");
  char text[8] = {};
  // The suppressed %*s consumes "skip" but takes no argument, so the only pointer passed belongs
  // to the second %s.
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%*s %s", static_cast<char*>(text)), kEnd);
  EXPECT_STREQ(text, "keep");

  // A null target must be refused before the first byte is taken, otherwise the reply would be
  // partly lost to the next read. The casts give each null the pointer type its format calls for.
  for (const char* format : {"%s", "%c", "%[^,]", "%$Cs", "%$Bs"}) {
    SCOPED_TRACE(format);
    ScriptedIoBuffer nothingRead("abc");
    HRESULT hr;
    if (std::strstr(format, "$C"))
      hr = CFormattedIo::Read(&nothingRead, nullptr, format, static_cast<std::string*>(nullptr));
    else if (std::strstr(format, "$B"))
      hr = CFormattedIo::Read(&nothingRead, nullptr, format, static_cast<BSTR*>(nullptr));
    else
      hr = CFormattedIo::Read(&nothingRead, nullptr, format, static_cast<char*>(nullptr));
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(nothingRead.Consumed(), 0u);
  }
}

// A text with no width stores at most the text limit (narrowed here to 6
// bytes) into any target and is refused beyond it; a width or a suppressed
// text is not bound by it.
TEST(ReadStrings, TextsWithoutAWidthStopAtTheTextLimit) {
  // Stays in scope until the test ends, so the two reads after the loop also run under the 6-byte
  // limit.
  const read_bounds::CNarrowedLimits narrowed({.textBytes = 6});
  const struct {
    const char* format;
    // Picks the branch that makes the call; "array" passes a SAFEARRAY pointer to fill, and a
    // value matching no branch falls through to the char buffer.
    const char* target;  // "string", "bstr", "chars" or "none"
  } cases[] = {
      {"%$Ct", "string"}, {"%$Bt", "bstr"},    {"%$Cs", "string"}, {"%$C[^,]", "string"},
      {"%$BT", "bstr"},   {"%[a-z]", "chars"}, {"%s", "chars"},    {"%,$S$Bs", "array"},
  };
  for (const auto& c : cases) {
    // The pair straddles the limit: six bytes fit exactly, seven are one too many.
    for (const std::string reply : {"abcdef", "abcdefg"}) {
      SCOPED_TRACE(std::string(c.format) + " on " + reply);
      const bool over = reply.size() > 6;
      ScriptedIoBuffer buffer(reply);
      std::string text = "old";
      BSTR bstr = nullptr;
      char chars[16] = "old";
      SAFEARRAY* array = nullptr;
      const std::string target = c.target;
      HRESULT hr;
      if (target == "string")
        hr = CFormattedIo::Read(&buffer, nullptr, c.format, &text);
      else if (target == "bstr")
        hr = CFormattedIo::Read(&buffer, nullptr, c.format, &bstr);
      else if (target == "array")
        hr = CFormattedIo::Read(&buffer, nullptr, c.format, &array);
      else
        hr = CFormattedIo::Read(&buffer, nullptr, c.format, static_cast<char*>(chars));
      EXPECT_EQ(hr, over ? IO_E_TEXT_OVER_LIMIT : kEnd);
      EXPECT_EQ(buffer.Consumed(), over ? 7u : 6u);  // refused at the first byte past the limit
      // After a refusal the BSTR and the array must still be null, so no half-built object reaches
      // the caller. The string and char targets are not checked in this case.
      if (over) {
        EXPECT_EQ(bstr, nullptr);
        EXPECT_EQ(array, nullptr);
      } else if (target == "string") {
        EXPECT_EQ(text, "abcdef");
      } else if (target == "chars") {
        EXPECT_STREQ(chars, "abcdef");
      }
      // Runs for every case, with null wherever the read created nothing.
      SysFreeString(bstr);
      SafeArrayDestroy(array);
    }
  }

  ScriptedIoBuffer wide("abcdefghij");
  std::string text;
  // Ten characters exceed the limit of 6 but pass, because the explicit width of 11 replaces it:
  // ten characters plus the terminator.
  EXPECT_EQ(CFormattedIo::Read(&wide, nullptr, "%11$Cs", &text), kEnd);
  EXPECT_EQ(text, "abcdefghij");
  ScriptedIoBuffer skipped("abcdefghij");
  EXPECT_EQ(CFormattedIo::Read(&skipped, nullptr, "%*t"), kEnd);
}

TEST(ReadEnums, TokensAreBoundedByTheLongestKeyword) {
  TableEnumFormatter enums;
  ScriptedIoBuffer buffer("1\n");
  // Starts at the opposite of the expected value, so a read that stored nothing would be noticed.
  VARIANT_BOOL on = 0;
  EXPECT_EQ(CFormattedIo::Read(&buffer, &enums, "%{VARIANT_BOOL}[^\n]", &on), kMore);
  EXPECT_EQ(on, VARIANT_TRUE);

  ScriptedIoBuffer lower("0");
  on = VARIANT_TRUE;
  // The type name is matched without regard to case; the same enum was spelled in capitals above.
  EXPECT_EQ(CFormattedIo::Read(&lower, &enums, "%{variant_bool}[^\n]", &on), kEnd);
  EXPECT_EQ(on, VARIANT_FALSE);

  ScriptedIoBuffer longer("  DOWNWARD more");
  int32_t ramp = 0;
  EXPECT_EQ(CFormattedIo::Read(&longer, &enums, "%{Ramp}s", &ramp), kMore);
  EXPECT_EQ(ramp, 2);
  // Leading blanks are skipped, then reading stops after "DOWN". Unlike the excess of a %s width,
  // the rest of the word is left in the reply.
  EXPECT_EQ(longer.RestOfReply(), "WARD more");

  ScriptedIoBuffer unknown("SIDEWAYS");
  // A value the test's keywords do not produce, to show that an unknown token leaves the target
  // alone.
  ramp = 9;
  EXPECT_EQ(CFormattedIo::Read(&unknown, &enums, "%{Ramp}s", &ramp), TableEnumFormatter::kUnknownToken);
  EXPECT_EQ(ramp, 9);

  ScriptedIoBuffer noFormatter("UP");
  // An enum format without a formatter is refused before any input is consumed, so the reply is
  // still whole.
  EXPECT_EQ(CFormattedIo::Read(&noFormatter, nullptr, "%{Ramp}s", &ramp), E_INVALIDARG);
  EXPECT_EQ(noFormatter.Consumed(), 0u);
}

// Lowercase q passes the token on with its quotes, while Q passes only what stands between them,
// so an unquoted UP yields an empty token. "HOLD" arrives with both quotes, six characters in all,
// so the quotes do not use up the keyword bound.
TEST(ReadEnums, QuotedTokens) {
  struct Case {
    const char* format;
    const char* reply;
    const char* token;
  } cases[] = {
      {"%{Ramp}qs", "'UP'", "'UP'"},
      {"%{Ramp}Qs", "'UP'", "UP"},
      {"%{Ramp}Qs", "UP", ""},
      {"%{Ramp}qs", "\"HOLD\"", "\"HOLD\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " on " + c.reply);
    TableEnumFormatter enums;
    ScriptedIoBuffer buffer(c.reply);
    int32_t value = 0;
    // The result is ignored on purpose: only the token handed to the formatter matters here,
    // whether or not it names a value.
    CFormattedIo::Read(&buffer, &enums, c.format, &value);
    EXPECT_EQ(enums.last_token, c.token);
  }
}

TEST(ReadTokens, ClassFormatsAndDelimiterSets) {
  ScriptedIoBuffer buffer("0A1Fz");
  char text[8] = {};
  int32_t stored = -1;
  // The class format describes a single character and is applied to one byte after another, so
  // "%1[0-9A-F]" collects all of "0A1F". The first byte outside the class goes back to the reply.
  EXPECT_EQ(CFormattedIo::ReadTokenToBuffer(&buffer, -1, &stored, nullptr, "%1[0-9A-F]",
                                            formatted_read::TerminateWithNul, text),
            kMore);
  EXPECT_STREQ(text, "0A1F");
  EXPECT_EQ(stored, 4);
  EXPECT_EQ(buffer.RestOfReply(), "z");

  ScriptedIoBuffer noBrackets("abc");
  EXPECT_EQ(CFormattedIo::ReadTokenToBuffer(&noBrackets, -1, nullptr, nullptr, "%1", 0, text), E_INVALIDARG);

  ScriptedIoBuffer keep("ab;cd");
  std::string out;
  // NoPushBack swallows the delimiter that ended the token: "cd" remains, not ";cd".
  EXPECT_EQ(
      CFormattedIo::ReadTokenToString(&keep, -1, nullptr, ";", nullptr, formatted_read::NoPushBack, &out),
      kMore);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(keep.RestOfReply(), "cd");

  // Room for one excluded character and its NUL. BuildCharSetFormat fills either this or the class
  // format and empties the other, so the caller can tell which way to scan.
  char excluded[2];
  std::string classFormat;
  const char* set = "%[^,;]";
  FormatItem item{kReadCharacterSet, set, 6};
  ASSERT_EQ(CFormattedIo::BuildCharSetFormat(item, excluded, &classFormat), S_OK);
  EXPECT_EQ(classFormat, "%1[^,;]");
  EXPECT_EQ(excluded[0], '\0');
  // One excluded character needs no class format. The string still holds "%1[^,;]" from the
  // previous call, so the check for an empty one proves that it is reset.
  item = {kReadCharacterSet, "%[^,]", 5};
  ASSERT_EQ(CFormattedIo::BuildCharSetFormat(item, excluded, &classFormat), S_OK);
  EXPECT_EQ(excluded[0], ',');
  EXPECT_EQ(classFormat, "");
  item = {kReadCharacterSet, "%s", 2};
  EXPECT_EQ(CFormattedIo::BuildCharSetFormat(item, excluded, &classFormat), E_INVALIDARG);
}

TEST(ReadTokens, QuoteAwareTokensKeepDelimitersInsideQuotes) {
  ScriptedIoBuffer buffer("x\"a b\"'c' d");
  std::string out;
  // The space inside "a b" does not end the token, the one after 'c' does and is pushed back.
  // DropQuotes keeps only quoted text, so the leading x is lost and the two quoted parts join to
  // "a bc".
  EXPECT_EQ(CFormattedIo::ReadTokenToString(&buffer, -1, nullptr, " ", nullptr,
                                            formatted_read::QuoteAware | formatted_read::DropQuotes, &out),
            kMore);
  EXPECT_EQ(out, "a bc");
  EXPECT_EQ(buffer.RestOfReply(), " d");
}

}  // namespace
