/*
 * Checks the table that maps each model to its family and each family to its models, along with
 * the comma-separated list of supported models. Most tests read the one table returned by
 * GetModelTable, so they pin the real rows. One builds small tables of its own to show what
 * repeated models, empty families and empty input do.
 */
#include "model/model_table.h"

#include "model/model_vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ModelTable, ThirtyModelsInTwoFamiliesOfFifteen) {
  const CModelTable& table = GetModelTable();
  EXPECT_EQ(table.Models().size(), 30u);
  for (const char* family : {"TOLBO", "VUVIDA"}) {
    const CModelFamilyMap* models = table.FindFamily(family);
    // The pointer is dereferenced next, so a missing family has to end the test here.
    ASSERT_NE(models, nullptr) << family;
    EXPECT_EQ(models->size(), 15u) << family;
    // Each family member is looked up again through the model map, so the two maps must agree in
    // both directions.
    for (const auto& [model, key] : *models) {
      EXPECT_EQ(key, family);
      const std::string* found = table.FindModel(model);
      ASSERT_NE(found, nullptr) << model;
      EXPECT_EQ(*found, family) << model;
    }
  }
}

TEST(ModelTable, LookupsAreExact) {
  struct Case {
    const char* name;
    const char* family;  // null: not a model
  };
  // Near misses matter here: TOL3000BO2 is a model but TOL3000BO is not, and TOL1000BO is one but
  // TOL1000BO2 is not. Case and blanks count, and a family name is not a model.
  const Case cases[] = {
      {"TOL1000BO", "TOLBO"},      {"TOL3000BO2", "TOLBO"},     {"TOL36000BO2R", "TOLBO"},
      {"TOL6000BOA2R", "VUVIDA"},  {"TOL1000BOA", "VUVIDA"},    {"tol1000bo", nullptr},
      {"TOL1000BO ", nullptr},     {" TOL1000BO", nullptr},     {"TOL3000BO", nullptr},
      {"TOL1000BO2", nullptr},     {"TOLBO", nullptr},          {"VUVIDA", nullptr},
      {"", nullptr},               {"TOL6000BO", nullptr},
  };
  const CModelTable& table = GetModelTable();
  for (const Case& c : cases) {
    const std::string* family = table.FindModel(c.name);
    EXPECT_EQ(IsModelInModelTable(c.name), c.family != nullptr) << c.name;
    if (c.family == nullptr) {
      EXPECT_EQ(family, nullptr) << c.name;
    } else {
      ASSERT_NE(family, nullptr) << c.name;
      EXPECT_EQ(*family, c.family) << c.name;
    }
  }
  EXPECT_EQ(table.FindFamily(""), nullptr);
  EXPECT_EQ(table.FindFamily("tolbo"), nullptr);
  EXPECT_EQ(table.FindFamily("TOL1000BO"), nullptr);
}

TEST(ModelTable, FamilyMembership) {
  const CModelTable& table = GetModelTable();
  EXPECT_TRUE(table.IsModelInFamily("TOL1000BO", "TOLBO"));
  EXPECT_FALSE(table.IsModelInFamily("TOL1000BO", "VUVIDA"));
  EXPECT_TRUE(table.IsModelInFamily("TOL6000BOA2R", "VUVIDA"));
  EXPECT_FALSE(table.IsModelInFamily("TOL6000BOA2R", "TOLBO"));
  EXPECT_FALSE(table.IsModelInFamily("TOL1000BO", ""));
  EXPECT_FALSE(table.IsModelInFamily("TOL1000BO", "tolbo"));
  EXPECT_FALSE(table.IsModelInFamily("", "TOLBO"));
  EXPECT_TRUE(IsModelInModelFamily("TOL1000BO", "TOLBO"));
  EXPECT_FALSE(IsModelInModelFamily("TOL1000BO", "VUVIDA"));
}

TEST(ModelTable, RowsBuildMapsInOrder) {
  // A model listed twice keeps its last family in the model map and stays in
  // every family that listed it; an empty family enters no family map.
  const CModelEntry rows[] = {{"A", "F1"}, {"B", ""}, {"A", "F2"}};
  CModelTable table{rows};
  EXPECT_EQ(*table.FindModel("A"), "F2");
  // A model with an empty family is still found: the result is a pointer to an empty string, not
  // null.
  EXPECT_EQ(*table.FindModel("B"), "");
  EXPECT_TRUE(table.IsModelInFamily("A", "F1"));
  EXPECT_TRUE(table.IsModelInFamily("A", "F2"));
  EXPECT_EQ(table.FindFamily(""), nullptr);

  // An explicit empty span gives a table with no rows, where lookups must answer null.
  CModelTable empty{std::span<const CModelEntry>{}};
  EXPECT_TRUE(empty.Models().empty());
  EXPECT_EQ(empty.FindFamily("TOLBO"), nullptr);
}

TEST(ModelTable, SupportedModelListKeepsRowOrder) {
  const std::string& list = GetSupportedModelList();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(list.rfind("TOL3000BOA2,TOL1000BOA,TOL2000BOA,", 0), 0u);
  // The commas at both ends force whole names, so TOL1000BOA cannot pass for TOL1000BO.
  EXPECT_NE(list.find(",TOL1000BO,TOL2000BO,TOL3000BO2,"), std::string::npos);
  // 13 is the length of the expected tail: one comma and the twelve characters of the last model.
  EXPECT_EQ(list.substr(list.size() - 13), ",TOL36000BO2R");
  // 30 names need 29 separators, with none at either end.
  EXPECT_EQ(std::count(list.begin(), list.end(), ','), 29);
  EXPECT_EQ(GetModelRows().size(), 30u);
}

}  // namespace
