// Arbitrary formats with arbitrary typed arguments: every call ends with a
// result, never a crash or a read past an argument (the sanitizers watch).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "format/formatted_io.h"
#include "platform/bstr.h"
#include "tests/format/fake_enum_formatter.h"
#include "tests/format/safearray_fixture.h"

namespace {

// Every array argument holds this many elements, each array in its own
// allocation so that a read past one is caught. Counts in the formats stay
// below it: single digits and star arguments of at most 50.
constexpr size_t kElements = 64;

// Owns the storage behind the arguments that Pick returns. The array arguments carry bare data()
// pointers with no length, so the pool must outlive them and its vectors must not be resized.
struct ArgumentPool {
  // The count is in parentheses on purpose: braces around kElements would make a vector with the
  // single element 64.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kElements);
  std::vector<int16_t> shorts = std::vector<int16_t>(kElements);
  std::vector<int32_t> ints = std::vector<int32_t>(kElements);
  std::vector<int64_t> longs = std::vector<int64_t>(kElements);
  std::vector<float> floats = std::vector<float>(kElements);
  std::vector<double> doubles = std::vector<double>(kElements);
  std::vector<const char*> texts = std::vector<const char*>(kElements);
  std::vector<std::string> objects = std::vector<std::string>(kElements);
  std::vector<BSTR> bstrs = std::vector<BSTR>(kElements);
  BStr wide = BStr::FromUtf8("wide");
  std::string object = "object";
  SafeArray i4 = MakeVector<int32_t>(VT_I4, {1, 2, 3});
  SafeArray i2 = MakeVector<int16_t>(VT_I2, {-1, 0, 1});
  SafeArray ui1 = MakeVector<uint8_t>(VT_UI1, {1, 2, 3});
  SafeArray r8 = MakeVector<double>(VT_R8, {0.5, 1e300, -2});
  SafeArray bstrArray = MakeBstrVector({"a", "b"});

  ArgumentPool() {
    for (size_t i = 0; i < kElements; ++i) {
      ints[i] = static_cast<int32_t>(i % 4);
      shorts[i] = static_cast<int16_t>(-static_cast<int>(i));
      // Every third entry is null, the first included, so text arrays also run into the null
      // check.
      texts[i] = i % 3 ? "t" : nullptr;
      objects[i] = "o";
      // All entries share the one string of wide and own nothing.
      bstrs[i] = wide.Get();
    }
  }

  FormatArg Pick(std::mt19937& rng) {
    switch (rng() % 24) {
      // Gives -50 to 50. Such a value can serve as a star count, so its magnitude has to stay
      // below kElements.
      case 0: return FormatArg::From(static_cast<int32_t>(rng() % 101) - 50);
      case 1: return FormatArg::From(static_cast<int32_t>(rng() % 4));
      case 2: return FormatArg::From(int64_t{1} << 40);
      case 3: return FormatArg::From(1e300);
      case 4: return FormatArg::From(std::nan(""));
      case 5: return FormatArg::From(-0.5);
      case 6: return FormatArg::From("text");
      case 7: return FormatArg::From(nullptr);
      case 8: return FormatArg::From(object);
      case 9: return FormatArg::From(wide);
      case 10: return FormatArg::From(i4);
      case 11: return FormatArg::From(i2);
      case 12: return FormatArg::From(ui1);
      case 13: return FormatArg::From(r8);
      case 14: return FormatArg::From(bstrArray);
      case 15: return FormatArg::From(bytes.data());
      case 16: return FormatArg::From(shorts.data());
      case 17: return FormatArg::From(ints.data());
      case 18: return FormatArg::From(longs.data());
      case 19: return FormatArg::From(floats.data());
      case 20: return FormatArg::From(doubles.data());
      case 21: return FormatArg::From(texts.data());
      case 22: return FormatArg::From(objects.data());
      default: return FormatArg::From(bstrs.data());
    }
  }
};

std::string RandomFormat(std::mt19937& rng) {
  static const char* const kFragments[] = {
      "",    " ",   "-",  "+",  "0",   "@1",  "@2", "@3", "@H", "@Q", "@B",   "5",    "9",  "*",
      "0*",  ".2",  ".*", ",",  "(;)", "(n)", "3",  "$S", "$B", "$C", "!ob",  "!ol",  "l",  "h",
      "b",   "I",   "L",  "z",  "Z",   "q",   "Q",  "d",  "x",  "u",  "o",    "f",    "e",  "G",
      "s",   "c",   "y",  "B",  "{VARIANT_BOOL}", "{VarndelTolboPhaseEnum}", "%", "V", "\n",
  };
  std::string format;
  int items = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < items; ++i) {
    format += rng() % 3 ? "%" : "X";
    int parts = 1 + static_cast<int>(rng() % 5);
    for (int j = 0; j < parts; ++j) {
      std::string fragment = kFragments[rng() % (sizeof kFragments / sizeof kFragments[0])];
      auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
      // Two digits must not meet, since "9" followed by "5" would ask for 95 elements of an array
      // that has 64. A fragment such as "@1" or ".2" may follow a digit because its first
      // character is none. The test for an empty fragment protects fragment[0].
      bool digitAfterDigit = !format.empty() && !fragment.empty() && isDigit(format.back()) && isDigit(fragment[0]);
      if (!digitAfterDigit) format += fragment;
    }
  }
  return format;
}

TEST(WriteRobustness, ArbitraryFormatsAndArgumentsEndWithAResult) {
  ArgumentPool pool;
  FakeEnumFormatter enums;
  std::mt19937 rng(11);
  int succeeded = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string format = RandomFormat(rng);
    std::vector<FormatArg> args;
    // Zero to five arguments are drawn without regard to the format, so missing, surplus and
    // mistyped ones all occur.
    for (int j = 0, n = static_cast<int>(rng() % 6); j < n; ++j) args.push_back(pool.Pick(rng));
    ArgCursor cursor(args.data(), args.size());
    std::string out;
    HRESULT hr = CFormattedIo::FormatToStringV(&out, rng() % 2 ? &enums : nullptr, format, cursor);
    if (SUCCEEDED(hr)) ++succeeded;
    // S_OK is the one success code allowed; another, such as S_FALSE, fails the test.
    ASSERT_TRUE(hr == S_OK || FAILED(hr)) << format;
  }
  // Keeps the test meaningful: if nearly all random formats were refused, the conversions
  // themselves would hardly run.
  EXPECT_GT(succeeded, 500);
  // The entries are copies of the pointer that wide owns. They are cleared before the pool is
  // destroyed, where wide, declared later, goes before the vector.
  for (auto& b : pool.bstrs) b = nullptr;
}

}  // namespace
