// The member rows against the item class's slot table kept beside the
// repeated capabilities: both say the same default for every slot.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "model/repcap_hooks.h"
#include "outputphase/member_rows.h"

namespace {

std::optional<HookDefault> HookOf(SlotDefault slot) {
  switch (slot) {
    case SlotDefault::Write:
      return HookDefault::Write;
    case SlotDefault::Query:
      return HookDefault::Query;
    case SlotDefault::QueryAfterInput:
      return HookDefault::QueryAfterInput;
    case SlotDefault::NotImplemented:
      return HookDefault::NotImplemented;
    case SlotDefault::Ok:
      return HookDefault::Ok;
    case SlotDefault::Own:
      return HookDefault::Overridden;
    case SlotDefault::QueryPair:
      break;
  }
  return std::nullopt;
}

TEST(PhaseMemberRows, EverySlotDefaultAgreesWithTheItemSlotTable) {
  for (const MemberRow& row : outputphase_rows::kPerPhase) {
    SCOPED_TRACE(std::string(row.interfaceName) + "::" + std::string(row.memberName));
    const std::optional<HookDefault> listed =
        FindItemHook("VarndelTolboOutputPhase", row.interfaceName, row.memberName);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(HookOf(row.slot), listed);
  }
}

}  // namespace
