// The read engine's item loop: literal text, suppression, '#' arguments,
// the end of a reply, argument checks and both argument front ends.
#include <gtest/gtest.h>

#include <cstdarg>

#include "format/formatted_io.h"
#include "tests/support/scripted_io_buffer.h"

namespace {

// Both constants are success codes: kMore says the reply still holds data after the last item,
// kEnd that it has been used up. A failure gives an E_ code instead, so a case's result also tells
// whether its items were accepted.
constexpr HRESULT kMore = IO_S_MORE_DATA;
constexpr HRESULT kEnd = IO_S_END_OF_REPLY;

// rest is compared with what the reply still holds after the call, which shows whether a
// mismatching character was taken or left.
struct LiteralCase {
  const char* format;
  const char* reply;
  HRESULT result;
  const char* rest;
};

TEST(ReadLiterals, BlankRunsMatchAnyWhiteSpace) {
  // A blank before a literal matches zero or more white space characters, so " ;" accepts both
  // ";x" and "   \t;x". A mismatch uses up the character that failed: "AB" on "AC" leaves nothing,
  // not "C". Running out of reply inside a literal is no error, so "abc" on "ab" gives kEnd.
  const LiteralCase cases[] = {
      {" ;", ";x", kMore, "x"},        {" ;", "   \t;x", kMore, "x"},
      {" A", "Ax", kMore, "x"},        {" A", "  A", kEnd, ""},
      {" A", "  B", E_UNEXPECTED, ""}, {"AB", "AC", E_UNEXPECTED, ""},
      {"x ", "x  y", kMore, " y"},  // a trailing blank takes one blank
      {"x ", "xy", kMore, "y"},        {"%%", "%y", kMore, "y"},
      {"abc", "ab", kEnd, ""},  // the reply ends inside the literal
      {"a b", "a\r\nb;", kMore, ";"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.format + "\" on \"" + c.reply + "\"");
    ScriptedIoBuffer buffer(c.reply);
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, c.format), c.result);
    EXPECT_EQ(buffer.RestOfReply(), c.rest);
  }
}

TEST(ReadEngine, EmptyFormatReadsNothing) {
  ScriptedIoBuffer buffer("5");
  // The result is kEnd although "5" is still unread, so with an empty format this status says
  // nothing about the reply. The read count below proves that the buffer was not touched.
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, ""), kEnd);
  EXPECT_EQ(buffer.calls().char_reads, 0);
}

// A reply that ends before a conversion that stores a value is not what
// the format reads; literal text and suppressed conversions after the end
// are not missed.
TEST(ReadEngine, AReplyThatEndsBeforeAStoredConversionIsUnexpected) {
  struct Case {
    const char* format;
    const char* reply;
    HRESULT result;
    double first, second;  // the targets afterwards
  };
  // In "%lf;%*lf;%lf" on "1;2" the suppressed conversion takes the 2. The second ';' then passes
  // without error at the end, and the last %lf fails because it has a target to fill. With
  // "%lf;%lf%*lf" both targets are filled before the end, so the leftover suppressed item is
  // harmless.
  const Case cases[] = {
      {"%lf;%lf", "31261", E_UNEXPECTED, 31261, -1},
      {"%lf;%lf", "31261;", E_UNEXPECTED, 31261, -1},
      {"%lf %lf", "1 ", E_UNEXPECTED, 1, -1},
      {"%lf;%*lf;%lf", "1;2", E_UNEXPECTED, 1, -1},
      {"%lf;%lf", "1;2", kEnd, 1, 2},
      {"%lf;%lf;", "1;2", kEnd, 1, 2},
      {"%lf;%lf V", "1;2", kEnd, 1, 2},
      {"%lf;%lf%*lf", "1;2", kEnd, 1, 2},
      {"%lf;%lf%*[^\n]", "1;2", kEnd, 1, 2},
      {"%lf;%lf%*t", "1;2", kEnd, 1, 2},
  };
  // Each case runs with the buffer offering its held bytes and again without them, because both
  // ways of reading must agree on where the reply ends.
  for (const auto& c : cases)
    for (bool held : {true, false}) {
      SCOPED_TRACE(std::string("\"") + c.format + "\" on \"" + c.reply + (held ? "\" held" : "\" read by read"));
      ScriptedIoBuffer buffer(c.reply);
      buffer.OfferHeldBytes(held);
      // No reply here contains -1, so a target that still holds it was not written.
      double first = -1, second = -1;
      EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, c.format, &first, &second), c.result);
      // Targets filled before the failing item keep their values: "%lf;%lf" on "31261" fails, yet
      // first holds 31261. A caller can't take an error to mean that nothing was stored.
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(second, c.second);
    }
}

// Every kind of conversion that finds the reply ended, but the rest of the
// reply, fails and leaves its target as it was.
TEST(ReadEngine, EveryConversionKindAfterTheEndIsUnexpected) {
  // The "%d," in front uses up the whole reply "7,", so the second conversion of each format
  // starts exactly at the end.
  for (const char* format : {"%d,%s", "%d,%T", "%d,%[a-z]", "%d,%c", "%d,%5c", "%d,%,2d", "%d,%b", "%d,%2y",
                             "%d,%{VARIANT_BOOL}s"}) {
    SCOPED_TRACE(format);
    ScriptedIoBuffer buffer("7,");
    int32_t n = 0;
    char text[8] = "keep";
    // The same char pointer goes to every format, the numeric array "%,2d" included. The expected
    // code is still E_UNEXPECTED and not E_INVALIDARG, because the reply has ended when the second
    // conversion starts.
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, format, &n, static_cast<char*>(text)), E_UNEXPECTED);
    EXPECT_EQ(n, 7);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(buffer.Unread(), 0u);
  }
  // The counterpart: a string that is cut off by the end of the reply, but has at least one
  // character, is complete and gives kEnd.
  ScriptedIoBuffer text("7,ab");
  int32_t n = 0;
  char word[8] = "keep";
  EXPECT_EQ(CFormattedIo::Read(&text, nullptr, "%d,%s", &n, static_cast<char*>(word)), kEnd);
  EXPECT_STREQ(word, "ab");
  // The rest of a reply that has ended is nothing.
  ScriptedIoBuffer ended("7,");
  std::string rest = "keep";
  EXPECT_EQ(CFormattedIo::Read(&ended, nullptr, "%d,%$Ct", &n, &rest), kEnd);
  EXPECT_EQ(rest, "keep");
}

// Formats of more tokens than a kept plan holds are read the same way.
TEST(ReadEngine, LongFormatsReadEveryItemAndRefuseAReplyThatEndsEarly) {
  int32_t v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  // Eight conversions and seven commas make the 15 tokens.
  const char* format = "%d,%d,%d,%d,%d,%d,%d,%d";  // 15 tokens
  ScriptedIoBuffer whole("1,2,3,4,5,6,7,8");
  EXPECT_EQ(CFormattedIo::Read(&whole, nullptr, format, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]),
            kEnd);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], i + 1);
  // The last element starts at -1 and the others at 0, so the checks can tell a stored value from
  // an untouched one at both w[3] and w[7].
  int32_t w[8] = {0, 0, 0, 0, 0, 0, 0, -1};
  ScriptedIoBuffer shorter("9,8,7");
  EXPECT_EQ(CFormattedIo::Read(&shorter, nullptr, format, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]),
            E_UNEXPECTED);
  EXPECT_EQ(w[2], 7);
  EXPECT_EQ(w[3], 0);
  EXPECT_EQ(w[7], -1);
  // Here the reply has not ended at the third item. The 'x' is no digit, so this failure comes
  // from the text itself.
  ScriptedIoBuffer garbled("1,2,x");
  EXPECT_EQ(CFormattedIo::Read(&garbled, nullptr, format, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]),
            E_UNEXPECTED);
}

TEST(ReadEngine, ItemsShareTheReplyPosition) {
  ScriptedIoBuffer buffer("12 34");
  int32_t a = 0, b = 0;
  // No literal stands between the two conversions: the first stops at the blank after 12, and the
  // second skips that blank as leading white space.
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%d%d", &a, &b), kEnd);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34);

  ScriptedIoBuffer more("1.5;2.5;rest");
  double x = 0, y = 0;
  EXPECT_EQ(CFormattedIo::Read(&more, nullptr, "%lf;%lf", &x, &y), kMore);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, 2.5);
  EXPECT_EQ(more.RestOfReply(), ";rest");
}

TEST(ReadEngine, SuppressedConversionTakesNoTargetButIsChecked) {
  ScriptedIoBuffer buffer("7,8");
  int32_t b = 0;
  // The suppressed %*d reads 7 without using up an argument, so &b belongs to the second
  // conversion.
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%*d,%d", &b), kEnd);
  EXPECT_EQ(b, 8);

  // 300 lies above 255, the largest value for the b size, so the range check fails even with no
  // target to store into.
  ScriptedIoBuffer tooBig("300");
  EXPECT_EQ(CFormattedIo::Read(&tooBig, nullptr, "%*bd"), E_UNEXPECTED);
}

TEST(ReadEngine, HashWidthComesFromItsArgument) {
  ScriptedIoBuffer buffer("12345");
  int32_t width = 3, value = 0;
  // The '#' takes its width through a pointer that comes before the target. Width 3 reads "123"
  // and leaves "45", hence kMore. A number leaves the width variable as it was, unlike the string
  // in ArgumentListFrontEnd.
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%#d", &width, &value), kMore);
  EXPECT_EQ(value, 123);
  EXPECT_EQ(width, 3);

  ScriptedIoBuffer nullWidth("12345");
  // A null width pointer is refused before a byte is taken, whereas a null target is noticed after
  // its number has been read.
  EXPECT_EQ(CFormattedIo::Read(&nullWidth, nullptr, "%#d", static_cast<int32_t*>(nullptr), &value),
            E_INVALIDARG);
  EXPECT_EQ(nullWidth.Consumed(), 0u);
}

// A character given back at the end of the reply is still read by the next
// item: the reader reports that data follow.
TEST(ReadEngine, LastCharacterGivenBackIsReadByTheNextItem) {
  // The %d has to look at '%' to learn that the number is over, and by then the reply has ended.
  // If that end stopped the loop, the "%%" literal would go unmatched and one byte would stay
  // unread.
  ScriptedIoBuffer percent("50%");
  int32_t value = 0;
  EXPECT_EQ(CFormattedIo::Read(&percent, nullptr, "%d%%", &value), kEnd);
  EXPECT_EQ(value, 50);
  EXPECT_EQ(percent.Unread(), 0u);

  ScriptedIoBuffer letter("7x");
  char c = 0;
  EXPECT_EQ(CFormattedIo::Read(&letter, nullptr, "%d%c", &value, &c), kEnd);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(c, 'x');

  // The blank in the format matches nothing here, so the '5' it meets must be left for %d.
  ScriptedIoBuffer afterLiteral("V5");
  EXPECT_EQ(CFormattedIo::Read(&afterLiteral, nullptr, "V %d", &value), kEnd);
  EXPECT_EQ(value, 5);
}

TEST(ReadEngine, FormatsThatDoNotTokenizeReadNothing) {
  // The whole format is checked before reading starts: "abc%" would otherwise cost at least one
  // read to compare its 'a' with the '1'.
  for (const char* format : {"%", "abc%", "%qs", "%B", "%-5d", "%5.2f"}) {
    SCOPED_TRACE(format);
    ScriptedIoBuffer buffer("12");
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, format), E_UNEXPECTED);
    EXPECT_EQ(buffer.calls().char_reads, 0);
  }
}

TEST(ReadEngine, ArgumentFaultsAreErrorsNotUndefinedBehaviour) {
  int32_t wide = 0;
  int16_t narrow = 0;
  {
    ScriptedIoBuffer buffer("12");
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%hd", &wide), E_INVALIDARG);  // wrong type
  }
  {
    ScriptedIoBuffer buffer("12");
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%d"), E_INVALIDARG);  // missing target
  }
  {
    ScriptedIoBuffer buffer("12");
    // The null target is found when the value is to be stored, which is after the token has left
    // the reply.
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%hd", static_cast<int16_t*>(nullptr)), E_INVALIDARG);
    EXPECT_EQ(buffer.RestOfReply(), "");  // the number stays consumed
  }
  {
    ScriptedIoBuffer buffer("12");
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%hd", &narrow), kEnd);
    EXPECT_EQ(narrow, 12);
  }
  EXPECT_EQ(CFormattedIo::Read(nullptr, nullptr, "%d", &wide), E_INVALIDARG);
}

TEST(ReadEngine, OtherSuccessStatusesEndTheLoop) {
  ScriptedIoBuffer buffer;
  // The reply ends with S_FALSE, a success code other than the two the loop knows. The loop hands
  // it back at once, so b keeps its 9 and the unfilled second target is not reported as
  // E_UNEXPECTED.
  buffer.AddReply("4", S_FALSE);
  int32_t a = 0, b = 9;
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%d%d", &a, &b), S_FALSE);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 9);
}

TEST(ReadEngine, EachCallStartsWhereTheLastLeftAndFetchesTheNextReply) {
  ScriptedIoBuffer buffer;
  buffer.AddReply("1");
  buffer.AddReply("2");
  int32_t a = 0, b = 0;
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%d", &a), kEnd);
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%d", &b), kEnd);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // With both replies used up, the buffer's own failure code reaches the caller unchanged.
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%d", &b), ScriptedIoBuffer::kNoReply);
}

// Wraps the va_list front end so that a test can call it with plain arguments. FormattedRead gets
// a pointer to the list, and the list is ended here, after the call returns.
HRESULT ReadThroughList(IIoBuffer* buffer, const char* format, ...) {
  va_list list;
  va_start(list, format);
  const HRESULT hr = CFormattedIo::FormattedRead(buffer, nullptr, format, &list);
  va_end(list);
  return hr;
}

TEST(ReadEngine, ArgumentListFrontEnd) {
  ScriptedIoBuffer buffer("3,-4.5,ab");
  int32_t width = 2, n = 0;
  double x = 0;
  char text[4] = {};
  // For %#s the width argument works both ways. Going in, 2 is the room in text with its
  // terminator, so "ab" is cut to "a"; coming out, it holds 1, the characters stored. The result
  // is kEnd, so the 'b' has left the reply as well.
  EXPECT_EQ(ReadThroughList(&buffer, "%d,%lf,%#s", &n, &x, &width, text), kEnd);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(x, -4.5);
  EXPECT_STREQ(text, "a");
  EXPECT_EQ(width, 1);
}

TEST(ReadEngine, ParseReadSpecTakesSuppressionHashesAndWidth) {
  int32_t first = 12, second = 7;
  auto pack = PackFormatArgs(&first, &second);
  ArgCursor args(pack);
  // The spec is rewritten in place: '*' is removed and reported through suppress, and each '#' is
  // replaced by the value of its argument, giving "% 12,7d". The width is the first number, 12,
  // while widthArg points at the argument of the last '#'.
  std::string spec = "% *#,#d";
  bool suppress = false;
  int32_t width = 0;
  int32_t* widthArg = nullptr;
  ASSERT_EQ(CFormattedIo::ParseReadSpec(&spec, args, &suppress, &width, &widthArg, nullptr), S_OK);
  EXPECT_TRUE(suppress);
  EXPECT_EQ(spec, "% 12,7d");
  EXPECT_EQ(width, 12);
  EXPECT_EQ(widthArg, &second);

  // Inside a set '#' is an ordinary character, so no argument is needed and the empty cursor is
  // enough. A width of -1 means that the spec gives none.
  std::string set = "%[#]";
  ArgCursor none(nullptr, 0);
  ASSERT_EQ(CFormattedIo::ParseReadSpec(&set, none, &suppress, &width, nullptr, nullptr), S_OK);
  EXPECT_EQ(set, "%[#]");
  EXPECT_EQ(width, -1);

  // The width is found behind the modifier letter as well, here 5 after "@H".
  std::string modified = "%@H5d";
  ASSERT_EQ(CFormattedIo::ParseReadSpec(&modified, none, &suppress, &width, nullptr, nullptr), S_OK);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(CFormattedIo::ParseReadSpec(&modified, none, nullptr, &width, nullptr, nullptr), E_POINTER);

  // A width too large for int32_t is held at its maximum instead of wrapping around.
  std::string huge = "%99999999999d";
  ASSERT_EQ(CFormattedIo::ParseReadSpec(&huge, none, &suppress, &width, nullptr, nullptr), S_OK);
  EXPECT_EQ(width, 2147483647);
}

}  // namespace
