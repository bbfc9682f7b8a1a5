// The attribute table against the published attributes, the refusals of
// the typed functions, and the header's ids and enum values.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "ivic/attribute_builders.h"
#include "ivic/attribute_rows.h"
#include "ivic/attribute_table.h"
#include "model/enums.h"
#include "outputphase/interfaces.h"
#include "tests/ivic/attribute_table_data.h"
#include "tests/ivic/fixed_id_data.h"
#include "tests/ivic/functions_by_name.h"
#include "tests/ivic/ivic_fixture.h"

namespace {

using expected_attributes::kAll;

// Folds the row's two access flags into the one value the transcription uses. A row that is not
// readable comes out as WO without Writable being asked again, so the result presumes that each
// row allows at least one direction.
Access AccessOf(const AttributeRow& row) {
  if (row.Readable() && row.Writable()) return Access::RW;
  return row.Readable() ? Access::RO : Access::WO;
}

// Joins the two names with a dot, the form the transcription holds. A row without an interface
// name gives an empty string, not a lone ".", so it compares equal to an attribute listed without
// a property.
std::string Property(const AttributeRow& row) {
  return row.interfaceName.empty() ? std::string() : std::string(row.interfaceName) + "." + std::string(row.propertyName);
}

// Tests the transcription itself, not the driver: the tests below take kAll as the truth, so a
// line dropped or mistyped there has to show here. Each of the three tallies covers the whole
// list, as in 72 + 4 + 56 + 30 + 13 = 175 for the types and 120 + 53 + 2 = 175 for the access.
TEST(AttributeTable, TheTranscriptionHoldsThePublishedCounts) {
  std::map<AttributeType, int> types;
  std::map<Access, int> access;
  std::map<RepCap, int> repCaps;
  for (const ExpectedAttribute& a : kAll) {
    // Each entry carries its id twice, as macro and as id, and the two must agree.
    EXPECT_EQ(a.macro, a.id);
    ++types[a.type];
    ++access[a.access];
    ++repCaps[a.repCap];
  }
  EXPECT_EQ(std::size(kAll), 175u);
  // Comparing whole maps also catches a key that should not be there: one attribute of type
  // Session would add a sixth entry and fail, even with the other counts right.
  EXPECT_EQ(types, (std::map<AttributeType, int>{{AttributeType::Int32, 72},
                                                 {AttributeType::Int64, 4},
                                                 {AttributeType::Real64, 56},
                                                 {AttributeType::Boolean, 30},
                                                 {AttributeType::String, 13}}));
  EXPECT_EQ(access, (std::map<Access, int>{{Access::RW, 120}, {Access::RO, 53}, {Access::WO, 2}}));
  EXPECT_EQ(repCaps, (std::map<RepCap, int>{
                         {RepCap::None, 129}, {RepCap::OutputPhase, 44}, {RepCap::Step, 1}, {RepCap::WaveformBank, 1}}));
}

// Checks both directions: the first loop finds each row's published attribute and compares the
// fields, and the last loop finds attributes that no row landed on.
TEST(AttributeTable, EveryRowIsThePublishedAttributeAndEveryAttributeHasARow) {
  std::map<ViAttr, const ExpectedAttribute*> expected;
  for (const ExpectedAttribute& a : kAll) expected[a.id] = &a;
  std::set<ViAttr> landed;
  for (const AttributeRow& row : AttributeRows()) {
    SCOPED_TRACE(row.id);
    landed.insert(row.id);
    // Has to stop the test here: operator[] on the next line would insert a null pointer for an
    // unknown id, and the code would then dereference it.
    ASSERT_TRUE(expected.count(row.id)) << "no such attribute";
    const ExpectedAttribute& a = *expected[row.id];
    EXPECT_EQ(row.type, a.type);
    EXPECT_EQ(AccessOf(row), a.access);
    EXPECT_EQ(row.repCap, a.repCap);
    EXPECT_EQ(row.comValue, a.comValue);
    EXPECT_EQ(row.getterFamily, a.getter);
    EXPECT_EQ(Property(row), a.property);
    // Compares addresses, not contents. The lookup gives one row for an id, so if two rows shared
    // an id, at least one of them would fail here, which the set of landed ids would not show.
    EXPECT_EQ(FindAttribute(row.id), &row);
  }
  for (const ExpectedAttribute& a : kAll)
    EXPECT_TRUE(landed.count(a.id)) << a.id << ": no row";
}

// The functions by name against the published list, and each against its
// attribute's row: its type, a Get only for a readable attribute, a Set
// only for a writable one, the selector exactly for a repeated capability.
TEST(AttributeFunctionsByName, AreThePublishedOnesForEveryLandedAttribute) {
  // Starts with every function the driver defines, and the loop below removes each one it matches.
  // The emplace reports false for a name already present, so a duplicate definition fails at once.
  std::map<std::string_view, const FunctionByName*> defined;
  for (const FunctionByName& f : kFunctionsByName) EXPECT_TRUE(defined.emplace(f.name, &f).second) << f.name;

  int gets = 0;
  int sets = 0;
  int selectors = 0;
  for (const ExpectedFunctionByName& e : expected_functions_by_name::kAll) {
    SCOPED_TRACE(e.name);
    gets += e.get;
    sets += e.set;
    // Counts functions, not attributes: a name with a selector and both a Get and a Set adds 1 *
    // (1 + 1) = 2, and one with only a Get adds 1.
    selectors += e.selector * (e.get + e.set);
    const auto found = defined.find(e.name);
    ASSERT_NE(found, defined.end());
    const FunctionByName& f = *found->second;
    // Erasing the map entry leaves f valid, because f refers to the element of kFunctionsByName
    // and not to the map. A name published twice would not be found the second time.
    defined.erase(found);
    EXPECT_EQ(f.id, e.id);
    EXPECT_EQ(f.type, e.type);
    EXPECT_EQ(f.selector, e.selector);
    EXPECT_EQ(f.read != nullptr, e.get);
    EXPECT_EQ(f.write != nullptr, e.set);

    const AttributeRow* row = FindAttribute(f.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->type, f.type);
    EXPECT_EQ(row->Readable(), f.read != nullptr);
    EXPECT_EQ(row->Writable(), f.write != nullptr);
    EXPECT_EQ(row->repCap != RepCap::None, f.selector);
  }
  // Whatever is still in the map was matched by no published name.
  for (const auto& [name, f] : defined) ADD_FAILURE() << name << " is not a published function";
  // The totals are summed from the published list, so they guard that list against lost lines,
  // while the loop above guards the driver's functions.
  EXPECT_EQ(gets, 110);
  EXPECT_EQ(sets, 93);
  EXPECT_EQ(selectors, 37);
}

// The four refusals of the typed functions, by the order of their tests.
ViStatus ExpectedRefusal(const AttributeRow* row, AttributeType type, bool get) {
  // The null test comes first because every later test reads the row.
  if (row == nullptr) return VATOLBO_ERROR_INVALID_ATTRIBUTE;
  // The type outranks the access: a read-only Int32 attribute set as a Real64 is refused for its
  // type, and only a set as Int32 gets as far as the read-only refusal.
  if (row->type != type) return VATOLBO_ERROR_TYPES_DO_NOT_MATCH;
  if (get && !row->Readable()) return VATOLBO_ERROR_ATTR_NOT_READABLE;
  if (!get && !row->Writable()) return VATOLBO_ERROR_ATTR_NOT_WRITABLE;
  return VI_SUCCESS;  // the callback answers
}

// Gives the text expected with a refusal. The placeholders stay as they are, so one constant
// serves for every id.
const char* RefusalText(ViStatus status) {
  switch (status) {
    case VATOLBO_ERROR_INVALID_ATTRIBUTE:
      return "Attribute ID '%1' not recognized.";
    case VATOLBO_ERROR_TYPES_DO_NOT_MATCH:
      return "%1Attribute%2 called for attribute '%3' of type '%4'.";
    case VATOLBO_ERROR_ATTR_NOT_READABLE:
      return "Attribute '%1' is write-only.";
    case VATOLBO_ERROR_ATTR_NOT_WRITABLE:
      return "Attribute '%1' is read-only.";
  }
  return "";
}

// One typed function with the type and direction it stands for. The call hides the value argument,
// so a loop can run all of them with just a session and an id.
struct TypedFunction {
  const char* name;
  AttributeType type;
  bool get;
  std::function<ViStatus(ViSession, ViAttr)> call;
};

std::vector<TypedFunction> TypedFunctions() {
  // Static because the lambdas use these after this function has returned, and a static needs no
  // capture. The getters share them as a place to write to; no test reads them.
  static ViInt32 i32;
  static ViInt64 i64;
  static ViReal64 r64;
  static ViBoolean b;
  static ViSession s;
  static ViChar text[64];
  using T = AttributeType;
  return {
      {"GetViInt32", T::Int32, true, [](ViSession vi, ViAttr id) { return vatolbo_GetAttributeViInt32(vi, "", id, &i32); }},
      {"GetViInt64", T::Int64, true, [](ViSession vi, ViAttr id) { return vatolbo_GetAttributeViInt64(vi, "", id, &i64); }},
      {"GetViReal64", T::Real64, true, [](ViSession vi, ViAttr id) { return vatolbo_GetAttributeViReal64(vi, "", id, &r64); }},
      {"GetViBoolean", T::Boolean, true, [](ViSession vi, ViAttr id) { return vatolbo_GetAttributeViBoolean(vi, "", id, &b); }},
      {"GetViSession", T::Session, true, [](ViSession vi, ViAttr id) { return vatolbo_GetAttributeViSession(vi, "", id, &s); }},
      {"GetViString", T::String, true,
       [](ViSession vi, ViAttr id) { return vatolbo_GetAttributeViString(vi, "", id, sizeof text, text); }},
      {"SetViInt32", T::Int32, false, [](ViSession vi, ViAttr id) { return vatolbo_SetAttributeViInt32(vi, "", id, 1); }},
      {"SetViInt64", T::Int64, false, [](ViSession vi, ViAttr id) { return vatolbo_SetAttributeViInt64(vi, "", id, 1); }},
      {"SetViReal64", T::Real64, false, [](ViSession vi, ViAttr id) { return vatolbo_SetAttributeViReal64(vi, "", id, 1); }},
      {"SetViBoolean", T::Boolean, false,
       [](ViSession vi, ViAttr id) { return vatolbo_SetAttributeViBoolean(vi, "", id, VI_TRUE); }},
      {"SetViSession", T::Session, false, [](ViSession vi, ViAttr id) { return vatolbo_SetAttributeViSession(vi, "", id, 1); }},
      {"SetViString", T::String, false, [](ViSession vi, ViAttr id) { return vatolbo_SetAttributeViString(vi, "", id, "x"); }},
  };
}

// Adds nothing to the fixture: TEST_F names the suite after the class, so this groups the refusal
// tests.
class AttributeRefusals : public IvicTest {};

// Every row and every typed function, without a session: the refusals do
// not need one, and every other call reaches the row's callback.
TEST_F(AttributeRefusals, EachTypedFunctionRefusesOrReachesTheCallbackForEveryRow) {
  // Extra ids besides those of the rows, among them 0, 1 and the largest 32-bit value. None is
  // presumed unknown: the lookup below decides what to expect of each.
  std::vector<ViAttr> ids = {0, 1, 1050001, 1150015, 1150090, 1250034, 1250042, 0xFFFFFFFFu};
  for (const AttributeRow& row : AttributeRows()) ids.push_back(row.id);
  for (const TypedFunction& f : TypedFunctions()) {
    for (const ViAttr id : ids) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(id));
      // The expectation comes from the driver's own row, so this test covers how the functions
      // obey the table; whether the table is right is tested above.
      const ViStatus expected = ExpectedRefusal(FindAttribute(id), f.type, f.get);
      const ViStatus status = f.call(VI_NULL, id);
      // Taken after every call, because the first error recorded stays until it is taken.
      // Otherwise each later pass would compare against an old error.
      const RecordedError recorded = TakeError(VI_NULL);
      if (expected != VI_SUCCESS) {
        EXPECT_EQ(Hex(status), Hex(expected));
        EXPECT_EQ(recorded.status, expected);
        EXPECT_EQ(recorded.text, RefusalText(expected));
      } else {
        // With no session the callback may well fail, so success is not demanded, only that the
        // status is none of the four refusals.
        for (const ViStatus refusal : {VATOLBO_ERROR_INVALID_ATTRIBUTE, VATOLBO_ERROR_TYPES_DO_NOT_MATCH,
                                       VATOLBO_ERROR_ATTR_NOT_READABLE, VATOLBO_ERROR_ATTR_NOT_WRITABLE})
          EXPECT_NE(Hex(status), Hex(refusal));
      }
    }
  }
}

TEST_F(AttributeRefusals, TheTypeIsTestedBeforeTheAccessAndNeitherNeedsALiveSession) {
  // Opened and closed again to get a handle that was once valid, a different case from VI_NULL.
  ViSession closed = VI_NULL;
  ASSERT_EQ(vatolbo_InitWithOptions("GPIB0::1::INSTR", VI_FALSE, VI_FALSE, "Simulate=true", &closed), VI_SUCCESS);
  ASSERT_EQ(vatolbo_close(closed), VI_SUCCESS);
  for (const ViSession vi : {ViSession{VI_NULL}, closed}) {
    // A read-only ViInt32 attribute set as a ViReal64, then as a ViInt32.
    EXPECT_EQ(Hex(vatolbo_SetAttributeViReal64(vi, "", VATOLBO_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, 1)),
              Hex(VATOLBO_ERROR_TYPES_DO_NOT_MATCH));
    EXPECT_EQ(Hex(vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, 1)),
              Hex(VATOLBO_ERROR_ATTR_NOT_WRITABLE));
    // The null value pointer is deliberate: the unknown id must be reported before the pointer is
    // looked at.
    EXPECT_EQ(Hex(vatolbo_GetAttributeViReal64(vi, "", 0, nullptr)), Hex(VATOLBO_ERROR_INVALID_ATTRIBUTE));
  }
  EXPECT_EQ(TakeError(VI_NULL).text, "%1Attribute%2 called for attribute '%3' of type '%4'.")
      << "the first of the three errors recorded";
}

// A write-only row: its getter is refused after the type test.
TEST_F(AttributeRefusals, AWriteOnlyRowRefusesItsGetter) {
  // Built by hand and passed by address below, so its id needs no entry in the driver's table. An
  // R8 value makes it a Real64 row.
  static constexpr AttributeRow kWriteOnly = RootAttribute<IVarndelTolboOutputPhasesSoftStart, ComValue::R8,
                                                           VATOLBO_ATTR_ACCESS_WO(IVarndelTolboOutputPhasesSoftStart,
                                                                                  RiseTime)>(4242, "", "");
  ViReal64 value = 0;
  ViInt32 wrong = 0;
  // The wrong type is tried first, and the error text at the end depends on that order.
  EXPECT_EQ(Hex(GetAttributeOfRow<AttributeType::Int32>(&kWriteOnly, VI_NULL, "", &wrong)),
            Hex(VATOLBO_ERROR_TYPES_DO_NOT_MATCH));
  EXPECT_EQ(Hex(GetAttributeOfRow<AttributeType::Real64>(&kWriteOnly, VI_NULL, "", &value)),
            Hex(VATOLBO_ERROR_ATTR_NOT_READABLE));
  EXPECT_EQ(TakeError(VI_NULL).text, "%1Attribute%2 called for attribute '%3' of type '%4'.")
      << "the first error recorded stays";
}

// The included lines become the initializers of the array, each pairing a macro with its number.
// The array takes its length from them, so the count at the end notices a line that went missing.
TEST(AttributeHeader, EnumValuesAreTheDriversValues) {
  const struct {
    ViInt32 macro;
    int32_t value;
  } values[] = {
#include "tests/ivic/enum_values.inc"
  };
  for (const auto& v : values) EXPECT_EQ(v.macro, v.value);
  EXPECT_EQ(std::size(values), 93u);
}

}  // namespace
