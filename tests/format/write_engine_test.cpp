/*
 * Checks the text, the HRESULT and the argument use of CFormattedIo, from whole formats down to
 * single sink writes. The Composed helpers run a format with a FakeEnumFormatter and a fresh
 * string, while the failure tests call the entry points directly to pass a null enum formatter.
 * ComposeFromList goes through the va_list entry point. The last tests pair a RecordingSink with
 * an ArgCursor, which shows what reached the sink and how many arguments were left when a call
 * ended.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "format/formatted_io.h"
#include "platform/bstr.h"
#include "tests/format/fake_enum_formatter.h"
#include "tests/format/recording_sink.h"

namespace {

// The HRESULT leaves through a pointer so that the text can be the return value. The type of the
// first parameter, HRESULT* or const char*, selects between the two overloads. String and enum
// formatter are new in each call, so no text carries over from one comparison to the next.
template <class... A>
std::string Composed(HRESULT* hr, const char* format, const A&... args) {
  FakeEnumFormatter enums;
  std::string out;
  *hr = CFormattedIo::FormatToString(&out, &enums, format, args...);
  return out;
}

template <class... A>
std::string Composed(const char* format, const A&... args) {
  HRESULT hr;
  std::string out = Composed(&hr, format, args...);
  // EXPECT is needed here because gtest's ASSERT macros cannot be used in a function that returns
  // a value. After a failure the text written so far still goes back to the caller's comparison.
  EXPECT_EQ(hr, S_OK) << format;
  return out;
}

TEST(WriteEngine, ComposesTheProgramsCommands) {
  EXPECT_EQ(Composed("VOLT %0.15lg, (@%d)", 100.5, 2), "VOLT 100.5, (@2)");
  EXPECT_EQ(Composed("VOLT %0.15lg, (@%d)", 0.1, 1), "VOLT 0.1, (@1)");
  // The h length keeps the low 16 bits and reads them as signed: 65535 is 0xFFFF, hence -1. The b
  // length in the next check keeps a byte without a sign, so 255 stays 255.
  EXPECT_EQ(Composed("STAT:OPER:PTR %hd", 65535), "STAT:OPER:PTR -1");
  EXPECT_EQ(Composed("*SRE %bd", 255), "*SRE 255");
  EXPECT_EQ(Composed("PROG:LOOP %Id", int64_t{1} << 40), "PROG:LOOP 1099511627776");
  EXPECT_EQ(Composed("SYST:CONF:WIR %d; *OPC?", 3), "SYST:CONF:WIR 3; *OPC?");
  EXPECT_EQ(Composed("OUTP %{VARIANT_BOOL}s", VARIANT_TRUE), "OUTP 1");
  EXPECT_EQ(Composed("OUTP:PROT:CLE"), "OUTP:PROT:CLE");
  EXPECT_EQ(Composed("PROG:EDIT:JUMP %d,%{VARIANT_BOOL}s,%hd,%d", 4, VARIANT_FALSE, int16_t{7}, 9),
            "PROG:EDIT:JUMP 4,0,7,9");
  // The fake formatter supplies the keyword, P2 for the value 2. 230.0 prints as 230 because the g
  // conversion drops trailing zeros and a bare decimal point.
  EXPECT_EQ(Composed("PROG:EDIT:VOLT %d,%0.15lg,(@%{VarndelTolboPhaseEnum}s)", 1, 230.0, 2),
            "PROG:EDIT:VOLT 1,230,(@P2)");
}

TEST(WriteEngine, AppendsToWhatTheStringHolds) {
  std::string out = "X";
  // A null enum formatter is accepted as long as the format has no conversion with an enum name in
  // braces.
  EXPECT_EQ(CFormattedIo::FormatToString(&out, nullptr, "VOLT %0.15lg, (@%d)", 100.5, 2), S_OK);
  EXPECT_EQ(out, "XVOLT 100.5, (@2)");
}

TEST(WriteEngine, ConversionsOfWidthsPrecisionsAndQuotes) {
  const char* abc = "abc";
  EXPECT_EQ(Composed("100%%"), "100%");
  EXPECT_EQ(Composed("%*d|", 5, 42), "   42|");
  // A negative star width means left justification in its absolute value, as in C: -5 gives 42 and
  // three blanks.
  EXPECT_EQ(Composed("%*d|", -5, 42), "42   |");
  EXPECT_EQ(Composed("%.*s", 2, "abcdef"), "ab");
  EXPECT_EQ(Composed("%qs %Qs", abc, abc), "'abc' \"abc\"");
  // The quotes belong to the text that width and precision measure. 'abc' has five characters, so
  // width 7 adds two blanks, and precision 3 in the next check keeps the opening quote and ab but
  // loses the closing quote.
  EXPECT_EQ(Composed("%-7qs|", abc), "'abc'  |");
  EXPECT_EQ(Composed("%.3qs", abc), "'ab");
  EXPECT_EQ(Composed("%5.2$Cs|", std::string("xyz")), "   xy|");
  EXPECT_EQ(Composed("%c%-3c|%3c", 'A', 'B', 'C'), "AB  |  C");
  // Flags and width follow the closing brace, and blanks around the name inside the braces are
  // ignored. The width applies to the keyword: 0 becomes "0" and three blanks.
  EXPECT_EQ(Composed("%{VARIANT_BOOL}-4s|%{ VARIANT_BOOL }qs", 0, 1), "0   |'1'");
  EXPECT_EQ(Composed("%{VARIANT_BOOL}s", 0x1FFFF), "1");  // the low 16 bits, sign-extended
  EXPECT_EQ(Composed("%0*d %00*d", 4, 7, 3, 8), "0007 008");
  // The length is applied before the radix. 261 under b keeps its low byte, 5, giving #B101 and
  // one blank to fill six places. -8 under h is widened with its sign to 32 bits, 0xFFFFFFF8,
  // which is 37777777770 in octal; that is longer than the star width of 5 and is not cut.
  EXPECT_EQ(Composed("%@HId %-@B6bd| %@Q*hd", int64_t{-1}, 261, 5, -8), "#HFFFFFFFFFFFFFFFF #B101 | #Q37777777770");
}

TEST(WriteEngine, NegativeStarPrecisionCountsAsNone) {
  // A negative star precision acts as if none were given, so the f conversion falls back to six
  // decimals and the text is not shortened.
  EXPECT_EQ(Composed("%.*d|%.*s|%.*f", -1, 42, -2, "abc", -3, 1.5), "42|abc|1.500000");
}

TEST(WriteEngine, WideAndNarrowStringObjects) {
  BStr wide = BStr::FromUtf8("Spannung \xC3\xA4\xE2\x82\xAC");
  std::string narrow = "n";
  // The wide string comes out as UTF-8. $C takes a std::string object as well as a pointer to one,
  // which is why narrow is passed both ways.
  EXPECT_EQ(Composed("%$Bs/%$Cs/%-3$Cs|", wide.Get(), narrow, &narrow), "Spannung \xC3\xA4\xE2\x82\xAC/n/n  |");
  EXPECT_EQ(Composed("%.8$Bs", wide), "Spannung");  // the owning wrapper passes its BSTR
}

TEST(WriteEngine, FailuresKeepWhatWasWrittenBefore) {
  struct Case {
    const char* name;
    HRESULT expected;
    std::string text;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    HRESULT (*run)(std::string*);
  };
  // Static storage lets a lambda without captures use this pointer.
  static const char* kNull = nullptr;
  const Case cases[] = {
      {"null text", E_INVALIDARG, "X",
       [](std::string* out) { return CFormattedIo::FormatToString(out, nullptr, "X%sY", kNull); }},
      {"null BSTR", E_INVALIDARG, "X",
       [](std::string* out) { return CFormattedIo::FormatToString(out, nullptr, "X%$BsY", BSTR{nullptr}); }},
      {"null string object", E_INVALIDARG, "X",
       [](std::string* out) {
         return CFormattedIo::FormatToString(out, nullptr, "X%$CsY", static_cast<const std::string*>(nullptr));
       }},
      {"no enum formatter", E_INVALIDARG, "OUTP ",
       [](std::string* out) { return CFormattedIo::FormatToString(out, nullptr, "OUTP %{VARIANT_BOOL}s", 0); }},
      {"no enum formatter, array", E_INVALIDARG, "",
       [](std::string* out) {
         int32_t v[1] = {1};
         return CFormattedIo::FormatToString(out, nullptr, "%{VarndelTolboRampEnum},1s", v);
       }},
      {"value without keyword", FakeEnumFormatter::kUnknownValue, "A ",
       [](std::string* out) {
         FakeEnumFormatter enums;
         return CFormattedIo::FormatToString(out, &enums, "A %{VarndelTolboPhaseEnum}s", 9);
       }},
      {"NUL character", E_UNEXPECTED, "ab",
       [](std::string* out) { return CFormattedIo::FormatToString(out, nullptr, "a%c%cc", 'b', '\0'); }},
      {"lone percent", E_UNEXPECTED, "",
       [](std::string* out) { return CFormattedIo::FormatToString(out, nullptr, "%"); }},
      {"lone percent after text", E_UNEXPECTED, "",
       [](std::string* out) { return CFormattedIo::FormatToString(out, nullptr, "OUTP %d %", 1); }},
      {"string array from SAFEARRAY without $B", E_UNEXPECTED, "",
       [](std::string* out) { return CFormattedIo::FormatToString(out, nullptr, "%,$Ss", nullptr); }},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(c.run(&out), c.expected) << c.name;
    // The expected texts show when a failure is found. A bad argument or a NUL character stops the
    // output at its own conversion, as "ab" does for a%c%cc. A stray percent at the end refuses
    // the format before any output: "OUTP %d %" leaves nothing, although its first conversion has
    // a valid argument.
    EXPECT_EQ(out, c.text) << c.name;
  }
}

// The type-checked front end refuses what the conversion cannot take.
TEST(WriteEngine, MissingOrMistypedArgumentsAreInvalid) {
  const int32_t numbers[2] = {1, 2};
  struct Case {
    const char* name;
    std::string text;
    HRESULT (*run)(std::string*);
  };
  const Case cases[] = {
      {"double for %d", "",
       [](std::string* o) { return CFormattedIo::FormatToString(o, nullptr, "%d", 1.5); }},
      {"int for %lg", "",
       [](std::string* o) { return CFormattedIo::FormatToString(o, nullptr, "%lg", 1); }},
      {"int for %s", "",
       [](std::string* o) { return CFormattedIo::FormatToString(o, nullptr, "%s", 1); }},
      {"64-bit for %d", "",
       [](std::string* o) { return CFormattedIo::FormatToString(o, nullptr, "%d", int64_t{1}); }},
      {"text for %$Cs", "",
       [](std::string* o) { return CFormattedIo::FormatToString(o, nullptr, "%$Cs", "x"); }},
      {"wide literal for %$Bs", "",
       [](std::string* o) { return CFormattedIo::FormatToString(o, nullptr, "%$Bs", u"x"); }},
      {"missing second", "1 ",
       [](std::string* o) { return CFormattedIo::FormatToString(o, nullptr, "%d %d", 1); }},
      {"missing star", "",
       [](std::string* o) { return CFormattedIo::FormatToString(o, nullptr, "%*d", 1); }},
      {"16-bit elements for %,2d", "",
       [](std::string* o) {
         // A single int16_t may be widened for %d, but an array is read in place, so its element
         // type has to match the conversion.
         const int16_t v[2] = {1, 2};
         return CFormattedIo::FormatToString(o, nullptr, "%,2d", v);
       }},
      {"bytes for %2hb", "",
       [](std::string* o) {
         // Four bytes would fill two 16-bit elements exactly. The call is refused all the same,
         // because the element type counts and not the size in bytes.
         const uint8_t v[4] = {1, 2, 3, 4};
         return CFormattedIo::FormatToString(o, nullptr, "%2hb", v);
       }},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(c.run(&out), E_INVALIDARG) << c.name;
    // With "missing second" the first conversion and the blank after it are already written when
    // the second finds no argument, so "1 " remains.
    EXPECT_EQ(out, c.text) << c.name;
  }
  // Widening and promotion stay allowed, as C promotes.
  EXPECT_EQ(Composed("%Id %d %d %,2d", 5, int16_t{-2}, 'A', numbers), "5 -2 65 1,2");
}

// Passes the va_list by address, so that a second format can take up the arguments the first one
// did not use. That works only if the engine steps over each argument with its proper size.
HRESULT ComposeFromList(std::string* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  HRESULT hr = CFormattedIo::FormatToStringV(out, nullptr, format, &args);
  // The list continues where the engine left it.
  if (SUCCEEDED(hr)) hr = CFormattedIo::FormatToStringV(out, nullptr, "|%d", &args);
  va_end(args);
  return hr;
}

TEST(WriteEngine, ArgumentListFrontEnd) {
  std::string narrow = "obj";
  std::string out;
  // The first format takes everything up to 7, with 3 as the star width, and the 99 is left for
  // the "|%d" of the second call. The 64-bit value and the pointers in between would shift the
  // later arguments if one were read with the wrong size.
  ASSERT_EQ(ComposeFromList(&out, "VOLT %0.15lg, (@%d) %Id %s %$Cs %*d", 100.5, 2, int64_t{1} << 40, "t", &narrow,
                            3, 7, 99),
            S_OK);
  EXPECT_EQ(out, "VOLT 100.5, (@2) 1099511627776 t obj   7|99");
}

// Commands of a real and an integer between literals, each format written
// twice (the second time from its kept plan) with other values: the text is
// the C library's.
TEST(WriteEngine, ComposedNumbersMatchTheCLibrary) {
  // The fixed seed makes a failing format come up again in the next run.
  std::mt19937_64 rng(11);
  const char* flagSets[] = {"", "", "-", "+", " ", "0", "-0"};
  const char* realLengths[] = {"", "l", "L"};
  auto pick = [&](auto& items) { return items[rng() % std::size(items)]; };
  // Draws from three kinds of reals: arbitrary bit patterns, which include infinities and
  // subnormals; short decimals such as 1005 / 10 = 100.5; and small integers scaled by a power of
  // two from -100 to 99. Bit patterns that are NaN are replaced by 1.0.
  auto real = [&] {
    switch (rng() % 3) {
      case 0: {
        double v;
        const uint64_t bits = rng();
        std::memcpy(&v, &bits, sizeof v);
        return std::isnan(v) ? 1.0 : v;
      }
      case 1: return static_cast<double>(static_cast<int64_t>(rng() % 4000001) - 2000000) /
                     std::pow(10.0, static_cast<int>(rng() % 10));
      default: return std::ldexp(static_cast<double>(rng() % 1000), static_cast<int>(rng() % 200) - 100);
    }
  };
  for (int i = 0; i < 3000; ++i) {
    const std::string flags = pick(flagSets);
    const std::string width = rng() % 3 == 0 ? std::to_string(1 + rng() % 24) : "";
    const std::string precision = rng() % 2 ? "." + std::to_string(rng() % 18) : "";
    const char conversion = "gGeEf"[rng() % 5];
    const bool shortInteger = rng() % 4 == 0;
    const std::string spec = "%" + flags + width + precision;
    const std::string ours = "VOLT " + spec + pick(realLengths) + conversion + ", (@%" + (shortInteger ? "h" : "") + "d)";
    // The C format leaves out the real's length, since L would make snprintf expect a long double
    // while a double is passed. The h of the integer stays in both.
    const std::string theirs = "VOLT " + spec + conversion + ", (@%" + (shortInteger ? "h" : "") + "d)";
    for (int round = 0; round < 2; ++round) {
      const double v = real();
      const auto n = static_cast<int32_t>(rng());
      // Large enough for %f of the greatest double: 309 digits, a point, up to 17 decimals and a
      // sign, plus the literals and the integer.
      char expected[512];
      std::snprintf(expected, sizeof expected, theirs.c_str(), v, n);
      ASSERT_EQ(Composed(ours.c_str(), v, n), expected) << ours << " of " << v << ", " << n;
    }
  }
}

TEST(WriteEngine, LiteralTextAsksForAFlushAtEachLineFeed) {
  RecordingSink sink;
  ArgCursor none(nullptr, 0);
  EXPECT_EQ(CFormattedIo::FormattedWrite(&sink, nullptr, "a\nb\n", none), S_OK);
  EXPECT_EQ(sink.bytes, "a\nb\n");
  // The offsets are the byte counts at the moment of each flush request: 2 after "a\n" and 4 after
  // "b\n".
  EXPECT_EQ(sink.flushedAt, (std::vector<size_t>{2, 4}));
}

TEST(WriteEngine, NothingIsTakenForAnEmptyOrRefusedFormat) {
  // The empty format succeeds and the other two are refused. "A%d%" is the telling one: neither
  // its literal A nor its valid %d has any effect, since both arguments remain and the sink sees
  // no write.
  for (const char* format : {"", "%", "A%d%"}) {
    RecordingSink sink;
    auto pack = PackFormatArgs(1, 2);
    ArgCursor args(pack);
    HRESULT hr = CFormattedIo::FormattedWrite(&sink, nullptr, format, args);
    EXPECT_EQ(hr, *format ? E_UNEXPECTED : S_OK) << format;
    EXPECT_EQ(args.Remaining(), 2u) << format;
    EXPECT_EQ(sink.writes, 0) << format;
  }
  ArgCursor none(nullptr, 0);
  EXPECT_EQ(CFormattedIo::FormattedWrite(nullptr, nullptr, "x", none), E_INVALIDARG);
}

TEST(WriteEngine, SkippingArraysTakesNoneOfTheirArguments) {
  RecordingSink sink;
  auto pack = PackFormatArgs(7);
  ArgCursor args(pack);
  // The final true leaves out the array conversions %,2d, %$Shb and %2y along with their
  // arguments. The plain %d still takes the 7, and the literals are written as usual.
  EXPECT_EQ(CFormattedIo::FormattedWrite(&sink, nullptr, "A%,2dB%$ShbC%dD%2yE", args, true), S_OK);
  EXPECT_EQ(sink.bytes, "ABC7DE");
}

TEST(WriteEngine, StopsAtTheFirstSinkFailure) {
  RecordingSink sink;
  // Writes are counted from 0, so the literal A passes and the text of the first %d fails.
  sink.failFromWrite = 1;
  auto pack = PackFormatArgs(1, 2);
  ArgCursor args(pack);
  EXPECT_EQ(CFormattedIo::FormattedWrite(&sink, nullptr, "A%dB%d", args), E_FAIL);
  EXPECT_EQ(sink.bytes, "A");
  // The first argument was taken before its write failed; the second was never reached.
  EXPECT_EQ(args.Remaining(), 1u);

  FormatItem strange{99, "x", 1};
  // The sink is still set to fail, so E_INVALIDARG instead of E_FAIL shows that the refusal is
  // about the item and not about a write.
  EXPECT_EQ(CFormattedIo::WriteItem(&sink, nullptr, strange, args), E_INVALIDARG);
}

}  // namespace
