/*
 * Checks the repeated capability items: what the root declares, what an item answers alone, what
 * it answers through its root, and what remains after it is cut off. An item reads flags, model,
 * sessions and call context through its root link at the time of the call, while its physical name
 * and index are its own. The tests that need a link build the tree with BuildItemTree and undo it
 * with ReleaseItemTree before the root goes away. Items made directly are kept alive by HeldItem.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/varndeltolbo.h"
#include "model/model_vocabulary.h"
#include "model/repcap_items.h"
#include "platform/dispatch.h"
#include "tests/model/repcap_fixture.h"
#include "tests/support/owned_call_context.h"

namespace {

TEST(RepCapDeclarations, RootDeclaresThreeCapabilitiesInOrder) {
  struct Expected {
    const char* className;
    size_t count;
    const char* first;
    const char* last;
  };
  // Phases count from 1, steps and banks from 0, so 600 steps end at Step599 and 257 banks at
  // Bank256.
  const Expected expected[] = {{"VarndelTolboOutputPhase", 3, "OutputPhase1", "OutputPhase3"},
                               {"VarndelTolboStep", 600, "Step0", "Step599"},
                               {"VarndelTolboWaveformBank", 257, "Bank0", "Bank256"}};
  const CRepCapInfo* const* table = GetDriverRepCapTable();
  for (size_t row = 0; row < std::size(expected); ++row) {
    ASSERT_NE(table[row], nullptr);
    EXPECT_STREQ(table[row]->className, expected[row].className);
    const std::vector<std::string> names = PhysicalNames(*table[row]);
    // Stops the test on a wrong count, because front and back are undefined on an empty vector.
    ASSERT_EQ(names.size(), expected[row].count);
    EXPECT_EQ(names.front(), expected[row].first);
    EXPECT_EQ(names.back(), expected[row].last);
  }
  // The null entry after the third row is what ends the loops that walk this table.
  EXPECT_EQ(table[3], nullptr);
  EXPECT_EQ(PhysicalNames(*table[1])[17], "Step17");
  EXPECT_EQ(PhysicalNames(*table[2])[100], "Bank100");
  EXPECT_EQ(VarndelTolboOutputPhase::GetRepCapName(), "OutputPhase");
  EXPECT_EQ(VarndelTolboStep::GetRepCapName(), "Step");
  EXPECT_EQ(VarndelTolboWaveformBank::GetRepCapName(), "WaveformBank");
}

// An item as a client may hold it: one reference, released at the end.
struct HeldItem {
  // A new item has no references yet, so this one is the whole count and the matching Release
  // destroys the item.
  explicit HeldItem(CNode* created) : node(created) { node->AddRef(); }
  ~HeldItem() { node->Release(); }
  CRepCap& repCap() { return *dynamic_cast<CRepCap*>(node); }
  CNode* node;
};

TEST(RepCapItem, EveryClassMakesItemsOfItsOwnWithNoDeclarations) {
  // Counts are compared with this start value, not with zero, so locks held elsewhere in the
  // process do not matter.
  const LONG before = ModuleLockCount();
  for (const CRepCapInfo* const* row = GetDriverRepCapTable(); *row != nullptr; ++row) {
    HeldItem item((*row)->createItem());
    EXPECT_EQ(item.node->GetClassName(), (*row)->className);
    EXPECT_EQ(item.node->GetRepCapTable()[0], nullptr);
    EXPECT_EQ(item.node->OnInitialize(), S_OK);
    EXPECT_EQ(item.node->OnClose(), S_OK);
    // The item of the previous round is destroyed at the end of the loop body, so the count is one
    // above the start in each round and does not add up.
    EXPECT_EQ(ModuleLockCount(), before + 1);  // a live item holds the module
  }
  EXPECT_EQ(ModuleLockCount(), before);
}

TEST(RepCapItem, UnlinkedItemAnswersEmptyValues) {
  HeldItem item(VarndelTolboOutputPhase::Create());
  CRepCap& node = item.repCap();
  EXPECT_FALSE(node.GetInitialized());
  EXPECT_FALSE(node.GetSimulate());
  EXPECT_FALSE(node.GetCache());
  EXPECT_EQ(node.GetInstrumentModel(), "");
  EXPECT_EQ(node.GetVirtualName("OutputPhase1"), "");
  EXPECT_EQ(node.ResolveVirtualName("x"), "");
  // A failed lookup must leave the caller's value alone, which the 1.5 shows.
  double real = 1.5;
  EXPECT_FALSE(node.GetInitialSettingReal("anything", &real));
  EXPECT_EQ(real, 1.5);
  EXPECT_EQ(node.GetTraceWriter(), nullptr);
  EXPECT_EQ(node.GetCoercionRecordQueue(), nullptr);
  EXPECT_EQ(node.PollInstrumentErrors(), S_OK);
  EXPECT_EQ(node.GetCallContext(), nullptr);
  EXPECT_EQ(node.GetCallContextOwner(), nullptr);
  EXPECT_EQ(node.GetDriver(), nullptr);
  EXPECT_EQ(node.GetIoSession(), nullptr);
  EXPECT_EQ(node.GetErrorReporter(), nullptr);
  EXPECT_EQ(dynamic_cast<VarndelTolboOutputPhase&>(node).GetVisaComSession(), nullptr);
  EXPECT_FALSE(node.IsModelSupported());
  // Both names come in as arguments, so this works without a root, while IsModelSupported above
  // has no model to go by.
  EXPECT_TRUE(node.IsModelInFamily("TOL1000BO", "TOLBO"));
  EXPECT_EQ(node.GetPhysicalName(), "");
  EXPECT_EQ(node.GetIndex(), 0);
}

TEST(RepCapItem, LinkedItemAnswersFromItsRoot) {
  RootPtr root = MakeRepCapRoot();
  // Named before any path is built, because a path keeps the name it was built with.
  root->AddVirtualName("Left", "OutputPhase1");
  BuildItemTree(*root);
  CNode* phase1 = root->FindChildren("VarndelTolboOutputPhase")->at(0);
  CNode* phase2 = root->FindChildren("VarndelTolboOutputPhase")->at(1);
  auto& node = dynamic_cast<VarndelTolboOutputPhase&>(*phase2);

  EXPECT_TRUE(node.GetInitialized());  // the root link, not the root's own flag
  EXPECT_EQ(node.GetPhysicalName(), "OutputPhase2");
  EXPECT_EQ(node.GetIndex(), 1);
  EXPECT_EQ(node.GetDriver(), root.Get());
  EXPECT_EQ(node.GetIoSession(), root->GetIoSession());
  EXPECT_EQ(node.GetErrorReporter(), root->GetErrorReporter());
  EXPECT_EQ(node.GetVisaComSession(), root->GetVisaComSession());
  ASSERT_NE(root->GetCoercionRecordQueue(), nullptr);
  EXPECT_EQ(node.GetCoercionRecordQueue(), root->GetCoercionRecordQueue());

  // Flags and the model are read at each call.
  EXPECT_FALSE(node.GetSimulate());
  root->Flags().simulate = true;
  root->Flags().rangeCheck = true;
  EXPECT_TRUE(node.GetSimulate());
  EXPECT_TRUE(node.GetRangeCheck());
  EXPECT_FALSE(node.GetCache());
  // No model has been set on the root so far; SetInitialized below supplies one, and the same item
  // then answers true.
  EXPECT_FALSE(node.IsModelSupported());
  root->SetInitialized(true, "TOL6000BOA2R");
  EXPECT_EQ(node.GetInstrumentModel(), "TOL6000BOA2R");
  EXPECT_TRUE(node.IsModelSupported());
  // The feature name is matched against the family of the current model: TOL6000BOA2R belongs to
  // VUVIDA and not to TOLBO.
  EXPECT_TRUE(node.IsFeatureSupported("VUVIDA"));
  EXPECT_FALSE(node.IsFeatureSupported("TOLBO"));

  // Virtual names are found in any case, since the root files them under their upper case form.
  EXPECT_EQ(node.ResolveVirtualName("left"), "OutputPhase1");
  EXPECT_EQ(node.GetVirtualName("OutputPhase1"), "Left");
  // A physical name without a user's name comes back unchanged.
  EXPECT_EQ(node.GetVirtualName("OutputPhase2"), "OutputPhase2");

  // The running member of the root is the item's call context too.
  EXPECT_EQ(node.GetCallContext(), nullptr);
  static const OwnedCallContext context(GUID_NULL, "IVarndelTolboOutputPhase", "get_VoltageLevel");
  {
    // The scope is opened on the root alone. The item has no context of its own and returns the
    // root's, which the test compares by address.
    CCallContextScope scope(root.Get(), context);
    EXPECT_EQ(node.GetCallContext(), &context);
  }

  // Paths are built once; a later change of names does not change them.
  EXPECT_EQ(node.GetNodePath(), "VarndelTolboOutputPhase[OutputPhase2]");
  EXPECT_EQ(phase1->GetNodePath(), "VarndelTolboOutputPhase[Left]");
  root->AddVirtualName("Right", "OutputPhase2");
  EXPECT_EQ(node.GetNodePath(), "VarndelTolboOutputPhase[OutputPhase2]");

  ReleaseItemTree(*root);
}

TEST(RepCapItem, ItemKeptAcrossCloseNoLongerReachesTheRoot) {
  CNode* kept = nullptr;
  {
    RootPtr root = MakeRepCapRoot();
    root->Flags().simulate = true;
    BuildItemTree(*root);
    // Steps count from Step0, so index 5 is Step5, the name checked at the end.
    kept = root->FindChildren("VarndelTolboStep")->at(5);
    // A second reference beside the tree's own. ReleaseItemTree drops the tree's, and this one
    // keeps the item alive after the root is destroyed.
    kept->AddRef();
    ReleaseItemTree(*root);
  }  // the root is gone; touching it now would be a use after free
  auto& step = dynamic_cast<VarndelTolboStep&>(*kept);
  EXPECT_FALSE(step.GetInitialized());
  EXPECT_FALSE(step.GetSimulate());
  EXPECT_EQ(step.GetCallContextOwner(), nullptr);
  EXPECT_EQ(step.GetIoSession(), nullptr);
  EXPECT_EQ(step.GetErrorReporter(), nullptr);
  EXPECT_EQ(step.GetVisaComSession(), nullptr);
  EXPECT_EQ(step.GetCallContext(), nullptr);
  EXPECT_EQ(step.PollInstrumentErrors(), S_OK);
  // The physical name was stored in the item by SetRepCapIdentity, so it survives the loss of the
  // root.
  EXPECT_EQ(step.GetPhysicalName(), "Step5");
  kept->Release();
}

TEST(RepCapItem, ComIdentityAndErrorInfoSupport) {
  HeldItem item(VarndelTolboWaveformBank::Create());
  IUnknown* unknown = nullptr;
  ISupportErrorInfo* support = nullptr;
  ASSERT_EQ(item.node->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  ASSERT_EQ(item.node->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
  IUnknown* again = nullptr;
  ASSERT_EQ(support->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
  // COM identity: asking for IUnknown through any interface of one object must give the same
  // pointer.
  EXPECT_EQ(again, unknown);
  // Starts non-null so that the check below proves a refused query clears the output pointer.
  void* dispatch = reinterpret_cast<void*>(1);
  EXPECT_EQ(item.node->QueryInterface(IidOf<IDispatch>, &dispatch), E_NOINTERFACE);
  EXPECT_EQ(dispatch, nullptr);
  // S_FALSE counts as success for the FAILED macro, so the exact value is compared.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ISupportErrorInfo), S_FALSE);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IidOf<IDispatch>), S_FALSE);
  again->Release();
  support->Release();
  // Three references taken above, one held: the count is back to one.
  EXPECT_EQ(unknown->Release(), 1u);
}

}  // namespace
