// Number text: printf/strtod-compatible and deaf to the host's locale.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <unistd.h>

#include "platform/bstr.h"
#include "platform/number_text.h"
#include "tests/support/comma_locale.h"
#include "platform/variant.h"

namespace nt = number_text;

namespace {

// Includes both zeros, the smallest and largest doubles, and values near the points where the
// general form changes to an exponent. 99999.5 gains a digit when rounded: with no decimals it
// becomes 100000.
const double kValues[] = {0.0,     -0.0,    1.0,      -1.5,     0.1,      1.0 / 3,  123456789012345678.0,
                          1e-5,    1e-4,    1e15,     1e16,     1e21,     -2.5e-300, 5e-324,  1.7976931348623157e308,
                          100.0,   0.5,     99999.5,  1e100,    12.34,    std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};

// 512 bytes are enough: the longest text is the largest double in fixed form with 17 decimals, 309
// digits + 1 + 17 = 327 characters.
std::string Printf(const char* format, int precision, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, precision, v);
  return buf;
}

// The formatter returns the end of the text, or null on failure. The string is built from that
// range and needs no terminator.
std::string Format(double v, char conv, int precision) {
  char buf[nt::kMaxDoubleText];
  char* end = nt::FormatDouble(buf, buf + sizeof buf, v, conv, precision);
  return end ? std::string(buf, end) : "<null>";
}

// strtod's view in the C locale: value, characters used and ERANGE.
struct Oracle {
  double value;
  long used;
  bool range;
};
// Uses an explicit C locale, created once, so the reference answer stays the same under any host
// locale. errno is cleared first because strtod sets it on a range error but never resets it.
Oracle CStrtod(const std::string& s) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  char* end;
  errno = 0;
  const double v = strtod_l(s.c_str(), &end, c);
  return {v, end - s.c_str(), errno == ERANGE};
}


}  // namespace

TEST(NumberText, FormatMatchesPrintfForEveryConversion) {
  const struct {
    char conv;
    const char* format;
  } convs[] = {{'g', "%.*g"}, {'G', "%.*G"}, {'e', "%.*e"}, {'E', "%.*E"}, {'f', "%.*f"}, {'a', "%.*a"}};
  for (double v : kValues)
    for (const auto& c : convs)
      for (int precision : {0, 1, 6, 15, 17})
        EXPECT_EQ(Format(v, c.conv, precision), Printf(c.format, precision, v))
            << c.format << " precision " << precision << " of " << v;
  // FormatG is the general form with 15 significant digits.
  EXPECT_EQ(nt::FormatG(0.1), Printf("%0.*lg", 15, 0.1));
  EXPECT_EQ(nt::FormatG(std::nan("")), "nan");
  // Precision -1 asks for as many hex digits as the value needs: 255.5 is 1.FF in hex times 2 to
  // the 7th.
  EXPECT_EQ(Format(255.5, 'A', -1), "0X1.FFP+7");
  EXPECT_EQ(Format(1.0, 'q', 3), "<null>");
  // Three characters cannot hold "1234.5". The answer is null, not a shortened number.
  char tiny[3];
  EXPECT_EQ(nt::FormatDouble(tiny, tiny + sizeof tiny, 1234.5, 'g', 6), nullptr);
}

// "%.*g" of random doubles of every kind: bit patterns, short decimals (the
// values commands carry) and neighbours of powers of ten, where the
// exponent form and the fixed form meet.
TEST(NumberText, GeneralFormMatchesPrintfOnRandomValues) {
  // A fixed seed repeats the same values in each run, so a failure can be reproduced.
  std::mt19937_64 rng(20);
  auto next = [&](int kind) {
    switch (kind) {
      case 0: {
        double v;
        // Copies 64 random bits into a double, which reaches denormals, infinities and NaNs that
        // arithmetic would rarely produce.
        const uint64_t bits = rng();
        std::memcpy(&v, &bits, sizeof v);
        return v;
      }
      // A whole number from -1000000 to 1000000 divided by a power of ten from 0 to 11.
      case 1: return static_cast<double>(static_cast<int64_t>(rng() % 2000001) - 1000000) /
                     std::pow(10.0, static_cast<int>(rng() % 12));
      default: {
        const double power = std::pow(10.0, static_cast<int>(rng() % 40) - 20);
        // Steps to the nearest double below or above the power. Just under 1000, for example, few
        // digits round up to the power itself and change the exponent.
        return std::nextafter(power, (rng() & 1) ? 0.0 : 1e300) * ((rng() & 1) ? -1 : 1);
      }
    }
  };
  for (int i = 0; i < 60000; ++i) {
    const double v = next(i % 3);
    // Skipped because printf may write a NaN with a sign.
    if (std::isnan(v)) continue;
    const int precision = static_cast<int>(rng() % 18);
    const char conv = (rng() & 1) ? 'g' : 'G';
    ASSERT_EQ(Format(v, conv, precision), Printf(conv == 'g' ? "%.*g" : "%.*G", precision, v))
        << "precision " << precision << " of " << v;
  }
}

TEST(NumberText, IntegersFormatInAnyBase) {
  // The smallest value has no positive counterpart in 64 bits, so simply negating it would
  // overflow.
  EXPECT_EQ(nt::FormatInt(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  char buf[32];
  char* end = nt::FormatUInt(buf, buf + sizeof buf, 0xBEEF, 16, true);
  EXPECT_EQ(std::string(buf, end), "BEEF");
}

TEST(NumberText, ParseDoubleAgreesWithStrtod) {
  const char* inputs[] = {"1.5",     "  -2.25e3xyz", "+7",       "+-7",     "-+7",      ".5",        "5.",
                          ".",       "e5",           "1e",       "1e+",     "1e+2",     "0x1.8p1",   "0X10",
                          "0x",      "0xg",          "-0x.8",    "inf",     "-Infinity", "INFINITE", "nan",
                          "nan(123)", "nan(",        "NaN(x_y)z", "1e400",  "-1e400",   "1e-400",    "",
                          "   ",     "abc",          "0012.50",  "1,5",     "\t\n42",   "4.9e-324",  "1e-310",
                          "0x1p",    "0x1p+",       "0x.p1",    "0x1.",    "-0X1P-2",  "0x1p99999", "0x1.8p-1080",
                          "0xAbC.dEf", "00x1",      "1e-5000",  "-0",      "0e0",      "1.e5",      " \v+.5e-1"};
  // The copy must live through the loop body, because the result's end points into it.
  for (const std::string s : inputs) {
    const auto r = nt::ParseDouble(s);
    const Oracle o = CStrtod(s);
    // Checks how far parsing went: "1e+" uses one character, as an exponent without digits is not
    // part of the number.
    EXPECT_EQ(r.end - s.data(), o.used) << '"' << s << '"';
    // A NaN is unequal to itself, so it needs its own check.
    if (std::isnan(o.value)) {
      EXPECT_TRUE(std::isnan(r.value)) << s;
    } else {
      EXPECT_EQ(r.value, o.value) << s;
      // -0 and 0 compare equal, and only the sign bit tells them apart.
      EXPECT_EQ(std::signbit(r.value), std::signbit(o.value)) << s;
    }
    // The flag is compared for infinite and zero results alone. For tiny non-zero ones such as
    // 1e-310, C leaves it to the library whether errno is set.
    if (std::isinf(o.value) || o.value == 0) {
      EXPECT_EQ(r.range, o.range) << s;
    }
  }
}

TEST(NumberText, ParseIntegersAgreeWithStrtollAndClampAt32Bits) {
  const struct {
    const char* text;
    int base;
  } cases[] = {{"123", 10},  {"  -42z", 10}, {"+17", 10},   {"0x1F", 0},   {"0x1F", 16},  {"0x", 16},
               {"017", 0},   {"08", 0},      {"zz", 36},    {"", 10},      {"-", 10},     {"9223372036854775807", 10},
               {"9223372036854775808", 10},  {"-9223372036854775809", 10}, {"99999999999999999999999", 10},
               {"- 5", 10}};
  for (const auto& c : cases) {
    const std::string s = c.text;
    char* end;
    errno = 0;
    const long long expect = std::strtoll(s.c_str(), &end, c.base);
    const bool range = errno == ERANGE;
    const auto r = nt::ParseInt64(s.data(), s.data() + s.size(), c.base);
    EXPECT_EQ(r.value, expect) << s << " base " << c.base;
    EXPECT_EQ(r.end - s.data(), end - s.c_str()) << s << " base " << c.base;
    EXPECT_EQ(r.range, range) << s;

    errno = 0;
    // The same texts go through the unsigned parser, where a minus sign wraps the value: "-42"
    // becomes 2^64 - 42.
    const unsigned long long uexpect = std::strtoull(s.c_str(), &end, c.base);
    const auto u = nt::ParseUInt64(s.data(), s.data() + s.size(), c.base);
    EXPECT_EQ(u.value, uexpect) << s;
    EXPECT_EQ(u.range, errno == ERANGE) << s;
  }
  // Usable bases are 0 and 2 to 36. With others nothing is consumed, so ok() is false for the
  // start of the text.
  for (int bad_base : {-1, 1, 37}) {
    const std::string_view text = "12";
    const auto r = nt::ParseInt64(text, bad_base);
    EXPECT_EQ(r.value, 0);
    EXPECT_FALSE(r.ok(text.data()));
  }
  // The original's long is 32 bits wide.
  EXPECT_EQ(nt::ParseInt32("2147483647").value, 2147483647);
  // One above the 32-bit maximum sets the flag and keeps the limit as the value.
  EXPECT_TRUE(nt::ParseInt32("2147483648").range);
  EXPECT_EQ(nt::ParseInt32("2147483648").value, 2147483647);
  EXPECT_EQ(nt::ParseInt32("-2147483649").value, std::numeric_limits<int32_t>::min());
  // A minus sign wraps here as well and is no range error, while 4294967296, one above the
  // maximum, is.
  EXPECT_EQ(nt::ParseUInt32("-1").value, 0xFFFFFFFFu);
  EXPECT_FALSE(nt::ParseUInt32("-1").range);
  EXPECT_TRUE(nt::ParseUInt32("4294967296").range);

  char* end;
  errno = 0;
  // Too large for 32 bits though not for 64. All the digits are still consumed, so end reaches the
  // terminator.
  EXPECT_EQ(nt::StrToL("99999999999", &end, 10), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(*end, '\0');
  errno = 0;
  EXPECT_EQ(nt::StrToD("2.5 V", &end), 2.5);
  EXPECT_EQ(std::string(end), " V");
  EXPECT_EQ(errno, 0);
}

TEST(NumberText, OutputAndParsingIgnoreTheHostLocale) {
  // Taken before any locale is switched, as the reference for the checks below.
  const std::string before = nt::FormatG(1234.5678);
  const auto parsed = nt::ParseDouble("1234.5678");
  auto check = [&](const char* name) {
    EXPECT_EQ(nt::FormatG(1234.5678), before) << name;
    EXPECT_EQ(Format(0.25, 'f', 3), "0.250") << name;
    const auto again = nt::ParseDouble("1234.5678");
    EXPECT_EQ(again.value, parsed.value) << name;
    EXPECT_EQ(nt::ParseDouble("1,5").value, 1.0) << name;  // a comma ends the number
    // Goes from number to text and back, so both directions of the variant conversion are covered.
    Variant v = Variant::FromR8(2.5);
    ASSERT_EQ(v.ChangeType(VT_BSTR), S_OK);
    EXPECT_EQ(BstrToUtf8(v.bstrVal), "2.5") << name;
    ASSERT_EQ(v.ChangeType(VT_R8), S_OK);
    EXPECT_EQ(v.dblVal, 2.5) << name;
  };
  bool ran = vatolbo::test::UnderCommaLocale([&](const char* name) {
    char printed[16];
    // Proves that the comma locale is in force. Without this the checks could pass while nothing
    // had changed.
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    ASSERT_STREQ(printed, "1,5") << "the C library follows " << name;
    check(name);
  });
  // Per-thread locales are honoured by the C library too; we must not care.
  if (locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr))) {
    // Switches this thread only. The old locale must be back before the new one is freed, since
    // freeing a locale in use is undefined.
    const locale_t old = uselocale(utf8);
    check("C.UTF-8");
    uselocale(old);
    freelocale(utf8);
    ran = true;
  }
  // Skips only if neither a comma locale nor C.UTF-8 was available, so that a run without checks
  // does not count as a pass.
  if (!ran) GTEST_SKIP() << "no locale other than C on this host";
}
