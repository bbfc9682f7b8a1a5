// The option-string scanners: pairs, the DriverSetup marker, flag spellings
// and the bounded integer reader.
#include <gtest/gtest.h>

#include <limits>

#include "core/option_text.h"
#include "core_fixture.h"

namespace {

// Commas and equals signs both end a value, a semicolon does not. In "a=b=c=d" the second sign
// closes the pair a, b and the text goes on with c, d; in "a=b=c" the rest is a lone "c" and is
// dropped. A pair with an empty name or an empty value is dropped too, and blanks around both are
// trimmed. Repeated names are kept at this stage.
TEST(OptionText, PairsAreTheNameValuePiecesInWrittenOrder) {
  const struct {
    const char* text;
    std::vector<OptionPair> pairs;
  } cases[] = {
      {"Simulate=True, RangeCheck=0", {{"Simulate", "True"}, {"RangeCheck", "0"}}},
      {"Cache", {}},
      {"a=b=c", {{"a", "b"}}},
      {"a=b=c=d", {{"a", "b"}, {"c", "d"}}},
      {"Model=X; Trace=true", {{"Model", "X; Trace"}}},
      {" name = value ,", {{"name", "value"}}},
      {"=x, y=, ,=, z=1", {{"z", "1"}}},
      {"Cache=1, cache=0", {{"Cache", "1"}, {"cache", "0"}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitOptionPairs(c.text), c.pairs) << c.text;
}

// Names are compared without case, and the survivor keeps its own spelling, value and place. In
// "a=1, b=2, A=3, b=4" the first two pairs give way to A=3 and b=4. An unreadable earlier value
// such as "maybe" is gone before the pairs are used.
TEST(OptionText, OnlyTheLastPairOfANameSurvives) {
  const struct {
    const char* text;
    std::vector<OptionPair> pairs;
  } cases[] = {
      {"Simulate=maybe, Simulate=true", {{"Simulate", "true"}}},
      {"Cache=1, RangeCheck=0, cache=0", {{"RangeCheck", "0"}, {"cache", "0"}}},
      {"a=1, b=2, A=3, b=4", {{"A", "3"}, {"b", "4"}}},
      {"x=1", {{"x", "1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(SurvivingPairs(SplitOptionPairs(c.text)), c.pairs) << c.text;
}

// The options are the text before the marker, with the trailing comma and blank left in. The setup
// is all that follows the equals sign, including a leading blank and further pairs such as
// Trace=true. A marker with only blanks after it still counts and gives an empty setup, which
// differs from having none.
TEST(OptionText, TheDriverSetupMarkerInItsSpellings) {
  const struct {
    const char* text;
    const char* options;
    const char* setup;  // null: no marker
  } cases[] = {
      {"Simulate=1, DriverSetup=Model=TOL2000BO, Trace=true", "Simulate=1, ", "Model=TOL2000BO, Trace=true"},
      {"driversetup=x=1", "", "x=1"},
      {"DriverSetup = Model=TOL2000BO", "", " Model=TOL2000BO"},
      {"DriverSetup   ", "", ""},
      {"DriverSetupX=1", "DriverSetupX=1", nullptr},
      // "DriverSetup=" anywhere wins over an earlier spaced spelling.
      {"DriverSetup =a=1, DriverSetup=b=2", "DriverSetup =a=1, ", "b=2"},
      // Only the first "DriverSetup " counts; a word after it means none.
      {"DriverSetup x, DriverSetup =b=2", "DriverSetup x, DriverSetup =b=2", nullptr},
      // One blank opens the spaced spelling; a tab alone does not.
      {"DriverSetup\t=b=2", "DriverSetup\t=b=2", nullptr},
      {"DriverSetup \t =b=2", "", "b=2"},
      {"Simulate=1", "Simulate=1", nullptr},
  };
  for (const auto& c : cases) {
    const DriverSetupSplit split = SplitAtDriverSetup(c.text);
    EXPECT_EQ(split.options, c.options) << c.text;
    // Must stop the test on a mismatch, because the check below reads the optional's value.
    ASSERT_EQ(split.setup.has_value(), c.setup != nullptr) << c.text;
    if (c.setup) {
      EXPECT_EQ(*split.setup, c.setup) << c.text;
    }
  }
}

TEST(OptionText, FlagSpellings) {
  for (const char* on : {"true", "TRUE", " VI_TRUE ", "vi_true", "1"})
    EXPECT_EQ(ParseOptionFlag(on), std::optional<bool>(true)) << on;
  for (const char* off : {"false", "False", "VI_FALSE", "0"})
    EXPECT_EQ(ParseOptionFlag(off), std::optional<bool>(false)) << off;
  // The whole trimmed text must be a known spelling, so "truex" and "01" are refused. They give no
  // value instead of false, which lets a caller tell a bad flag from one that is off.
  for (const char* bad : {"yes", "2", "", "truex", "01"})
    EXPECT_EQ(ParseOptionFlag(bad), std::nullopt) << bad;
}

// Leading blanks and a sign are accepted, and reading stops at the first character that is no
// digit: "2MB" gives 2. Text without digits gives 0, the same as a written zero. Values outside
// the range stop at the nearest limit, so 2147483648 becomes 2147483647; plain atoi leaves that
// case undefined.
TEST(OptionText, IntegersReadLikeAtoiButStayInRange) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"2MB", 2},
               {"  -1", -1},
               {"+15x", 15},
               {"none", 0},
               {"99999999999999999999999", std::numeric_limits<int32_t>::max()},
               {"-99999999999999999999999", std::numeric_limits<int32_t>::min()},
               {"2147483648", std::numeric_limits<int32_t>::max()}};
  for (const auto& c : cases) EXPECT_EQ(LeadingInt32(c.text), c.value) << c.text;
}

// Empty pieces are skipped and do not hold a place: in "Varndel,,TOL2000BO,SN1" the model is
// TOL2000BO and the firmware stays empty. Missing fields read as empty text, and a fifth piece is
// ignored.
TEST(Identification, RepliesSplitIntoTheFourFields) {
  const struct {
    const char* reply;
    const char* manufacturer;
    const char* model;
    const char* serial;
    const char* firmware;
  } cases[] = {
      {"Varndel,TOL6000BOA2,  SN12 ,1.04\n", "Varndel", "TOL6000BOA2", "SN12", "1.04"},
      {"Varndel,,TOL2000BO,SN1", "Varndel", "TOL2000BO", "SN1", ""},
      {"Varndel", "Varndel", "", "", ""},
      {",Varndel,M,S,F,extra", "Varndel", "M", "S", "F"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    // A new root for each row, so a field missing from one reply cannot show the value of the one
    // before.
    ComPtr<ComObject<TestRoot>> root = MakeRoot();
    root->SetInitialized(true, "");
    root->TakeIdentification(c.reply);
    BSTR text = nullptr;
    // The getters hand out a string that the caller must free, so this copies it to a std::string
    // and frees it before returning.
    auto field = [&](HRESULT (CDriver::*getter)(BSTR*)) {
      (root.Get()->*getter)(&text);
      std::string value = BstrToUtf8(text);
      SysFreeString(text);
      return value;
    };
    EXPECT_EQ(field(&CDriver::get_InstrumentManufacturer), c.manufacturer) << c.reply;
    EXPECT_EQ(field(&CDriver::get_InstrumentModel), c.model) << c.reply;
    EXPECT_EQ(root->GetInstrumentSerialNumber(), c.serial) << c.reply;
    EXPECT_EQ(field(&CDriver::get_InstrumentFirmwareRevision), c.firmware) << c.reply;
  }
}

}  // namespace
