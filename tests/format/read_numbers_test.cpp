// Single numbers read from replies: integers with their size letters and
// bases, reals, the @ forms, widths, range checks and what stays unread.
#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "format/formatted_io.h"
#include "tests/support/scripted_io_buffer.h"

namespace {

// T has to be the type that the format's size letter asks for, since a target of another type is
// refused with E_INVALIDARG.
template <class T>
struct NumberCase {
  const char* format;
  const char* reply;
  HRESULT result;
  T value;           // stored on success
  const char* rest;  // what the reply still holds afterwards
};

// Each case runs twice: on the bytes held by the buffer and read by read.
template <class T>
void RunCases(const std::vector<NumberCase<T>>& cases) {
  for (const auto& c : cases)
    for (bool held : {true, false}) {
      SCOPED_TRACE(std::string(c.format) + " on \"" + c.reply + (held ? "\" held" : "\" read by read"));
      ScriptedIoBuffer buffer(c.reply);
      buffer.OfferHeldBytes(held);
      // 99 fits every T used here, uint8_t included, and no case expects it as a value, so finding
      // it afterwards means that nothing was stored.
      const T sentinel = T(99);
      T value = sentinel;
      const HRESULT hr = CFormattedIo::Read(&buffer, nullptr, c.format, &value);
      EXPECT_EQ(hr, c.result);
      // For a failing case the value column is ignored and the sentinel must survive, so the zeros
      // in those rows are only fillers.
      EXPECT_EQ(value, SUCCEEDED(c.result) ? c.value : sentinel);
      EXPECT_EQ(buffer.RestOfReply(), c.rest);
    }
}

constexpr HRESULT kMore = IO_S_MORE_DATA;
constexpr HRESULT kEnd = IO_S_END_OF_REPLY;

TEST(ReadIntegers, SignsBasesWidthsAndWhatStaysUnread) {
  // The width counts the sign and the 0x prefix: "%3x" on "0x1F" takes "0x1" and leaves "F", while
  // "%2x" takes the bare prefix and fails for want of a digit. Characters taken before a failure
  // are not given back, so "- 7" leaves "7". The prefix needs a small x, and %i reads "010" as
  // decimal 10. Leading zeros don't count towards overflow, and a number out of range is consumed
  // whole.
  RunCases<int32_t>({
      {"%d", "  42", kEnd, 42, ""},
      {"%d", "-", E_UNEXPECTED, 0, ""},
      {"%d", "+7", kEnd, 7, ""},
      {"%d", "- 7", E_UNEXPECTED, 0, "7"},
      {"%d", "abc", E_UNEXPECTED, 0, "abc"},
      {"%d", "12.5", kMore, 12, ".5"},
      {"%2d", "12345", kMore, 12, "345"},
      {"%1d", "-5", E_UNEXPECTED, 0, "5"},
      {"%x", "0x1F", kEnd, 31, ""},
      {"%x", "1F", kEnd, 31, ""},
      {"%x", "1f,", kMore, 31, ","},
      {"%x", "0X1F", E_UNEXPECTED, 0, "X1F"},
      {"%3x", "0x1F", kMore, 1, "F"},
      {"%2x", "0x1F", E_UNEXPECTED, 0, "1F"},
      {"%1x", "0x1F", kMore, 0, "x1F"},
      {"%x", "0x", E_UNEXPECTED, 0, ""},
      {"%x", "0xg", E_UNEXPECTED, 0, ""},
      {"%x", "-0x10", kEnd, -16, ""},
      {"%o", "19", kMore, 1, "9"},
      {"%u", "-3", kEnd, -3, ""},
      {"%i", "010", kEnd, 10, ""},
      {"%x", "7FFFFFFF", kEnd, 0x7FFFFFFF, ""},
      {"%x", "80000000", E_UNEXPECTED, 0, ""},
      {"%d", "-2147483648", kEnd, std::numeric_limits<int32_t>::min(), ""},
      {"%ld", "2147483648", E_UNEXPECTED, 0, ""},
      {"%d", "99999999999999999999999", E_UNEXPECTED, 0, ""},
      {"%d", "0000000000000000000000000000000000000042", kEnd, 42, ""},
  });
}

TEST(ReadIntegers, SizeLettersSelectTheRange) {
  // Hex digits are held to the signed range too: FFFF is 65535, above 32767, so it is refused and
  // not stored as -1.
  RunCases<int16_t>({
      {"%hd", "40000", E_UNEXPECTED, 0, ""},
      {"%hx", "FFFF", E_UNEXPECTED, 0, ""},
      {"%hd", "-32768", kEnd, -32768, ""},
  });
  // The b size is an unsigned byte from 0 to 255, so -1 fails as well as 256.
  RunCases<uint8_t>({
      {"%bd", "-1", E_UNEXPECTED, 0, ""},
      {"%bd", "255", kEnd, 255, ""},
      {"%bd", "256", E_UNEXPECTED, 0, ""},
      {"%bx", "FF", kEnd, 255, ""},
  });
  // The limits are tested on both sides. 9223372036854775808 is one more than the maximum and
  // fails, but the same magnitude with a minus sign is the minimum and is accepted. A check made
  // on the magnitude alone would get one of the two wrong.
  RunCases<int64_t>({
      {"%Id", "9223372036854775807", kEnd, std::numeric_limits<int64_t>::max(), ""},
      {"%Id", "-9223372036854775808", kEnd, std::numeric_limits<int64_t>::min(), ""},
      {"%Id", "+9223372036854775807,", kMore, std::numeric_limits<int64_t>::max(), ","},
      {"%Ix", "7FFFFFFFFFFFFFFF", kEnd, std::numeric_limits<int64_t>::max(), ""},
      {"%Ix", "-8000000000000000", kEnd, std::numeric_limits<int64_t>::min(), ""},
      {"%Id", "9223372036854775808", E_UNEXPECTED, 0, ""},
      {"%Id", "-9223372036854775809", E_UNEXPECTED, 0, ""},
      {"%Ix", "8000000000000000", E_UNEXPECTED, 0, ""},
      {"%Id", "9223372036854775806", kEnd, 9223372036854775806LL, ""},
      {"%Id", "-9223372036854775807", kEnd, -9223372036854775807LL, ""},
  });
}

TEST(ReadReals, TokensRangesAndPushBack) {
  // An exponent without digits is consumed and ignored: "1e+;" gives 1.0 and leaves ";". Overflow
  // such as 1e999 is an error, but 1e-400 underflows to 0 and succeeds. INF and nan are not
  // accepted as numbers and stay unread, whereas the '+' of "+-1" is gone when its second sign
  // fails.
  RunCases<double>({
      {"%lf", "1.5E+3", kEnd, 1500.0, ""},
      {"%lf", ".5", kEnd, 0.5, ""},
      {"%lf", "-.5e-2", kEnd, -0.005, ""},
      {"%lf", "1e999", E_UNEXPECTED, 0, ""},
      {"%lf", "-1e999", E_UNEXPECTED, 0, ""},
      {"%lf", "1e", kEnd, 1.0, ""},
      {"%lf", "1e+;", kMore, 1.0, ";"},
      {"%lf", "abc", E_UNEXPECTED, 0, "abc"},
      {"%lf", "INF", E_UNEXPECTED, 0, "INF"},
      {"%lf", "nan", E_UNEXPECTED, 0, "nan"},
      {"%lf", "+-1", E_UNEXPECTED, 0, "-1"},
      {"%lf", ".", E_UNEXPECTED, 0, ""},
      {"%lf", "1.5", kEnd, 1.5, ""},
      {"%lf", " \t 2.25,3", kMore, 2.25, ",3"},
      {"%3lf", "1.2345", kMore, 1.2, "345"},
      {"%lf", "1.2.3", kMore, 1.2, ".3"},
      {"%lf", "1e-400", kEnd, 0.0, ""},
      {"%lf", "+1.000000E+01,", kMore, 10.0, ","},
  });
  // The range is that of float, although the token may fit a double: 1e39 is too large, and 1e-40
  // lies below the smallest normal float and is refused. 3.4028234663852886e+38 is the largest
  // float written with a double's digits and must pass.
  RunCases<float>({
      {"%f", "1e39", E_UNEXPECTED, 0, ""},
      {"%f", "1e-40", E_UNEXPECTED, 0, ""},
      {"%f", "0", kEnd, 0.0f, ""},
      {"%e", "5", kEnd, 5.0f, ""},
      {"%f", "3.4028234663852886e+38", kEnd, std::numeric_limits<float>::max(), ""},
      {"%f", "1e-320", kEnd, 0.0f, ""},
  });
}

TEST(ReadReals, AllBlanksBeforeTheEndOfTheReplyConvertNothing) {
  ScriptedIoBuffer buffer("   ");
  double value = 7;
  // The reply ends here as well, but no digit was found for a conversion that has a target, so the
  // result is an error and not kEnd.
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%lf", &value), E_UNEXPECTED);
  EXPECT_EQ(buffer.RestOfReply(), " ");  // the last blank was given back
  EXPECT_EQ(value, 7);
}

TEST(ReadModifiedNumbers, RadixPrefixesAndDecimalForms) {
  // The letter after '@' names the prefix that the reply must carry: #H for hex, #Q for octal and
  // #B for binary. "#B102" reads binary 10, which is 2, and stops at the digit 2. A wrong prefix
  // character is used up, so "#h1F" and "H1F" both leave "1F". The forms with a digit after '@'
  // take a whole decimal token but store the part before the point: "1.5E+3" gives 1, and "-.5"
  // has no digit there and fails.
  RunCases<int32_t>({
      {"%@Hd", "#H1F", kEnd, 31, ""},
      {"%@Hd", "#h1F", E_UNEXPECTED, 0, "1F"},
      {"%@Qd", "  #Q17", kEnd, 15, ""},
      {"%@Bd", "#B102", kMore, 2, "2"},
      {"%@Bd", "#B", E_UNEXPECTED, 0, ""},
      {"%@Bd", "#Bx", E_UNEXPECTED, 0, "x"},
      {"%@Hd", "H1F", E_UNEXPECTED, 0, "1F"},
      {"%@Hd", "#H80000000", E_UNEXPECTED, 0, ""},
      {"%@1d", "2.7", kEnd, 2, ""},
      {"%@3d", "1.5E+3", kEnd, 1, ""},
      {"%@2d", "-.5", E_UNEXPECTED, 0, ""},
  });
  // With a double target the value is still bounded near the 32-bit limit: 7FFFFFFE is accepted
  // and 7FFFFFFF is not. Octal 777 is 7*64 + 7*8 + 7 = 511.
  RunCases<double>({
      {"%@Hlf", "#H7FFFFFFF", E_UNEXPECTED, 0, ""},
      {"%@Hlf", "#H7FFFFFFE", kEnd, 2147483646.0, ""},
      {"%@Qlf", "#Q777", kEnd, 511.0, ""},
  });
}

TEST(ReadNumbers, AnOverlongTokenIsConsumedAndRefused) {
  // 5000 digits also overflow a double. What matters is that the whole token leaves the reply, so
  // the next call finds ",1" and not a tail of sevens that it would read as a number.
  const std::string digits(5000, '7');
  ScriptedIoBuffer buffer(digits + ",1");
  double value = 3;
  int32_t next = 0;
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%lf", &value), E_UNEXPECTED);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(buffer.RestOfReply(), ",1");
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, ",%d", &next), kEnd);
  EXPECT_EQ(next, 1);
}

TEST(ReadNumbers, SessionReaderTakesNoMoreThanItsWidth) {
  ScriptedIoBuffer buffer("+1.000000E+01,2");
  double value = 0;
  // A width of 100 is far more than the 13 characters of the token, yet the read stops at the
  // comma, and the ",2" stays for the next reader.
  EXPECT_EQ(CFormattedIo::ReadDecimalToken(&buffer, "%e", 100, &value), kMore);
  EXPECT_EQ(value, 10.0);
  EXPECT_EQ(buffer.RestOfReply(), ",2");
  // The reply stands at the comma, which starts no number. The type must be spelled out because it
  // can't be deduced from a bare nullptr.
  EXPECT_EQ(CFormattedIo::ReadDecimalToken<double>(&buffer, "%e", 100, nullptr), E_UNEXPECTED);
}

TEST(ReadNumbers, NullValuePointerIsReportedAfterTheToken) {
  ScriptedIoBuffer buffer("12;");
  // A width of -1 sets no limit. "12" is consumed before the null pointer is reported, so the
  // caller can't simply repeat the call with a valid one.
  EXPECT_EQ(CFormattedIo::ReadInteger<int32_t>(&buffer, "%d", -1, nullptr), E_POINTER);
  EXPECT_EQ(buffer.RestOfReply(), ";");
}

TEST(ReadNumbers, UnknownModifierReadsNothing) {
  ScriptedIoBuffer buffer("12");
  int32_t value = 0;
  // The modifier is checked before the first byte is taken, so the reply can still be read in
  // another form.
  EXPECT_EQ(CFormattedIo::ReadModifiedNumber(&buffer, "%d", 'X', -1, &value), E_UNEXPECTED);
  EXPECT_EQ(buffer.Consumed(), 0u);
}

TEST(ReadNumbers, StrToShortAndLongCheckRanges) {
  int16_t s = 5;
  int32_t l = 5;
  const std::string big = "40000", ok = "-123", hex = "7fffffff", none = "z";
  // The last argument is the base. 40000 has valid digits but lies above 32767, so it fails on
  // range, while "z" fails because it has no digit at all.
  EXPECT_EQ(CFormattedIo::StrToShort(&big, &s, 10), E_UNEXPECTED);
  EXPECT_EQ(CFormattedIo::StrToShort(&ok, &s, 10), S_OK);
  EXPECT_EQ(s, -123);
  EXPECT_EQ(CFormattedIo::StrToLong(&hex, &l, 16), S_OK);
  EXPECT_EQ(l, 0x7fffffff);
  EXPECT_EQ(CFormattedIo::StrToLong(&none, &l, 10), E_UNEXPECTED);
  EXPECT_EQ(CFormattedIo::StrToLong(&ok, nullptr, 10), E_POINTER);
}

TEST(ReadNumbers, ReadFailureIsPassedOnAndStoresNothing) {
  ScriptedIoBuffer buffer("12345");
  // The read breaks off inside the five digits. The ones already gathered must not be stored as a
  // shorter number, and the buffer's own error code has to come through instead of E_UNEXPECTED.
  buffer.FailReadAt(3, E_ABORT);
  int32_t value = 8;
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%d", &value), E_ABORT);
  EXPECT_EQ(value, 8);
}

}  // namespace

namespace {

// Every token the reader takes converts as strtod converts it in the C
// locale: exactly, whether the quick path or the full conversion serves it,
// read byte by byte (the first item of a reply) or in place from the bytes
// the buffer already holds (after a literal).
TEST(ReadReals, AgreeWithStrtodOnGeneratedTokens) {
  // The reference conversion names its locale explicitly, so a process locale with a decimal comma
  // can't change the expected values. The locale is made once and kept until the program ends.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  // The fixed seed gives the same tokens on each run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  const char* const signs[] = {"", "-", "+"};
  for (int i = 0; i < 20000; ++i) {
    std::string token = signs[rng() % 3];
    // Up to 24 digits go beyond the 17 that tell any two doubles apart, so correct rounding of
    // long tokens is tested too.
    const int digits = 1 + static_cast<int>(rng() % 24);
    // The range is -1 to digits. 0 puts the point in front, as in ".5", and a value equal to
    // digits is not reached by the loop below, so it also gives no point.
    const int point = static_cast<int>(rng() % (digits + 2)) - 1;  // -1: none
    for (int d = 0; d < digits; ++d) {
      if (d == point) token.push_back('.');
      token.push_back(static_cast<char>('0' + (d == 0 && rng() % 4 == 0 ? 0 : rng() % 10)));
    }
    if (rng() % 2) {
      token.push_back(rng() % 2 ? 'e' : 'E');
      if (rng() % 2) token.push_back(rng() % 2 ? '-' : '+');
      // About a third of the exponents go up to 399 and so reach overflow and underflow; the rest
      // stay below 30.
      token += std::to_string(rng() % 3 == 0 ? rng() % 400 : rng() % 30);
    }
    SCOPED_TRACE(token);
    const double expected = strtod_l(token.c_str(), nullptr, c);
    for (const char* format : {"%lf", ";%lf"}) {
      // The closing ';' stays unread, so a good conversion must return IO_S_MORE_DATA. It also
      // means that the number is ended by a character and not by the end of the reply.
      ScriptedIoBuffer buffer((format[0] == ';' ? ";" : "") + token + ";");
      double value = 0;
      const HRESULT hr = CFormattedIo::Read(&buffer, nullptr, format, &value);
      // strtod_l returns infinity on overflow, which the reader must refuse. Underflow is not an
      // error and goes through the comparison below.
      if (std::isinf(expected)) {
        EXPECT_EQ(hr, E_UNEXPECTED);
      } else {
        ASSERT_EQ(hr, IO_S_MORE_DATA);
        // -0.0 and 0.0 compare equal, so a lost sign on "-0" or on a negative underflow would slip
        // past the value check alone.
        EXPECT_EQ(std::signbit(value), std::signbit(expected));
        EXPECT_EQ(value, expected);
      }
    }
  }
}

}  // namespace
