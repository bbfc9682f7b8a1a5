/*
 * Pins the hook rows that GetItemHooks returns for an item class and the answers FindItemHook
 * gives for single slots. The first test folds the rows into runs of one interface and compares
 * their order and lengths, so a moved, added or dropped slot shows up. The second checks the
 * default kind of chosen slots and that a wrong class or member name finds nothing.
 */
#include "model/repcap_hooks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(ItemHooks, EachClassListsItsSlotsInterfaceByInterface) {
  struct Expected {
    const char* className;
    std::vector<std::pair<const char*, size_t>> interfaces;  // in slot order, with their slot counts
  };
  const Expected expected[] = {
      {"VarndelTolboOutputPhase",
       {{"IIviACPwrOutputPhase", 26},
        {"IIviACPwrImpedance", 8},
        {"IIviACPwrCurrentProtection", 9},
        {"IIviACPwrVoltageProtection", 11},
        {"IIviACPwrDCGeneration", 10},
        {"IVarndelTolboOutputPhase", 25},
        {"IVarndelTolboOutputPhaseStatus", 2},
        {"IVarndelTolboOutputPhaseStatusOperation", 7},
        {"IVarndelTolboOutputPhaseStatusQuestionable", 7}}},
      {"VarndelTolboStep", {{"IVarndelTolboStep", 21}}},
      {"VarndelTolboWaveformBank", {{"IVarndelTolboWaveformBank", 10}}},
  };
  for (const Expected& e : expected) {
    std::vector<std::pair<std::string, size_t>> runs;
    for (const HookRow& row : GetItemHooks(e.className)) {
      // A new run starts when the interface name changes. The first 26 rows of the output phase
      // become one entry with count 26; an interface whose rows were split by another would give
      // two entries and fail the size check.
      if (runs.empty() || runs.back().first != row.interfaceName) runs.emplace_back(std::string(row.interfaceName), 0);
      ++runs.back().second;
    }
    // This must stop the test, since the loop below indexes the expected list by the number of
    // runs found.
    ASSERT_EQ(runs.size(), e.interfaces.size()) << e.className;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].first, e.interfaces[i].first);
      EXPECT_EQ(runs[i].second, e.interfaces[i].second) << runs[i].first;
    }
  }
  // The root's own class name has no item hooks and gives an empty list rather than an error.
  EXPECT_TRUE(GetItemHooks("VarndelTolbo").empty());
}

TEST(ItemHooks, DefaultsOfSelectedSlots) {
  struct Case {
    const char* className;
    const char* interfaceName;
    const char* member;
    HookDefault kind;
  };
  // The interface is part of the key: get_CurrentLimit is Overridden on IIviACPwrOutputPhase but
  // Query on IVarndelTolboOutputPhase.
  const Case cases[] = {
      {"VarndelTolboOutputPhase", "IIviACPwrVoltageProtection", "put_OverEnabled", HookDefault::Ok},
      {"VarndelTolboOutputPhase", "IIviACPwrVoltageProtection", "get_OverEnabled", HookDefault::Overridden},
      {"VarndelTolboOutputPhase", "IIviACPwrOutputPhase", "get_Enabled", HookDefault::Query},
      {"VarndelTolboOutputPhase", "IIviACPwrOutputPhase", "get_CurrentLimit", HookDefault::Overridden},
      {"VarndelTolboOutputPhase", "IVarndelTolboOutputPhase", "get_CurrentLimit", HookDefault::Query},
      {"VarndelTolboOutputPhase", "IVarndelTolboOutputPhase", "put_CurrentLimit", HookDefault::Write},
      {"VarndelTolboOutputPhase", "IVarndelTolboOutputPhase", "Fetch", HookDefault::QueryAfterInput},
      {"VarndelTolboOutputPhase", "IVarndelTolboOutputPhaseStatusQuestionable", "put_Enable", HookDefault::Write},
      {"VarndelTolboStep", "IVarndelTolboStep", "QueryEditJump", HookDefault::Overridden},
      {"VarndelTolboStep", "IVarndelTolboStep", "QueryEditImpReal", HookDefault::QueryAfterInput},
      {"VarndelTolboWaveformBank", "IVarndelTolboWaveformBank", "QueryDataPoint", HookDefault::QueryAfterInput},
      {"VarndelTolboWaveformBank", "IVarndelTolboWaveformBank", "get_DataType", HookDefault::Query},
  };
  for (const Case& c : cases) {
    const auto kind = FindItemHook(c.className, c.interfaceName, c.member);
    ASSERT_TRUE(kind.has_value()) << c.member;
    EXPECT_EQ(*kind, c.kind) << c.interfaceName << "_" << c.member;
  }
  // Every slot of the DC generation interface is not implemented.
  for (const HookRow& row : GetItemHooks("VarndelTolboOutputPhase"))
    if (row.interfaceName == "IIviACPwrDCGeneration") {
      EXPECT_EQ(row.kind, HookDefault::NotImplemented) << row.member;
    }
  // Fetch exists, but on the output phase class, so asking the step class for it finds nothing.
  EXPECT_FALSE(FindItemHook("VarndelTolboStep", "IVarndelTolboOutputPhase", "Fetch").has_value());
  // Slot names carry their get_ or put_ prefix; the bare property name matches neither.
  EXPECT_FALSE(FindItemHook("VarndelTolboOutputPhase", "IVarndelTolboOutputPhase", "CurrentLimit").has_value());
}

}  // namespace
