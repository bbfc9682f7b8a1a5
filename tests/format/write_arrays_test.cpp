/*
 * Checks how one format item writes a whole C array or SAFEARRAY, with separators between the
 * elements. Most cases run through a table that formats into a string and compares both the result
 * code and the text. Two tests write to a recording sink instead, where flush requests and single
 * write calls are visible. The last test calls ParseArraySpec directly, the step that splits an
 * array item into an element specifier, a count and the separators.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "format/formatted_io.h"
#include "tests/format/fake_enum_formatter.h"
#include "tests/format/recording_sink.h"
#include "tests/format/safearray_fixture.h"

namespace {

// The text is compared on failure as well, so it states what was already written when the error
// came up.
struct ArrayCase {
  const char* format;
  std::function<HRESULT(std::string*, const char*)> run;
  HRESULT expected;
  std::string text;
};

// Binds the arguments now and formats later. The closure copies C arrays whole, but of a SAFEARRAY
// pointer it copies only the pointer, so the arrays made in the test must outlive the calls.
template <class... A>
std::function<HRESULT(std::string*, const char*)> With(const A&... args) {
  return [=](std::string* out, const char* format) {
    FakeEnumFormatter enums;
    return CFormattedIo::FormatToString(out, &enums, format, args...);
  };
}

TEST(WriteArrays, ElementsWithTheirSeparators) {
  const int32_t ints[3] = {1, 2, 3};
  const int16_t shorts[2] = {-1, 2};
  const uint8_t bytes[2] = {255, 0};
  const int64_t longs[2] = {int64_t{1} << 40, -1};
  const float floats[2] = {1.0f, 2.5f};
  const double doubles[2] = {0.5, -2.0};
  const char* texts[2] = {"a", "b"};
  const char* withNull[2] = {nullptr, "b"};
  const std::string objects[2] = {"x", "yz"};
  const int32_t oneUnknown[3] = {1, 9, 2};
  const VARIANT_BOOL bools[2] = {VARIANT_TRUE, VARIANT_FALSE};
  SafeArray i4 = MakeVector<int32_t>(VT_I4, {7, 8, 9});
  SafeArray i2 = MakeVector<int16_t>(VT_I2, {7, 8});
  // Used to show that a vector not starting at index 0 is refused, as is the two-dimensional
  // matrix below.
  SafeArray i4From1 = MakeVector<int32_t>(VT_I4, {7, 8}, 1);
  SafeArray empty = MakeVector<int32_t>(VT_I4, {});
  SafeArray r8 = MakeVector<double>(VT_R8, {1.5, 2});
  SafeArray i8 = MakeVector<int64_t>(VT_I8, {5, 6});
  SafeArray bstrs = MakeBstrVector({"x", "y"});
  SafeArray phases = MakeVector<int32_t>(VT_I4, {1, 3});
  SafeArray matrix = MakeMatrix(VT_I4, 2, 2);

  // A C array needs a count, so "%,d" fails, while a SAFEARRAY brings its own and a larger count
  // is cut to it: 5 on three elements writes three. A negative * count is taken by its magnitude.
  // Width, flags and precision apply to each element. An unknown enum value stops the output after
  // the separator already written, hence "P1,".
  const ArrayCase cases[] = {
      {"%,3d", With(ints), S_OK, "1,2,3"},
      {"%(;)3d", With(ints), S_OK, "1;2;3"},
      {"%(s)3d", With(ints), S_OK, "1 2 3"},
      {"%(t)2d|%(r)2d|%(:)2d", With(ints, ints, ints), S_OK, "1\t2|1\r2|1:2"},
      {"%5,3d", With(ints), S_OK, "    1,    2,    3"},
      {"%, 2d", With(ints), S_OK, " 1, 2"},
      {"%,*d", With(2, ints), S_OK, "1,2"},
      {"%,*d", With(-3, ints), S_OK, "1,2,3"},
      {"%,d", With(ints), E_UNEXPECTED, ""},
      {"%,0d", With(ints), S_OK, ""},
      {"%,2d", With(static_cast<const int32_t*>(nullptr)), E_INVALIDARG, ""},
      {"%,$Sd", With(i4.Get()), S_OK, "7,8,9"},
      {"%(;)$Sd", [&i4](std::string* out, const char* format) {
         return CFormattedIo::FormatToString(out, nullptr, format, i4);  // the owning wrapper
       }, S_OK, "7;8;9"},
      {"%,2$Sd", With(i4.Get()), S_OK, "7,8"},
      {"%,5$Sd", With(i4.Get()), S_OK, "7,8,9"},
      {"%,$Sd", With(i2.Get()), E_INVALIDARG, ""},
      {"%,$Sd", With(i4From1.Get()), E_INVALIDARG, ""},
      {"%,$Sd", With(matrix.Get()), E_INVALIDARG, ""},
      {"%,$Sd", With(static_cast<SAFEARRAY*>(nullptr)), E_INVALIDARG, ""},
      {"%,$Sd", With(empty.Get()), S_OK, ""},
      {"%,2hd", With(shorts), S_OK, "-1,2"},
      {"%,2bd", With(bytes), S_OK, "255,0"},
      {"%,2Id", With(longs), S_OK, "1099511627776,-1"},
      {"%,$SId", With(i8.Get()), S_OK, "5,6"},
      {"%@H,2d", With(ints), S_OK, "#H1,#H2"},
      {"%,$Slf", With(r8.Get()), S_OK, "1.500000,2.000000"},
      {"%.2,2f", With(floats), S_OK, "1.00,2.50"},
      {"%@2,2f|%@B,2f", With(floats, floats), S_OK, "1.000000,2.500000|#B1,#B11"},
      {"%,2Lg|%@3.1,2Lf", With(doubles, doubles), S_OK, "0.5,-2|5.0E-01,-2.0E+00"},
      {"%,2qs", With(texts), S_OK, "'a','b'"},
      {"%,2qs", With(withNull), S_OK, "'','b'"},
      {"%-3,2$Cs|", With(objects), S_OK, "x  ,yz |"},
      {"%,$S$Bs", With(bstrs.Get()), S_OK, "x,y"},
      {"%(;)$S$BQs", With(bstrs.Get()), S_OK, "\"x\";\"y\""},
      {"%,$Ss", With(bstrs.Get()), E_UNEXPECTED, ""},
      {"%{VARIANT_BOOL},2s", With(bools), S_OK, "1,0"},
      {"%{VarndelTolboPhaseEnum}(;)$Ss", With(phases.Get()), S_OK, "P1;P3"},
      {"%{VarndelTolboPhaseEnum},$Ss", With(i2.Get()), E_INVALIDARG, ""},
      {"%{VarndelTolboPhaseEnum},3s", With(oneUnknown), FakeEnumFormatter::kUnknownValue, "P1,"},
      {"%{VarndelTolboPhaseEnum},3s", With(ints), S_OK, "P1,P2,P3"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(c.run(&out, c.format), c.expected) << c.format;
    EXPECT_EQ(out, c.text) << c.format;
  }
}

TEST(WriteArrays, LineFeedSeparatorDoesNotEndTheMessage) {
  RecordingSink sink;
  const int32_t ints[2] = {1, 2};
  // The line feed goes out as data between elements. If it caused a flush, the device would get
  // "1" as a complete message.
  EXPECT_EQ(CFormattedIo::Write(&sink, nullptr, "%(n)2d", ints), S_OK);
  EXPECT_EQ(sink.bytes, "1\n2");
  EXPECT_TRUE(sink.flushedAt.empty());
}

TEST(WriteArrays, ASinkFailureKeepsTheEarlierElements) {
  RecordingSink sink;
  // Elements and separators are separate writes: 0 is "1", 1 is the comma, 2 is "2".
  sink.failFromWrite = 2;  // the second element
  const int32_t ints[3] = {1, 2, 3};
  EXPECT_EQ(CFormattedIo::Write(&sink, nullptr, "%,3d", ints), E_FAIL);
  EXPECT_EQ(sink.bytes, "1,");
}

TEST(WriteArrays, ArraySpecifierLosesItsArrayPartAndCount) {
  struct Case {
    const char* specifier;
    HRESULT hr;
    const char* left;
    int32_t count;
    const char* separators;
  };
  // Digits before the separator stay as the element's width, digits after it become the count:
  // "%5,10d" leaves "%5d" and 10. Flags after the separator move into the specifier, so "%,-3d"
  // leaves "%-d" and 3. Without a count the result is -1. Inside parentheses n, r, s and t stand
  // for line feed, carriage return, space and tab.
  const Case cases[] = {
      {"%,5d", S_OK, "%d", 5, ","},
      {"%5,10d", S_OK, "%5d", 10, ","},
      {"%(s)d", S_OK, "%d", -1, " "},
      {"%(;)12$Sd", S_OK, "%$Sd", 12, ";"},
      {"%, 5d", S_OK, "% d", 5, ","},
      {"%,-3d", S_OK, "%-d", 3, ","},
      {"%,$SI64d", S_OK, "%$SI64d", -1, ","},
      {"%(,;:nrst)d", S_OK, "%d", -1, ",;:\n\r \t"},
      {"%(x)d", E_INVALIDARG, "", -1, ""},
      {"%5d", E_UNEXPECTED, "", -1, ""},
      {"", E_UNEXPECTED, "", -1, ""},
      {"%,99999999999d", E_INVALIDARG, "", -1, ""},
  };
  for (const auto& c : cases) {
    std::string specifier = c.specifier, separators;
    // No case expects 77, so a successful call that left the count unset would be caught.
    int32_t count = 77;
    HRESULT hr = CFormattedIo::ParseArraySpec(&specifier, &count, &separators);
    EXPECT_EQ(hr, c.hr) << c.specifier;
    // For failing cases only the result code is checked; their remaining fields are fillers.
    if (FAILED(hr)) continue;
    EXPECT_EQ(specifier, c.left) << c.specifier;
    EXPECT_EQ(count, c.count) << c.specifier;
    EXPECT_EQ(separators, c.separators) << c.specifier;
  }
  std::string specifier = "%,5d";
  EXPECT_EQ(CFormattedIo::ParseArraySpec(&specifier, nullptr, nullptr), E_POINTER);
}

}  // namespace
