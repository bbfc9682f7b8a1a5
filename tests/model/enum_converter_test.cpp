/*
 * Checks how a converter turns enum values into command tokens and back for a given model. Each
 * test builds a converter from a list of entries, each keyed by a model name or by the empty
 * string. A lookup first picks one entry for the model, falling back to the empty-key entry, and
 * then searches only that entry's rows. Failed lookups return false, and the tests preset the
 * output to see that it stays as it was.
 */
#include "model/enum_converter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An initializer_list gives only const access to its elements, so move-only unique_ptrs could not
// be moved out of one. The tests list plain key and row pairs instead, and the owning pointers are
// made here.
template <class T>
std::vector<std::unique_ptr<CEnumCommand<T>>> Entries(
    std::initializer_list<std::pair<const char*, std::vector<CEnumCommandRow<T>>>> list) {
  std::vector<std::unique_ptr<CEnumCommand<T>>> entries;
  for (const auto& [model, rows] : list) entries.push_back(std::make_unique<CEnumCommand<T>>(model, rows));
  return entries;
}

using Row = CEnumCommandRow<int32_t>;
const std::vector<Row> kProgramRows = {{0, {"STOP"}}, {1, {"RUN"}}, {2, {"PAUS"}}, {3, {"CONT"}}};

TEST(EnumCommandConverter, AllModelEntryServesEveryModel) {
  CEnumCommandConverter<int32_t> converter(Entries<int32_t>({{"", kProgramRows}}));
  for (const char* model : {"TOL1000BO", "TOL6000BOA2R", "", "NOT-A-MODEL"}) {
    std::string command = "kept";
    EXPECT_TRUE(converter.GetCommand(model, 2, command)) << model;
    EXPECT_EQ(command, "PAUS");
    // The successful call above overwrote the text, so it is preset again before the failing
    // lookup of 7, which has no row.
    command = "kept";
    EXPECT_FALSE(converter.GetCommand(model, 7, command));
    EXPECT_EQ(command, "kept");
  }
  EXPECT_EQ(converter.GetMaxCommandLength(), 4);
}

TEST(EnumCommandConverter, ReadTrimsWhiteSpaceOnlyAndLeavesValueOnFailure) {
  CEnumCommandConverter<int32_t> converter(Entries<int32_t>({{"", kProgramRows}}));
  struct Case {
    const char* text;
    bool found;
  };
  // Only the ends are trimmed: "\t\v\fRUN " reads as RUN, but the inner blank in "R UN", the
  // semicolon and the lower case each prevent a match.
  const Case cases[] = {{"RUN", true},   {" RUN\r\n", true}, {"\t\v\fRUN ", true}, {"run", false},
                        {"RUN;", false}, {"", false},        {" ", false},         {"R UN", false}};
  for (const Case& c : cases) {
    int32_t value = 42;
    EXPECT_EQ(converter.GetValue("TOL1000BO", c.text, value), c.found) << c.text;
    EXPECT_EQ(value, c.found ? 1 : 42) << c.text;
  }
}

TEST(EnumCommandConverter, EntryWithoutRowsConvertsNothing) {
  CEnumCommandConverter<int32_t> converter(Entries<int32_t>({{"", {}}}));
  std::string command;
  int32_t value = 0;
  EXPECT_FALSE(converter.GetCommand("", 0, command));
  EXPECT_FALSE(converter.GetValue("", "", value));
  EXPECT_EQ(converter.GetMaxCommandLength(), 0);
}

TEST(EnumCommandConverter, ModelEntryFallsBackToAllModelEntry) {
  CEnumCommandConverter<int32_t> converter(
      Entries<int32_t>({{"TOL1000BO", {{0, {"A"}}}}, {"", {{0, {"B"}}, {1, {"LONGEST"}}}}}));
  struct Case {
    const char* model;
    const char* token;
  };
  // A model key must match exactly. TOL1000BOA merely starts with TOL1000BO and tol1000bo differs
  // in case, so both get "B" from the empty-key entry.
  for (const Case& c : {Case{"TOL1000BO", "A"}, Case{"TOL1000BOA", "B"}, Case{"tol1000bo", "B"}, Case{"", "B"}}) {
    std::string command;
    EXPECT_TRUE(converter.GetCommand(c.model, 0, command));
    EXPECT_EQ(command, c.token) << c.model;
  }
  // The model entry does not fall back row by row: value 1 has no token there.
  std::string command = "kept";
  EXPECT_FALSE(converter.GetCommand("TOL1000BO", 1, command));
  EXPECT_EQ(command, "kept");
  // Every listed entry counts for the longest token.
  EXPECT_EQ(converter.GetMaxCommandLength(), 7);
}

TEST(EnumCommandConverter, OnlyModelEntryServesNoOtherModel) {
  CEnumCommandConverter<int32_t> converter(Entries<int32_t>({{"TOL1000BO", kProgramRows}}));
  std::string command;
  int32_t value = 0;
  EXPECT_TRUE(converter.GetCommand("TOL1000BO", 1, command));
  // TOL2000BO gets nothing from an entry keyed by another model, and there is no empty-key entry
  // to fall back to.
  EXPECT_FALSE(converter.GetCommand("TOL2000BO", 1, command));
  EXPECT_FALSE(converter.GetValue("", "RUN", value));
  EXPECT_EQ(converter.FindEntry("TOL2000BO"), nullptr);
  // An entry keyed by no model or family still counts for the longest token.
  CEnumCommandConverter<int32_t> unknown(Entries<int32_t>({{"NOSUCH", kProgramRows}}));
  EXPECT_EQ(unknown.FindEntry("NOSUCH"), nullptr);
  EXPECT_EQ(unknown.GetMaxCommandLength(), 4);
}

TEST(EnumCommandConverter, ShortConverterUsesLowSixteenBitsAndSignExtends) {
  CEnumCommandConverter<int16_t> converter(
      Entries<int16_t>({{"", {{1, {"1"}}, {-1, {"1"}}, {0, {"0"}}}}}));
  struct Case {
    int32_t value;
    const char* token;  // null: no token
  };
  // Only the low sixteen bits count: 65535 is 0xFFFF, which is -1 as int16_t and gives "1", while
  // 65536 has zero low bits and gives "0". 2 and -2 keep their values and have no row.
  const Case writes[] = {{-1, "1"}, {1, "1"}, {65535, "1"}, {0, "0"}, {65536, "0"}, {2, nullptr}, {-2, nullptr}};
  for (const Case& c : writes) {
    std::string command = "kept";
    EXPECT_EQ(converter.GetCommand("", c.value, command), c.token != nullptr) << c.value;
    EXPECT_EQ(command, c.token != nullptr ? c.token : "kept") << c.value;
  }
  int32_t value = 0;
  EXPECT_TRUE(converter.GetValue("", "1", value));
  // Both 1 and -1 list the token "1", and the later row decides, so it reads as -1. Widening to 32
  // bits keeps the sign; without that the result would be 65535.
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(converter.GetValue("", "0\n", value));
  EXPECT_EQ(value, 0);
  int16_t shortValue = 5;
  EXPECT_TRUE(converter.GetShortValue("TOL1000BO", " 1 ", shortValue));
  EXPECT_EQ(shortValue, -1);
  std::string command;
  EXPECT_TRUE(converter.GetShortCommand("TOL1000BO", 0, command));
  EXPECT_EQ(command, "0");
}

}  // namespace
