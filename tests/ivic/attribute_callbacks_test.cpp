// The getter and setter bodies over rows of the recording collection: which
// item is read, which items are written in what order and where a write
// stops, the conversions between C and COM values, and the refusals.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ivic/attribute_builders.h"
#include "ivic/attribute_table.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/ivic/recording_collection.h"

namespace {

// clang-format off
#define TEST_ITEM_ROW(Id, Value, Resolver, I, P) \
  ItemAttribute<Resolver, I, ComValue::Value, VATOLBO_ATTR_ACCESS_RW(I, P)>(Id, #I, #P)
// Unlike an item row, a root row names no resolver, so a call through it has no items to look up.
// The interface and property are also turned into strings, which the row keeps as names.
#define TEST_ROOT_ROW(Id, Value, I, P) RootAttribute<I, ComValue::Value, VATOLBO_ATTR_ACCESS_RW(I, P)>(Id, #I, #P)
constexpr AttributeRow kLevel = TEST_ITEM_ROW(4201, R8,          TestItems,  ITestItem,  Level);
constexpr AttributeRow kWord  = TEST_ITEM_ROW(4202, I2,          TestItems,  ITestItem,  Word);
constexpr AttributeRow kOctet = TEST_ITEM_ROW(4203, UI1,         TestItems,  ITestItem,  Octet);
constexpr AttributeRow kFlag  = TEST_ITEM_ROW(4204, VariantBool, TestItems,  ITestItem,  Flag);
constexpr AttributeRow kLabel = TEST_ITEM_ROW(4205, Bstr,        TestItems,  ITestItem,  Label);
// Uses a resolver and interface of its own, so the lookup is exercised for more than one kind of
// item.
constexpr AttributeRow kCount = TEST_ITEM_ROW(4206, I4,          TestExtras, ITestExtra, Count);
// The root rows reuse ITestItem under different ids. Their puts appear in the log under the name
// Root.
constexpr AttributeRow kRootLevel = TEST_ROOT_ROW(4301, R8,  ITestItem, Level);
constexpr AttributeRow kRootWord  = TEST_ROOT_ROW(4302, I2,  ITestItem, Word);
constexpr AttributeRow kRootOctet = TEST_ROOT_ROW(4303, UI1, ITestItem, Octet);
// clang-format on

using Log = std::vector<std::string>;
constexpr HRESULT kIoError = static_cast<HRESULT>(0x80044214u);
// The top bit is clear, so this counts as a success for SUCCEEDED although it is not S_OK. Getters
// and setters treat such an answer differently, as the tests below show.
constexpr HRESULT kWarning = static_cast<HRESULT>(0x00047065u);

// T is given by the caller and Value is deduced. A braced buffer such as {6, text} cannot be
// deduced, so the text getter tests call GetAttributeOfRow directly.
template <AttributeType T, class Value>
ViStatus Get(const AttributeRow& row, ViSession vi, ViConstString selector, Value* value) {
  return GetAttributeOfRow<T>(&row, vi, selector, value);
}
template <AttributeType T, class Value>
ViStatus Set(const AttributeRow& row, ViSession vi, ViConstString selector, Value value) {
  return SetAttributeOfRow<T>(&row, vi, selector, value);
}

class AttributeBodies : public IvicTest {
 protected:
  void SetUp() override {
    IvicTest::SetUp();
    // Gives the phases the levels 1.5, 2.5 and 3.5, so a value that was read tells which item it
    // came from.
    for (int phase = 1; phase <= 3; ++phase) values(phase).level = phase + 0.5;
  }
  TestValues& values(int phase) { return collection_.values("OutputPhase" + std::to_string(phase)); }
  ViSession vi() const { return collection_.vi(); }
  CollectionLog& log() { return collection_.log(); }
  // Empties the record of lookups and puts but leaves the item values and their prepared answers
  // as they are.
  void ClearLog() { log() = CollectionLog{}; }

  RecordingCollection collection_;
};

TEST_F(AttributeBodies, AGetterReadsTheFirstItemOnceAllAreFound) {
  ViReal64 value = 0;
  EXPECT_EQ(Get<AttributeType::Real64>(kLevel, vi(), "OutputPhase2,OutputPhase1", &value), VI_SUCCESS);
  // 2.5 belongs to OutputPhase2, the first in the selector and not the lowest in number. The log
  // shows that the second name was looked up too, although its value is not used.
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(log().names, (Log{"OutputPhase2", "OutputPhase1"}));
}

TEST_F(AttributeBodies, AGetterThatFindsNoItemWritesNothing) {
  const struct {
    const char* selector;
    ViStatus status;
    const char* text;
    // The names looked up before the refusal. A malformed selector is refused before any lookup,
    // an unknown name after the names in front of it were found, and a null selector is looked up
    // as an empty name.
    Log asked;
  } cases[] = {
      {"OutputPhase1,Nowhere", VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER,
       "VarndelTolbo: Unknown physical repeated capability selector.", {"OutputPhase1", "Nowhere"}},
      {"OutputPhase1-OutputPhase2", VATOLBO_ERROR_BADLY_FORMED_SELECTOR,
       "The repeated capability selector is badly-formed.", {}},
      {"  ", VATOLBO_ERROR_BADLY_FORMED_SELECTOR, "The repeated capability selector is badly-formed.", {}},
      {"[]", VATOLBO_ERROR_BADLY_FORMED_SELECTOR, "The repeated capability selector is badly-formed.", {}},
      {nullptr, VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER,
       "VarndelTolbo: Unknown physical repeated capability selector.", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector != nullptr ? c.selector : "(null)");
    ClearLog();
    // -7 is no level of any item, so finding it afterwards proves that the getter left the
    // caller's variable alone.
    ViReal64 value = -7;
    EXPECT_EQ(Hex(Get<AttributeType::Real64>(kLevel, vi(), c.selector, &value)), Hex(c.status));
    EXPECT_EQ(value, -7);
    EXPECT_EQ(log().names, c.asked);
    const RecordedError recorded = TakeError(vi());
    EXPECT_EQ(recorded.status, c.status);
    EXPECT_EQ(recorded.text, c.text);
  }
  ClearLog();
  EXPECT_EQ(Get<AttributeType::Real64>(kLevel, vi(), "OutputPhase1", static_cast<ViReal64*>(nullptr)),
            VATOLBO_ERROR_NULL_POINTER);
  EXPECT_EQ(TakeError(vi()).text, "Parameter AttributeValue is VI_NULL.");
  EXPECT_TRUE(log().names.empty()) << "no item is looked up";
}

TEST_F(AttributeBodies, GettersWidenTheComValue) {
  const struct {
    SHORT word;
    BYTE octet;
    VARIANT_BOOL flag;
    ViInt32 wordRead, octetRead;
    ViBoolean flagRead;
  } cases[] = {
      {static_cast<SHORT>(0x8000), 0xFF, VARIANT_TRUE, -32768, 255, VI_TRUE},
      {0x7FFF, 0x80, 5, 32767, 128, VI_TRUE},
      {-1, 0, VARIANT_FALSE, -1, 0, VI_FALSE},
  };
  for (const auto& c : cases) {
    values(2).word = c.word;
    values(2).octet = c.octet;
    values(2).flag = c.flag;
    ViInt32 word = 0;
    ViInt32 octet = 0;
    // Starts at 7, which is neither VI_TRUE nor VI_FALSE, so a getter that stored nothing would be
    // noticed.
    ViBoolean flag = 7;
    EXPECT_EQ(Get<AttributeType::Int32>(kWord, vi(), "OutputPhase2", &word), VI_SUCCESS);
    EXPECT_EQ(Get<AttributeType::Int32>(kOctet, vi(), "OutputPhase2", &octet), VI_SUCCESS);
    EXPECT_EQ(Get<AttributeType::Boolean>(kFlag, vi(), "OutputPhase2", &flag), VI_SUCCESS);
    EXPECT_EQ(word, c.wordRead);
    EXPECT_EQ(octet, c.octetRead);
    EXPECT_EQ(flag, c.flagRead);
  }
  values(3).count = -123456;
  ViInt32 count = 0;
  EXPECT_EQ(Get<AttributeType::Int32>(kCount, vi(), "OutputPhase3", &count), VI_SUCCESS);
  EXPECT_EQ(count, -123456);
}

TEST_F(AttributeBodies, AWarningStillDeliversTheValueAnErrorDoesNot) {
  values(1).answer = kWarning;
  ViReal64 value = 0;
  EXPECT_EQ(Hex(Get<AttributeType::Real64>(kLevel, vi(), "OutputPhase1", &value)), Hex(VATOLBO_WARN_NSUP_ID_QUERY));
  // The level set in SetUp arrives along with the translated warning, whereas the error below
  // leaves -7 in place.
  EXPECT_EQ(value, 1.5);

  values(1).answer = kIoError;
  // The item's own description becomes the text recorded for the session.
  values(1).description = u"VarndelTolbo: I/O error.";
  value = -7;
  EXPECT_EQ(Hex(Get<AttributeType::Real64>(kLevel, vi(), "OutputPhase1", &value)), Hex(VATOLBO_ERROR_IO));
  EXPECT_EQ(value, -7);
  EXPECT_EQ(TakeError(vi()).text, "VarndelTolbo: I/O error.");
}

TEST_F(AttributeBodies, ATextGetterCopiesByTheBufferRule) {
  values(1).label = u"phase one";
  ViChar text[16];
  // Size 0 with a null buffer asks for the space needed: nine characters and the terminator, 10.
  EXPECT_EQ(GetAttributeOfRow<AttributeType::String>(&kLabel, vi(), "OutputPhase1", {0, nullptr}), 10);
  // A buffer that is too small gets what fits, here five characters and a terminator, and the
  // result is still the full size of 10. VI_SUCCESS comes back once the whole text fits.
  EXPECT_EQ(GetAttributeOfRow<AttributeType::String>(&kLabel, vi(), "OutputPhase1", {6, text}), 10);
  EXPECT_STREQ(text, "phase");
  EXPECT_EQ(GetAttributeOfRow<AttributeType::String>(&kLabel, vi(), "OutputPhase1", {sizeof text, text}), VI_SUCCESS);
  EXPECT_STREQ(text, "phase one");
  values(1).answer = kWarning;  // the copy's result replaces a warning
  EXPECT_EQ(GetAttributeOfRow<AttributeType::String>(&kLabel, vi(), "OutputPhase1", {sizeof text, text}), VI_SUCCESS);
  EXPECT_EQ(Hex(GetAttributeOfRow<AttributeType::String>(&kLabel, vi(), "  ", {sizeof text, text})),
            Hex(VATOLBO_ERROR_BADLY_FORMED_SELECTOR));
}

TEST_F(AttributeBodies, ASetterWritesEveryItemInSelectorOrder) {
  const struct {
    const char* selector;
    Log puts;
  } cases[] = {
      {"OutputPhase1-OutputPhase3", {"OutputPhase1.Level=5", "OutputPhase2.Level=5", "OutputPhase3.Level=5"}},
      {"OutputPhase3,OutputPhase1", {"OutputPhase3.Level=5", "OutputPhase1.Level=5"}},
      {"[OutputPhase2,OutputPhase3]:x", {"OutputPhase2.Level=5", "OutputPhase3.Level=5"}},
  };
  for (const auto& c : cases) {
    ClearLog();
    EXPECT_EQ(Set<AttributeType::Real64>(kLevel, vi(), c.selector, 5.0), VI_SUCCESS) << c.selector;
    EXPECT_EQ(log().puts, c.puts) << c.selector;
  }
}

TEST_F(AttributeBodies, ASetterStopsAtTheFirstItemThatDoesNotAnswerZero) {
  // A setter stops at a warning just as it does at an error, since anything other than S_OK ends
  // the loop over the items.
  for (const HRESULT answer : {kIoError, kWarning}) {
    ClearLog();
    for (int phase = 1; phase <= 3; ++phase) values(phase).level = 0;
    values(2).answer = answer;
    const ViStatus expected = answer == kIoError ? VATOLBO_ERROR_IO : VATOLBO_WARN_NSUP_ID_QUERY;
    EXPECT_EQ(Hex(Set<AttributeType::Real64>(kLevel, vi(), "OutputPhase1-OutputPhase3", 5.0)), Hex(expected));
    // The second put is in the log because that item was called and only its answer ended the
    // sequence. Nothing is rolled back: the first item keeps 5 and the third keeps 0.
    EXPECT_EQ(log().puts, (Log{"OutputPhase1.Level=5", "OutputPhase2.Level=5"})) << "the third is not called";
    EXPECT_EQ(values(1).level, 5) << "the first keeps the value";
    EXPECT_EQ(values(3).level, 0);
    EXPECT_EQ(TakeError(vi()).status, expected);
    values(2).answer = S_OK;
  }
}

TEST_F(AttributeBodies, ASetterWritesNothingUnlessEverySelectedItemIsFound) {
  const struct {
    const char* selector;
    ViStatus status;
  } cases[] = {
      {"OutputPhase1,Nowhere", VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER},
      {"OutputPhase3-OutputPhase1", VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR},
      {"OutputPhase1,OutputPhase1", VATOLBO_ERROR_BADLY_FORMED_SELECTOR},
      {"  ", VATOLBO_ERROR_BADLY_FORMED_SELECTOR},
      {"[]", VATOLBO_ERROR_BADLY_FORMED_SELECTOR},
      {"", VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER},
  };
  for (const auto& c : cases) {
    ClearLog();
    EXPECT_EQ(Hex(Set<AttributeType::Real64>(kLevel, vi(), c.selector, 5.0)), Hex(c.status)) << c.selector;
    // Lookup of the whole selector comes before the first put, so OutputPhase1 stays untouched
    // even when it is the name that was found.
    EXPECT_TRUE(log().puts.empty()) << c.selector;
    EXPECT_EQ(TakeError(vi()).status, c.status);
  }
}

TEST_F(AttributeBodies, BooleansAndTextsAreConvertedForEachItem) {
  // 0x8000 has an empty low byte, so a conversion that narrowed the value to a byte would turn it
  // into false. Any nonzero value must reach the item as VARIANT_TRUE, logged as -1.
  for (const ViBoolean value : {ViBoolean{2}, ViBoolean{0x8000}, ViBoolean{1}, ViBoolean{0}}) {
    ClearLog();
    EXPECT_EQ(Set<AttributeType::Boolean>(kFlag, vi(), "OutputPhase1", value), VI_SUCCESS);
    EXPECT_EQ(log().puts, (Log{value != 0 ? "OutputPhase1.Flag=-1" : "OutputPhase1.Flag=0"}));
  }

  ClearLog();
  // The cast gives the template a const char* to deduce. A null text reaches the items as a null
  // string, and the call succeeds.
  EXPECT_EQ(Set<AttributeType::String>(kLabel, vi(), "OutputPhase1-OutputPhase3", static_cast<const char*>(nullptr)),
            VI_SUCCESS);
  EXPECT_EQ(log().puts, (Log{"OutputPhase1.Label=null", "OutputPhase2.Label=null", "OutputPhase3.Label=null"}));

  ClearLog();
  EXPECT_EQ(Set<AttributeType::String>(kLabel, vi(), "OutputPhase1-OutputPhase3", "sine"), VI_SUCCESS);
  EXPECT_EQ(log().puts, (Log{"OutputPhase1.Label=sine", "OutputPhase2.Label=sine", "OutputPhase3.Label=sine"}));
  EXPECT_EQ(values(3).label, u"sine");
}

// A 16- or 8-bit property takes what fits its width, signed or unsigned,
// and refuses the rest before any item is looked up.
TEST_F(AttributeBodies, NarrowPropertiesTakeWhatFitsTheirWidth) {
  // The accepted values run from the signed minimum to the unsigned maximum: -32768 to 65535 for
  // 16 bits, -128 to 255 for 8. What fits is stored by its bits, so 40000 becomes 40000 - 65536 =
  // -25536 in the signed word, and -1 becomes 255 in the octet.
  const struct {
    const AttributeRow* row;
    ViInt32 value;
    const char* put;  // null: refused
  } cases[] = {
      {&kWord, 0, "0"},          {&kWord, 32767, "32767"},   {&kWord, -32768, "-32768"},
      {&kWord, 40000, "-25536"}, {&kWord, 65535, "-1"},      {&kWord, -1, "-1"},
      {&kWord, 65536, nullptr},  {&kWord, 70000, nullptr},   {&kWord, -32769, nullptr},
      {&kOctet, 255, "255"},     {&kOctet, -1, "255"},       {&kOctet, -128, "128"},
      {&kOctet, 0, "0"},         {&kOctet, 256, nullptr},    {&kOctet, 511, nullptr},
      {&kOctet, -129, nullptr},
  };
  for (const auto& c : cases) {
    const std::string property(c.row->propertyName);
    SCOPED_TRACE(property + " " + std::to_string(c.value));
    // Repeats the case on the root row of the same property, since the width check has to hold on
    // both paths.
    for (const bool onItems : {true, false}) {
      ClearLog();
      const AttributeRow& row = !onItems ? (c.row == &kWord ? kRootWord : kRootOctet) : *c.row;
      const ViStatus status = Set<AttributeType::Int32>(row, vi(), "OutputPhase1-OutputPhase2", c.value);
      if (c.put == nullptr) {
        EXPECT_EQ(Hex(status), Hex(VATOLBO_ERROR_INVALID_VALUE));
        // No lookup may have happened, although the selector is valid; the value is judged first.
        EXPECT_TRUE(log().names.empty());
        EXPECT_TRUE(log().puts.empty());
        const RecordedError recorded = TakeError(vi());
        EXPECT_EQ(recorded.status, VATOLBO_ERROR_INVALID_VALUE);
        // The message carries the value as the caller passed it and the id of the row in use, so
        // for the word it differs between 4202 and 4302.
        EXPECT_EQ(recorded.text, "Invalid value '" + std::to_string(c.value) + "' for attribute '" +
                                     std::to_string(row.id) + "': it holds " +
                                     (c.row == &kWord ? "16" : "8") + " bits.");
      } else if (onItems) {
        EXPECT_EQ(status, VI_SUCCESS);
        EXPECT_EQ(log().puts, (Log{"OutputPhase1." + property + "=" + c.put, "OutputPhase2." + property + "=" + c.put}));
      } else {
        EXPECT_EQ(status, VI_SUCCESS);
        EXPECT_EQ(log().puts, (Log{"Root." + property + "=" + c.put}));
      }
    }
  }
}

TEST_F(AttributeBodies, ADriverPropertyIgnoresTheSelectorAndTranslatesEveryResult) {
  // Null, unknown and malformed selectors are all accepted here, because a root row never examines
  // the selector. The empty name log below confirms it.
  for (const ViConstString selector : {static_cast<const char*>(nullptr), "", "OutputPhase9", "[[", "a-b-c"}) {
    ClearLog();
    EXPECT_EQ(Set<AttributeType::Real64>(kRootLevel, vi(), selector, 9.0), VI_SUCCESS);
    ViReal64 value = 0;
    EXPECT_EQ(Get<AttributeType::Real64>(kRootLevel, vi(), selector, &value), VI_SUCCESS);
    EXPECT_EQ(value, 9.0);
    EXPECT_EQ(log().puts, (Log{"Root.Level=9"}));
    EXPECT_TRUE(log().names.empty());
  }
  collection_.values("Root").answer = E_NOTIMPL;
  // E_NOTIMPL does not come back as it is: the status is INT32_MIN, so results from the root
  // object are translated as well.
  EXPECT_EQ(Hex(Set<AttributeType::Real64>(kRootLevel, vi(), "", 9.0)), Hex(INT32_MIN));
}

TEST_F(AttributeBodies, TheTypedDispatchRefusesBeforeAnyCallback) {
  ViReal64 real = 0;
  ViInt32 integer = 0;
  // A null row is what reports an invalid attribute, and it is checked before anything else is
  // touched.
  EXPECT_EQ(Hex(GetAttributeOfRow<AttributeType::Real64>(nullptr, vi(), "", &real)),
            Hex(VATOLBO_ERROR_INVALID_ATTRIBUTE));
  // The row holds a Real64 property, so asking for an Int32 is a type mismatch. It is found
  // without a lookup, although the selector names an existing item.
  EXPECT_EQ(Hex(GetAttributeOfRow<AttributeType::Int32>(&kLevel, vi(), "OutputPhase1", &integer)),
            Hex(VATOLBO_ERROR_TYPES_DO_NOT_MATCH));
  EXPECT_EQ(Hex(SetAttributeOfRow<AttributeType::Int32>(&kLevel, vi(), "OutputPhase1", 1)),
            Hex(VATOLBO_ERROR_TYPES_DO_NOT_MATCH));
  EXPECT_TRUE(log().names.empty());
}

}  // namespace
