/*
 * Checks how single numbers become text, first through CFormattedIo's number writers and then
 * through the printf converter itself. Written picks the writer from the type held in a variant,
 * so the tables can mix integer widths and reals. The tables fix the texts of the @ modifiers,
 * which C does not have, while the plain conversions are compared with snprintf over random specs.
 * Short and failing sinks, a host locale with a decimal comma and malformed specs are covered as
 * well.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <variant>

#include "format/formatted_io.h"
#include "format/printf_spec.h"
#include "tests/format/recording_sink.h"
#include "tests/support/comma_locale.h"

namespace {

using Value = std::variant<uint8_t, int16_t, int32_t, float, double, int64_t>;

// The writer of the value's type, as the engine calls it.
std::string Written(const std::string& spec, Value value, HRESULT* hr) {
  RecordingSink sink;
  *hr = std::visit(
      [&](auto v) -> HRESULT {
        if constexpr (std::is_same_v<decltype(v), float>) {
          std::string text;
          // The second argument is the offset of the modifier sign in the spec. A float case
          // therefore needs an @ in its spec; without one, find would return npos.
          HRESULT r = CFormattedIo::WriteModifiedNumber(spec, spec.find('@'), v, &text);
          sink.bytes = text;
          return r;
        } else {
          return CFormattedIo::WriteNumber(&sink, spec, v);
        }
      },
      value);
  return sink.bytes;
}

struct NumberCase {
  // The alternative held by value selects the overload under test, which is why the table spells
  // out types such as uint8_t{200}.
  const char* spec;
  Value value;
  std::string text;
};

TEST(WriteNumbers, PrintfFormsAndModifiersGiveTheirText) {
  // 2^53 + 1 is the first positive integer a double cannot hold. Under @1 it must print as
  // 9007199254740993, which shows that the 64-bit value does not pass through a double.
  const int64_t two53 = int64_t{1} << 53;
  const NumberCase cases[] = {
      {"%d", uint8_t{200}, "200"},
      {"%04hX", int16_t{-5}, "FFFB"},
      {"%hd", int16_t{-1}, "-1"},
      {"%I64d", int64_t{-5}, "-5"},
      {"%I64d", int64_t{1} << 40, "1099511627776"},
      {"%0.15lg", 0.1, "0.1"},
      {"%0.15lg", 100.5, "100.5"},
      {"%0.5lg", 1.0 / 3, "0.33333"},
      {"%@1d", int32_t{7}, "7"},
      {"%@1lf", 2.5, "3"},
      {"%@1lf", 2.4, "2"},
      {"%@1lf", -2.5, "-2"},
      {"%@1lf", -2.6, "-3"},
      {"%@1lf", 3e9, "-2147483648"},
      {"%@1lf", std::nan(""), "-2147483648"},
      {"%@1hd", int16_t{-5}, "-5"},
      {"%+@1d", int32_t{5}, "+5"},
      {"%@2d", int32_t{5}, "5.000000"},
      {"%@2.2d", int32_t{5}, "5.00"},
      {"%@3.3lf", 12345.678, "1.235E+04"},
      {"%@Hlf", 10.6, "#HB"},
      {"%@Hd", int32_t{255}, "#HFF"},
      {"%@H3d", int32_t{255}, "#HFF"},
      {"%@H8d", int32_t{255}, "    #HFF"},
      {"%-@H8d", int32_t{255}, "#HFF    "},
      {"%0@H8d", int32_t{255}, "#H0000FF"},
      {"%@H.4d", int32_t{255}, "#H00FF"},
      {"%@H8.4d", int32_t{255}, "  #H00FF"},
      {"%@Hd", int32_t{0}, "#H0"},
      {"%0@H2d", int32_t{0}, "#H0"},
      {"%0@H8d", int32_t{0}, "#H000000"},
      {"%+@Hd", int32_t{255}, "#HFF"},
      {"%@Hd", int32_t{-1}, "#HFFFFFFFF"},
      {"%@Hhd", int16_t{-5}, "#HFFFFFFFB"},
      {"%@Hd", uint8_t{255}, "#HFF"},
      {"%@Qd", int32_t{8}, "#Q10"},
      {"%@Qd", int32_t{0}, "#Q0"},
      {"%@HI64d", int64_t{-1}, "#HFFFFFFFFFFFFFFFF"},
      {"%@QI64d", int64_t{-1}, "#Q1777777777777777777777"},
      {"%@1I64d", two53 + 1, "9007199254740993"},
      {"%@Bd", int32_t{5}, "#B101"},
      {"%@Bd", int32_t{0}, "#B0"},
      {"%@Bd", int32_t{-1}, "#B" + std::string(32, '1')},
      {"%@BI64d", int64_t{-1}, "#B" + std::string(64, '1')},
      {"%@B.8d", int32_t{5}, "#B00000101"},
      {"%@B8d", int32_t{5}, "   #B101"},
      {"%-@B8d", int32_t{5}, "#B101   "},
      {"%0@B8d", int32_t{5}, "#B000101"},
      {"%0@B8.4d", int32_t{5}, "  #B0101"},
      {"%@B12d", int32_t{5}, "       #B101"},
      {"%@Blf", 4.5, "#B101"},
      {"%@Hf", 2.5f, "#H3"},
      {"%@Bf", -0.5f, "#B0"},
  };
  for (const auto& c : cases) {
    HRESULT hr;
    EXPECT_EQ(Written(c.spec, c.value, &hr), c.text) << c.spec;
    EXPECT_EQ(hr, S_OK) << c.spec;
  }
}

TEST(WriteNumbers, ZeroAndMinusOneUnderEachModifier) {
  const struct {
    const char* spec;
    const char* zero;
    // -1 shows the 32-bit width in each radix: 8 hex digits, 32 binary digits, or 11 octal digits
    // whose first is 3 because just two bits are left for it.
    std::string minusOne;
  } rows[] = {
      {"%@1d", "0", "-1"},
      {"%@2d", "0.000000", "-1.000000"},
      {"%@3d", "0.000000E+00", "-1.000000E+00"},
      {"%@Hd", "#H0", "#HFFFFFFFF"},
      {"%@Qd", "#Q0", "#Q37777777777"},
      {"%@Bd", "#B0", "#B" + std::string(32, '1')},
  };
  for (const auto& row : rows) {
    HRESULT hr;
    EXPECT_EQ(Written(row.spec, int32_t{0}, &hr), row.zero) << row.spec;
    EXPECT_EQ(Written(row.spec, int32_t{-1}, &hr), row.minusOne) << row.spec;
  }
}

TEST(WriteNumbers, UnknownModifierAndShortSinkAreFailures) {
  std::string text = "kept";
  // The 1 is the offset of the @. An unknown letter after it is refused, and the caller's string
  // keeps its old content.
  EXPECT_EQ(CFormattedIo::WriteModifiedNumber("%@Xd", 1, int32_t{1}, &text), E_UNEXPECTED);
  EXPECT_EQ(text, "kept");

  RecordingSink shortSink;
  // From write 0 on the sink takes one byte less than offered without reporting an error. The
  // writer has to compare the counts itself: 12 of 123 arrives, and the result is E_UNEXPECTED.
  shortSink.shortFromWrite = 0;
  EXPECT_EQ(CFormattedIo::WriteNumber(&shortSink, "%d", int32_t{123}), E_UNEXPECTED);
  EXPECT_EQ(shortSink.bytes, "12");

  RecordingSink failing;
  failing.failFromWrite = 0;
  // An error from the sink itself is passed on unchanged.
  EXPECT_EQ(CFormattedIo::WriteNumber(&failing, "%lg", 1.0), E_FAIL);
}

TEST(WriteNumbers, TextIsTheCLocaleTextWhateverTheHostLocale) {
  // The result is false if no locale with a decimal comma is available. The test is then skipped,
  // so that a run without such a locale does not look like a pass.
  const bool ran = vatolbo::test::UnderCommaLocale([](const char* name) {
    HRESULT hr;
    EXPECT_EQ(Written("%0.15lg", 1234.5, &hr), "1234.5") << name;
    EXPECT_EQ(Written("%@2.1d", int32_t{3}, &hr), "3.0") << name;
    EXPECT_EQ(Written("%.2e", 0.015, &hr), "1.50e-02") << name;
  });
  if (!ran) GTEST_SKIP() << "no comma-decimal locale could be had";
}

// ---- The converter against the C library, in the C locale ----------------

TEST(PrintfSpec, IntegersAndRealsMatchTheCLibrary) {
  std::mt19937 rng(7);
  const char* flagSets[] = {"", "-", "+", " ", "0", "-0", "+0", "- ", "0+ "};
  // Values beyond 32 bits are also combined with the shorter lengths, so the converter has to cut
  // them down itself.
  const int64_t ints[] = {0, 1, -1, 7, 42, -42, 255, 65535, 65536, INT32_MAX, INT32_MIN,
                          int64_t{1} << 40, INT64_MIN, INT64_MAX, -123456789012345};
  const double reals[] = {0.0, -0.0, 1.0, -1.5, 0.1, 100.5, 1e-7, 123456789.125, 1e300, -2.5e-300,
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::nan("")};
  for (int i = 0; i < 4000; ++i) {
    std::string flags = flagSets[rng() % 9];
    std::string width = rng() % 2 ? std::to_string(rng() % 25) : "";
    // A width of 0 would read as the zero flag and test something else.
    if (width == "0") width.clear();
    std::string precision = rng() % 2 ? "." + std::to_string(rng() % 20) : "";
    char buffer[512];
    std::string ours;
    if (i % 2 == 0) {
      const char conversions[] = "diouxX";
      char conversion = conversions[rng() % 6];
      int length = static_cast<int>(rng() % 4);  // none, h, l, I64
      int64_t v = ints[rng() % (sizeof ints / sizeof ints[0])];
      const char* ourLength[] = {"", "h", "l", "I64"};
      // C's l may mean 64 bits, depending on the platform, while here it means 32. The C format
      // therefore has no length in its place, and I64 becomes ll.
      const char* cLength[] = {"", "h", "", "ll"};
      std::string spec = "%" + flags + width + precision;
      std::string mine = spec + ourLength[length] + conversion;
      std::string theirs = spec + cLength[length] + conversion;
      // The argument type must match the C format: long long for ll, otherwise int. The cast keeps
      // the low 32 bits, as the converter must do with the full value it receives below.
      if (length == 3) std::snprintf(buffer, sizeof buffer, theirs.c_str(), static_cast<long long>(v));
      else std::snprintf(buffer, sizeof buffer, theirs.c_str(), static_cast<int>(static_cast<int32_t>(v)));
      ASSERT_EQ(FormatPrintfInteger(mine, v, &ours), S_OK) << mine;
      ASSERT_EQ(ours, buffer) << mine << " of " << v;
    } else {
      const char conversions[] = "feEgG";
      char conversion = conversions[rng() % 5];
      const char* ourLength[] = {"", "l", "L"};
      double v = reals[rng() % (sizeof reals / sizeof reals[0])];
      std::string spec = "%" + flags + width + precision;
      std::snprintf(buffer, sizeof buffer, (spec + conversion).c_str(), v);
      std::string mine = spec + ourLength[rng() % 3] + conversion;
      ASSERT_EQ(FormatPrintfReal(mine, v, &ours), S_OK) << mine;
      ASSERT_EQ(ours, buffer) << mine << " of " << v;
    }
  }
}

TEST(PrintfSpec, RefusesTextsThatAreNoConversionAndHugeWidths) {
  std::string out;
  EXPECT_EQ(FormatPrintfInteger("%5q", 1, &out), E_UNEXPECTED);
  EXPECT_EQ(FormatPrintfInteger("5d", 1, &out), E_UNEXPECTED);
  EXPECT_EQ(FormatPrintfReal("%d", 1.0, &out), E_UNEXPECTED);
  // A well-formed spec whose width or precision is too large gives E_INVALIDARG, whereas text that
  // is no conversion of the right kind gives E_UNEXPECTED. None of the five calls may leave text
  // in out.
  EXPECT_EQ(FormatPrintfInteger("%99999999999d", 1, &out), E_INVALIDARG);
  EXPECT_EQ(FormatPrintfReal("%.99999999999f", 1, &out), E_INVALIDARG);
  EXPECT_TRUE(out.empty());
}

}  // namespace
