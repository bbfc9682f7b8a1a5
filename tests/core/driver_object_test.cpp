// The driver root as a COM object: identity, interfaces, aggregation, and
// the references between the root and its items.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "core/repcap_info.h"
#include "platform/com_module.h"

namespace {

// Uses EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
// value.
ComPtr<IUnknown> CreateDriver() {
  ComPtr<IUnknown> driver;
  EXPECT_EQ(CreateComInstance<CoreRoot>(nullptr, IID_IUnknown,
                                            driver.ReleaseAndGetVoidAddressOf()),
            S_OK);
  return driver;
}

// The query adds a reference that is given back at once, so the result is borrowed: the caller
// must keep its own reference while using it. It also works on an interface of an aggregated
// driver.
CoreRoot& RootOf(IUnknown* unknown) {
  ISupportErrorInfo* support = nullptr;
  EXPECT_EQ(QueryInterfaceAs(unknown, &support), S_OK);
  support->Release();
  return *static_cast<CoreRoot*>(support);
}

// Release returns the count left after it, so adding one first and releasing it reads the count
// unchanged: 1 goes to 2 and back to 1.
ULONG ReferencesOf(CNode* object) {
  object->AddRef();
  return object->Release();
}

TEST(DriverObject, ANewRootAnswersItsIdentityBeforeInitialize) {
  const ComPtr<IUnknown> driver = CreateDriver();
  CoreRoot& root = RootOf(driver.Get());
  EXPECT_FALSE(root.GetInitialized());
  const DriverIdentity& id = root.Identity();
  EXPECT_EQ(id.prefix, "vatolbo");
  EXPECT_EQ(id.identifier, "VarndelTolbo");
  EXPECT_EQ(id.vendor, "Varndel");
  EXPECT_EQ(id.description, "IVI Driver for VarndelTolbo");
  EXPECT_EQ(id.revision, "1.2.2.0");
  EXPECT_EQ(id.groupCapabilities,
            "IviACPwrBase,IviACPwrExternalSync,IviACPwrCurrentProtection,"
            "IviACPwrVoltageProtection,IviACPwrImpedance");
  EXPECT_EQ(id.supportedInstrumentModels, TestModelVocabulary().GetSupportedModelList());
  EXPECT_EQ(id.simulationModel, "TOL1000BO");
  EXPECT_EQ(root.GetSpecificationMajorVersion(), 1);
  EXPECT_EQ(root.GetSpecificationMinorVersion(), 2);
  EXPECT_FALSE(root.GetInterchangeCheckSupported());
  EXPECT_EQ(root.GetSelfTestTimeout(), 2000);
  EXPECT_EQ(root.GetDisableTimeout(), 2000);
  EXPECT_EQ(root.GetResetTimeout(), 2000);
  EXPECT_EQ(root.GetCoercionRecordCapacity(), 1000);
  ASSERT_NE(root.GetCoercionRecordQueue(), nullptr);
  EXPECT_EQ(root.GetCoercionRecordQueue()->Capacity(), 1000);
  EXPECT_TRUE(root.GetCoercionRecordQueue()->Empty());
  EXPECT_EQ(root.GetClassName(), "VarndelTolbo");
  // The identity above needs no instrument, but the model is known only after Initialize and is
  // empty until then.
  EXPECT_EQ(root.GetInstrumentModel(), "");
  EXPECT_NE(root.GetTraceWriter(), nullptr);
  EXPECT_NE(root.GetErrorReporter(), nullptr);
  // Both getters must lead to the same session; the cast converts the pointer to the interface
  // type so that the addresses can be compared.
  EXPECT_EQ(root.GetIoSession(), static_cast<IIoSession*>(root.GetVisaComSession()));
  GUID clsid{};
  EXPECT_EQ(*CoreRoot::GetDriverClsid(&clsid), kVarndelTolboClsid);
}

// COM requires that asking any interface for IUnknown gives the same pointer, since clients
// compare these pointers to tell whether two interfaces belong to one object.
TEST(DriverObject, IdentityIsStableAndOnlyListedInterfacesAnswer) {
  const ComPtr<IUnknown> driver = CreateDriver();
  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(QueryInterfaceAs(driver.Get(), support.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IUnknown> again;
  ASSERT_EQ(QueryInterfaceAs(support.Get(), again.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(again.Get(), driver.Get());
  EXPECT_EQ(static_cast<IUnknown*>(support.Get()), driver.Get()) << "ISupportErrorInfo is the identity";
  void* other = nullptr;
  // An unlisted interface must also set the output to null, so a caller that overlooks the result
  // does not use a leftover pointer.
  EXPECT_EQ(driver->QueryInterface(MakeGuid("{12345678-0000-0000-0000-000000000000}"), &other),
            E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ISupportErrorInfo), S_FALSE);
}

// An outer object that hands out the driver's interfaces as its own.
class Outer final : public IUnknown {
 public:
  ComPtr<IUnknown> inner;
  // Starts at 1 for the test itself. Release never deletes, because the object lives on the stack.
  ULONG refs = 1;
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    // IUnknown is answered here and the rest is passed to the driver. Forwarding this one too
    // would expose the inner object's identity.
    if (iid == IID_IUnknown) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return inner->QueryInterface(iid, ppv);
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
};

TEST(DriverObject, AnAggregatedDriverAnswersItsInterfacesAsTheOuterObject) {
  const LONG modules = ModuleLockCount();
  {
    Outer outer;
    // With an outer object the first request must be for IUnknown. The pointer returned is the
    // driver's private one, which counts on the driver itself and not on the outer object, so
    // holding it in inner forms no reference cycle.
    ASSERT_EQ(CreateComInstance<CoreRoot>(&outer, IID_IUnknown,
                                              outer.inner.ReleaseAndGetVoidAddressOf()),
              S_OK);
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(QueryInterfaceAs(&outer, support.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(outer.refs, 2u);  // the driver's interface counts on the outer object
    ComPtr<IUnknown> identity;
    ASSERT_EQ(QueryInterfaceAs(support.Get(), identity.ReleaseAndGetAddressOf()), S_OK);
    // The driver's interface sends the identity question back to the outer object, so a client
    // cannot tell that there are two objects.
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
    EXPECT_FALSE(RootOf(support.Get()).GetInitialized());
    identity.Reset();
    support.Reset();
    void* refused = nullptr;
    // Asking for another interface while aggregating is refused, since the outer object would be
    // left without the private IUnknown it needs to control the driver.
    EXPECT_EQ(CreateComInstance<CoreRoot>(&outer, IID_ISupportErrorInfo, &refused),
              CLASS_E_NOAGGREGATION);
  }
  // The outer object ended with the block and released inner, so the driver is gone and its module
  // lock with it.
  EXPECT_EQ(ModuleLockCount(), modules);
}

TEST(DriverObject, ANeverInitializedRootGoesWithItsLastReference) {
  const LONG modules = ModuleLockCount();
  ComPtr<IUnknown> driver = CreateDriver();
  // Each live object holds one module lock, which makes the lock count a leak check here and in
  // the tests below.
  EXPECT_EQ(ModuleLockCount(), modules + 1);
  driver.Reset();
  EXPECT_EQ(ModuleLockCount(), modules);
}

TEST(DriverObject, TheTreeNamesItsItemsAndCountsItsReferences) {
  auto root = MakeRoot();
  const std::vector<TestItem*> items = BuildTree(*root);
  ASSERT_EQ(items.size(), 2u);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(items[i]->physicalName, "Item" + std::to_string(i));
    EXPECT_EQ(items[i]->index, i);
    EXPECT_EQ(items[i]->GetRootNode(), root.Get());
    EXPECT_EQ(items[i]->GetParentNode(), root.Get());
    EXPECT_EQ(ReferencesOf(items[i]), 1u);  // the root's child list
    EXPECT_EQ(items[i]->DriverLink(), root->DriverLink());  // one lock for the driver
  }
  EXPECT_TRUE(root->IsRoot());
  EXPECT_EQ(ReferencesOf(root.Get()), 1u);  // the client only: items do not hold their root
  ReleaseTree(*root);
  EXPECT_EQ(ReferencesOf(root.Get()), 1u);
  // Building links the root to itself, which is what IsRoot reports; releasing the tree clears
  // that link too. The child list is then absent, not merely empty.
  EXPECT_EQ(root->GetRootNode(), nullptr);
  EXPECT_EQ(root->FindChildren("TestItem"), nullptr);
}

TEST(DriverObject, TheRootsLastReleaseReleasesItsItemsAndAKeptItemIsUnlinked) {
  const LONG modules = ModuleLockCount();
  auto client = MakeRoot();
  const std::vector<TestItem*> items = BuildTree(*client);
  // Adds a second reference to Item1. Item0 has just the one from the child list, so its pointer
  // in the vector dangles once the root goes.
  ComPtr<CNode> kept(items[1]);
  client.Reset();
  // Root and two items made three locks; root and Item0 are gone, leaving one.
  EXPECT_EQ(ModuleLockCount(), modules + 1);  // the item the caller kept
  EXPECT_EQ(kept->GetRootNode(), nullptr);
  EXPECT_EQ(kept->GetParentNode(), nullptr);
  EXPECT_NE(kept->DriverLink(), nullptr);  // its members can still take the lock
  kept.Reset();
  EXPECT_EQ(ModuleLockCount(), modules);
}

TEST(DriverObject, ABuildThatFailsOrRepeatsLeavesNoItemBehind) {
  const LONG modules = ModuleLockCount();
  auto root = MakeRoot();
  BuildTree(*root);
  BuildTree(*root);  // the second list takes the place of the first
  // One root and two items. Had the first pair survived the second build, the count would be five
  // above the start.
  EXPECT_EQ(ModuleLockCount(), modules + 3);
  EXPECT_EQ(ReferencesOf(root.Get()), 1u);

  // Static, because the factory lambda captures nothing and can still reach it.
  static int made = 0;
  static const char* const names[] = {"A", "B", "C", ""};
  static const CRepCapInfo failing{"Failing",
                                   [] {
                                     // The first call makes an item for "A" and the second returns
                                     // null, so the build fails with one child already created.
                                     return ++made == 2 ? nullptr
                                                        : static_cast<CNode*>(
                                                              new ComObject<TestItem>());
                                   },
                                   names};
  // The child made before the failure must be released again: the lock count stays at three above
  // the start and no "Failing" list is left on the root.
  EXPECT_EQ(CDriver::CreateRepCapChildren(*root, failing), E_OUTOFMEMORY);
  EXPECT_EQ(root->FindChildren("Failing"), nullptr);
  EXPECT_EQ(ModuleLockCount(), modules + 3);
  EXPECT_EQ(ReferencesOf(root.Get()), 1u);
  ReleaseTree(*root);
  root.Reset();
  EXPECT_EQ(ModuleLockCount(), modules);
}

// Were the links counted, root and items would keep each other alive. The lock is shared
// differently: an item picks it up when its root is set and keeps it after the root link is
// cleared, so late calls can still lock.
TEST(DriverObject, LinksTakeNoReferencesAndAnItemKeepsItsRootsLock) {
  auto root = MakeRoot();
  auto item = MakeItem();
  EXPECT_EQ(item->DriverLink(), nullptr);
  item->SetRoot(root.Get());
  item->SetParent(root.Get());
  EXPECT_EQ(ReferencesOf(root.Get()), 1u);
  EXPECT_FALSE(item->IsRoot());
  // The root is linked to itself by hand here, as building a tree does.
  root->SetRoot(root.Get());
  EXPECT_TRUE(root->IsRoot());
  item->SetRoot(nullptr);
  item->SetParent(nullptr);
  EXPECT_EQ(item->GetRootNode(), nullptr);
  EXPECT_EQ(item->DriverLink(), root->DriverLink());
  root->SetRoot(nullptr);
}

// The item goes while still linked. The root's count must remain 1: the link took no reference, so
// the item has none to give back.
TEST(DriverObject, AnItemReleasesItsLinksWhenItGoes) {
  auto root = MakeRoot();
  auto item = MakeItem();
  item->SetRoot(root.Get());
  item->SetParent(root.Get());
  item.Reset();
  EXPECT_EQ(ReferencesOf(root.Get()), 1u);
}

}  // namespace
