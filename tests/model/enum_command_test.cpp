#include "model/enum_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using Row = CEnumCommandRow<int32_t>;
using Entry = CEnumCommand<int32_t>;

std::string Command(const Entry& entry, int32_t value) {
  const std::string* command = entry.FindCommand(value);
  return command != nullptr ? *command : "<none>";
}

int32_t Value(const Entry& entry, std::string_view token) {
  const int32_t* value = entry.FindValue(token);
  return value != nullptr ? *value : -999;
}

TEST(EnumCommand, LaterRowsDecideSharedValuesAndTokens) {
  // A token shared by two values reads as the later row; a value listed twice
  // is sent as its later row's first token; a second token is read, never sent.
  const Row rows[] = {{1, {"1"}}, {-1, {"1"}}, {0, {"0"}}, {5, {"A"}}, {5, {"B", "BB"}}, {6, {}}};
  Entry entry("", rows);
  EXPECT_EQ(Command(entry, 1), "1");
  EXPECT_EQ(Command(entry, -1), "1");
  EXPECT_EQ(Command(entry, 0), "0");
  EXPECT_EQ(Value(entry, "1"), -1);
  EXPECT_EQ(Value(entry, "0"), 0);
  EXPECT_EQ(Command(entry, 5), "B");
  EXPECT_EQ(Value(entry, "A"), 5);
  EXPECT_EQ(Value(entry, "B"), 5);
  EXPECT_EQ(Value(entry, "BB"), 5);
  EXPECT_EQ(Command(entry, 6), "");  // a row without tokens sends the empty text
  EXPECT_EQ(Value(entry, ""), -999);  // ... and nothing reads as it
  EXPECT_EQ(Command(entry, 7), "<none>");
  EXPECT_EQ(entry.GetMaxCommandLength(), 2);
}

TEST(EnumCommand, TokensAreExactBytes) {
  const Row rows[] = {{0, {"STOP"}}, {1, {"RUN"}}};
  Entry entry("", rows);
  for (const char* token : {"run", "Run", " RUN", "RUN ", "RUN;", "RU", ""}) EXPECT_EQ(Value(entry, token), -999) << token;
  EXPECT_EQ(Value(entry, "RUN"), 1);
}

TEST(EnumCommand, MaxCommandLength) {
  const Row rows[] = {{0, {"ALL"}}, {1, {"CURR:AMPL:MAX:HOLD"}}};
  EXPECT_EQ(Entry("", rows).GetMaxCommandLength(), 18);
  EXPECT_EQ(Entry("", {}).GetMaxCommandLength(), 0);
}


// An entry that carries a tag and counts the live entries.
struct TaggedEntry : CEnumCommand<int32_t> {
  int tag = 0;
  static inline int live = 0;
  TaggedEntry(std::string_view model, int t) : CEnumCommand<int32_t>(model, {}), tag(t) { ++live; }
  ~TaggedEntry() override { --live; }
};

int TagFor(const CModelBasedMap<TaggedEntry>& map, std::string_view model) {
  const TaggedEntry* entry = map.Find(model);
  return entry != nullptr ? entry->tag : 0;
}

std::vector<std::unique_ptr<TaggedEntry>> Entries(std::initializer_list<std::pair<const char*, int>> list) {
  std::vector<std::unique_ptr<TaggedEntry>> entries;
  for (const auto& [model, tag] : list) entries.push_back(std::make_unique<TaggedEntry>(model, tag));
  return entries;
}

TEST(ModelBasedMap, ModelBeatsFamilyInEveryOrder) {
  // A: all models; B: family TOLBO; C: the model TOL2000BO.
  std::array<std::pair<const char*, int>, 3> list{{{"", 1}, {"TOLBO", 2}, {"TOL2000BO", 3}}};
  std::sort(list.begin(), list.end());
  do {
    CModelBasedMap<TaggedEntry> map;
    map.Init(Entries({list[0], list[1], list[2]}));
    EXPECT_EQ(TagFor(map, "TOL2000BO"), 3);
    EXPECT_EQ(TagFor(map, "TOL1000BO"), 2);
    EXPECT_EQ(TagFor(map, "TOL36000BO2R"), 2);
    EXPECT_EQ(TagFor(map, ""), 1);
    EXPECT_EQ(TagFor(map, "TOL1000BOA"), 0);  // family VUVIDA has no key of its own
    EXPECT_EQ(TagFor(map, "TOLBO"), 0);       // nothing is stored under a family key
  } while (std::next_permutation(list.begin(), list.end()));
}

TEST(ModelBasedMap, DuplicateKeysAndUnknownKeys) {
  {
    CModelBasedMap<TaggedEntry> map;
    map.Init(Entries({{"TOLBO", 1}, {"TOLBO", 2}, {"", 3}, {"", 4}, {"TOL1000BO", 5}, {"TOL1000BO", 6},
                      {"tol1000bo", 7}, {"NOSUCH", 8}}));
    EXPECT_EQ(TagFor(map, "TOL2000BO"), 1);  // first family entry stays
    EXPECT_EQ(TagFor(map, ""), 4);           // last empty-key entry wins
    EXPECT_EQ(TagFor(map, "TOL1000BO"), 6);  // last model entry wins
    EXPECT_EQ(TagFor(map, "tol1000bo"), 0);
    EXPECT_EQ(TagFor(map, "NOSUCH"), 0);
    EXPECT_EQ(map.Entries().size(), 8u);
    EXPECT_EQ(TaggedEntry::live, 8);
  }
  EXPECT_EQ(TaggedEntry::live, 0);  // entries stored under no key are deleted too
}

}  // namespace
