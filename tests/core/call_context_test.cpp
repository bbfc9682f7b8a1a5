// Member keys and the driver's stack of running members.
#include <gtest/gtest.h>

#include "core/call_context.h"
#include "core_fixture.h"
#include "tests/support/owned_call_context.h"

namespace {

// The prefix is matched by case and cut once: "get_put_X" becomes "put_X", "GET_Delay" stays
// whole, and "get" without its underscore is a plain name. A name that is empty after the cut
// still leaves the interface name and the dot.
TEST(CallContext, MemberKeyDropsOnlyAnExactAccessorPrefix) {
  struct Case {
    const char* interfaceName;
    const char* memberName;
    const char* key;
  };
  const Case cases[] = {
      {"IVarndelTolboOutputPhase", "get_VoltageLevel", "IVarndelTolboOutputPhase.VoltageLevel"},
      {"IVarndelTolboOutputPhase", "put_VoltageLevel", "IVarndelTolboOutputPhase.VoltageLevel"},
      {"IVarndelTolboStep", "EditFuncBank", "IVarndelTolboStep.EditFuncBank"},
      {"IIviDriver", "GET_Delay", "IIviDriver.GET_Delay"},
      {"IIviDriver", "Put_Delay", "IIviDriver.Put_Delay"},
      {"IIviDriver", "get_", "IIviDriver."},
      {"IIviDriver", "get", "IIviDriver.get"},
      {"IIviDriver", "", "IIviDriver."},
      {"IIviDriver", "get_put_X", "IIviDriver.put_X"},
  };
  for (const Case& c : cases) {
    const OwnedCallContext context(GUID_NULL, c.interfaceName, c.memberName);
    EXPECT_EQ(context.memberKey, c.key) << c.memberName;
    // The shortening applies to the key alone; the member name keeps its accessor prefix.
    EXPECT_EQ(context.memberName, c.memberName);
  }
}

// Contexts are compared by address, so a scope makes the caller's own object current rather than a
// copy, and that object has to outlive the scope. Leaving the inner block brings back the outer
// member, not null.
TEST(CallContext, InnermostRunningMemberIsCurrentUntilItEnds) {
  const auto root = MakeRoot();
  const OwnedCallContext initialize(GUID_NULL, "IIviDriver", "Initialize");
  const OwnedCallContext reset(GUID_NULL, "IIviDriverUtility", "Reset");
  EXPECT_EQ(root->GetCallContext(), nullptr);
  {
    CCallContextScope outer(root.Get(), initialize);
    EXPECT_EQ(root->GetCallContext(), &initialize);
    {
      CCallContextScope inner(root.Get(), reset);
      EXPECT_EQ(root->GetCallContext(), &reset);
    }
    EXPECT_EQ(root->GetCallContext(), &initialize);
  }
  EXPECT_EQ(root->GetCallContext(), nullptr);
}

TEST(CallContext, ItemsRunOnTheirRootsStack) {
  const auto root = MakeRoot();
  TestItem* const item = BuildTree(*root)[0];
  // Without this reference ReleaseTree would destroy the item that the lines after it still use.
  // TestItem inherits AddRef through more than one base, so the cast names the one to call.
  static_cast<CNode*>(item)->AddRef();  // a client's reference that outlives the tree
  const OwnedCallContext member(GUID_NULL, "IVarndelTolboStep", "put_Voltage");
  {
    // The item's owner is its root driver, so the scope is pushed there and both objects report
    // the same member.
    CCallContextScope scope(item->GetCallContextOwner(), member);
    EXPECT_EQ(root->GetCallContext(), &member);
    EXPECT_EQ(item->GetCallContext(), &member);
  }
  EXPECT_EQ(root->GetCallContext(), nullptr);
  ReleaseTree(*root);
  // The item reaches its driver through the root link. ReleaseTree cleared that link, so both
  // questions answer null instead of following a stale pointer.
  EXPECT_EQ(item->GetCallContextOwner(), nullptr);
  EXPECT_EQ(item->GetCallContext(), nullptr);
  {
    CMemberScope orphan(*item, member);  // a member of a closed driver's item
    EXPECT_EQ(orphan.Driver(), nullptr);
  }
  // Gives back the reference taken above, after the orphan scope that was built on the item has
  // ended.
  static_cast<CNode*>(item)->Release();
}

}  // namespace
