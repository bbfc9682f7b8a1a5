/*
 * Checks how items of a repeated capability are found by name, counted and named by index. The
 * fixture gives the root one virtual and one qualified name and builds the item tree, which
 * teardown releases again. GetRepCapItem turns a name into a tree node and hands the caller a
 * reference, while GetRepCapName turns a one-based index back into a name. Failures are checked by
 * result code, by output value and, for bad names and indexes, by the error description.
 */
#include "model/repcap_collection.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/bstr.h"
#include "platform/errorinfo.h"
#include "tests/model/repcap_fixture.h"
#include "tests/support/owned_call_context.h"

namespace {

constexpr HRESULT kUnknownSelector = VATOLBO_HR(0x80047067u);
constexpr HRESULT kInvalidValue = VATOLBO_HR(0x80047010u);

class RepCapCollection : public testing::Test {
 protected:
  void SetUp() override {
    root = MakeRepCapRoot();
    // Makes Inrush another name for Step5, the step at position 5 in the tree.
    root->AddVirtualName("Inrush", "Step5");
    // Changes the text answered for Bank3, which is item 4 when counted from one.
    root->AddQualifiedName("WaveformBank", "Bank3", "Distorted");
    BuildItemTree(*root);
  }
  void TearDown() override { ReleaseItemTree(*root); }

  // The index is zero-based, and at() throws if it is out of range. The node stays owned by the
  // tree; no reference is added.
  CNode* Item(std::string_view className, size_t index) { return root->FindChildren(className)->at(index); }

  // The item the name selects, or null with the result in *hr.
  template <class TItem>
  IUnknown* Lookup(const BSTR name, HRESULT* hr) {
    // Starts as a non-null dummy so that the check below proves a failed lookup writes null, not
    // that it left the pointer alone.
    ISupportErrorInfo* found = reinterpret_cast<ISupportErrorInfo*>(1);
    *hr = GetRepCapItem<TItem, ISupportErrorInfo>(*root, name, &found);
    if (FAILED(*hr)) {
      EXPECT_EQ(found, nullptr);
      return nullptr;
    }
    // COM guarantees that one object always answers the same IUnknown pointer, while its other
    // interface pointers may differ, so this is what can be compared. Both references are given
    // back before returning, so the result serves for comparison only; the tree keeps the object
    // alive.
    IUnknown* identity = nullptr;
    found->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    found->Release();
    identity->Release();
    return identity;
  }

  // The matching identity for a node taken straight from the tree, again without keeping a
  // reference.
  IUnknown* Identity(CNode* node) {
    IUnknown* identity = nullptr;
    node->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    identity->Release();
    return identity;
  }

  RootPtr root;
};

TEST_F(RepCapCollection, ItemByNameIgnoresCaseAndSurroundingBlanks) {
  const IUnknown* phase2 = Identity(Item("VarndelTolboOutputPhase", 1));
  for (const char* name : {"OutputPhase2", "outputphase2", "OUTPUTPHASE2", "  OutputPhase2\t\r\n"}) {
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Lookup<VarndelTolboOutputPhase>(SysAllocStringUtf8(name), &hr), phase2) << name;
    EXPECT_EQ(hr, S_OK) << name;
  }
  HRESULT hr = E_FAIL;
  // Steps and banks are numbered from 0, so Step599 is at position 599, while phases are numbered
  // from 1 and OutputPhase2 is at position 1.
  EXPECT_EQ(Lookup<VarndelTolboStep>(SysAllocStringUtf8("Step599"), &hr), Identity(Item("VarndelTolboStep", 599)));
  EXPECT_EQ(Lookup<VarndelTolboWaveformBank>(SysAllocStringUtf8("bank0"), &hr),
            Identity(Item("VarndelTolboWaveformBank", 0)));
}

TEST_F(RepCapCollection, VirtualNameSelectsItsPhysicalItem) {
  HRESULT hr = E_FAIL;
  // The virtual name follows the same rules as a physical one: blanks are trimmed and case is
  // ignored.
  EXPECT_EQ(Lookup<VarndelTolboStep>(SysAllocStringUtf8(" inrush "), &hr), Identity(Item("VarndelTolboStep", 5)));
  EXPECT_EQ(hr, S_OK);
}

TEST_F(RepCapCollection, UnknownNameReportsUnknownSelector) {
  // A number must be written exactly, so "OutputPhase02" fails, and Step1 belongs to another
  // capability. Empty, blank and null names fail because there are three phases and none is the
  // obvious choice.
  const char* const names[] = {"OutputPhase02", "OutputPhase4", "OutputPhase", "", "   ", "Step1", nullptr};
  for (const char* name : names) {
    HRESULT hr = S_OK;
    EXPECT_EQ(Lookup<VarndelTolboOutputPhase>(name != nullptr ? SysAllocStringUtf8(name) : nullptr, &hr), nullptr);
    EXPECT_EQ(hr, kUnknownSelector) << (name ? name : "<null>");
    EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Unknown physical repeated capability selector.")
        << (name ? name : "<null>");
  }
  // An embedded NUL is part of the name, not its end.
  const char16_t withNul[] = u"OutputPhase2\0x";
  HRESULT hr = S_OK;
  // The length 14 covers the twelve characters of OutputPhase2, the NUL and the x. Stopping at the
  // NUL would wrongly find the second phase.
  EXPECT_EQ(Lookup<VarndelTolboOutputPhase>(SysAllocStringLen(withNul, 14), &hr), nullptr);
  EXPECT_EQ(hr, kUnknownSelector);
}

TEST_F(RepCapCollection, EmptyNameSelectsTheOnlyItem) {
  // A capability with exactly one item answers it for an empty name.
  std::vector<CNode*>& banks = *root->FindChildren("VarndelTolboWaveformBank");
  // Shrinking the list drops the other node pointers, so a copy is kept to put them back.
  const std::vector<CNode*> all = banks;
  banks.resize(1);
  HRESULT hr = E_FAIL;
  EXPECT_EQ(Lookup<VarndelTolboWaveformBank>(SysAllocStringUtf8(" "), &hr), Identity(all[0]));
  EXPECT_EQ(hr, S_OK);
  // A null name counts as empty, just like a blank one.
  EXPECT_EQ(Lookup<VarndelTolboWaveformBank>(nullptr, &hr), Identity(all[0]));
  EXPECT_EQ(hr, S_OK);
  // The full list must be back before TearDown releases the tree.
  banks = all;
}

TEST_F(RepCapCollection, ItemAddsOneReferenceForTheCaller) {
  CNode* phase = Item("VarndelTolboOutputPhase", 2);
  // AddRef returns the new count, so subtracting one gives the count before it; the Release below
  // undoes the probe.
  const ULONG before = phase->AddRef() - 1;
  phase->Release();
  ISupportErrorInfo* first = nullptr;
  ISupportErrorInfo* second = nullptr;
  ASSERT_EQ((GetRepCapItem<VarndelTolboOutputPhase, ISupportErrorInfo>(*root, SysAllocStringUtf8("OutputPhase3"), &first)),
            S_OK);
  ASSERT_EQ((GetRepCapItem<VarndelTolboOutputPhase, ISupportErrorInfo>(*root, SysAllocStringUtf8("OutputPhase3"), &second)),
            S_OK);
  EXPECT_EQ(first, second);
  // Two lookups add two references. If the count was 1 it is now 3, so the releases return 2 and
  // then 1, which shows that each lookup added exactly one.
  EXPECT_EQ(first->Release(), before + 1);
  EXPECT_EQ(second->Release(), before);
}

TEST_F(RepCapCollection, MissingOutPointerOrClassFails) {
  // The name is freed on every path (the leak checker sees it otherwise).
  EXPECT_EQ((GetRepCapItem<VarndelTolboOutputPhase, ISupportErrorInfo>(*root, SysAllocStringUtf8("OutputPhase1"),
                                                                         nullptr)),
            E_POINTER);
  int32_t count = 0;
  BSTR name = nullptr;
  EXPECT_EQ(GetRepCapCount<VarndelTolboOutputPhase>(*root, nullptr), E_POINTER);
  EXPECT_EQ(GetRepCapName<VarndelTolboOutputPhase>(*root, 1, nullptr), E_POINTER);

  RootPtr bare = MakeRepCapRoot();  // no tree built
  ISupportErrorInfo* item = nullptr;
  // Without a tree the root has no items for the class. That is a different failure from an
  // unknown name, and the item pointer must still be null.
  EXPECT_EQ((GetRepCapItem<VarndelTolboOutputPhase, ISupportErrorInfo>(*bare, SysAllocStringUtf8("OutputPhase1"), &item)),
            E_UNEXPECTED);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(GetRepCapCount<VarndelTolboStep>(*bare, &count), E_UNEXPECTED);
  EXPECT_EQ(GetRepCapName<VarndelTolboStep>(*bare, 1, &name), E_UNEXPECTED);
  EXPECT_EQ(name, nullptr);
}

TEST_F(RepCapCollection, CountOfEachCapability) {
  int32_t count = 0;
  EXPECT_EQ(GetRepCapCount<VarndelTolboOutputPhase>(*root, &count), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(GetRepCapCount<VarndelTolboStep>(*root, &count), S_OK);
  EXPECT_EQ(count, 600);
  EXPECT_EQ(GetRepCapCount<VarndelTolboWaveformBank>(*root, &count), S_OK);
  EXPECT_EQ(count, 257);
}

// Copies the text into a std::string before freeing the BSTR, so the tests have nothing to
// release. The result code goes through hr because the text alone does not show a failure.
template <class TItem>
std::string NameAt(CNode& root, int32_t index, HRESULT* hr) {
  BSTR name = nullptr;
  *hr = GetRepCapName<TItem>(root, index, &name);
  std::string text = BstrToUtf8(name);
  SysFreeString(name);
  return text;
}

TEST_F(RepCapCollection, NameByOneBasedIndex) {
  HRESULT hr = E_FAIL;
  EXPECT_EQ(NameAt<VarndelTolboOutputPhase>(*root, 1, &hr), "OutputPhase1");
  EXPECT_EQ(NameAt<VarndelTolboOutputPhase>(*root, 2, &hr), "OutputPhase2");
  EXPECT_EQ(NameAt<VarndelTolboOutputPhase>(*root, 3, &hr), "OutputPhase3");
  // The index counts items from one whatever their own numbering: index 1 is OutputPhase1 but
  // Step0, and index 257 is Bank256.
  EXPECT_EQ(NameAt<VarndelTolboStep>(*root, 1, &hr), "Step0");
  EXPECT_EQ(NameAt<VarndelTolboStep>(*root, 600, &hr), "Step599");
  EXPECT_EQ(NameAt<VarndelTolboWaveformBank>(*root, 257, &hr), "Bank256");
  EXPECT_EQ(hr, S_OK);
  // A qualified name configured for the capability and physical name is
  // answered as the qualified text.
  EXPECT_EQ(NameAt<VarndelTolboWaveformBank>(*root, 4, &hr), "WaveformBank!!Bank3");
  EXPECT_EQ(hr, S_OK);
}

TEST_F(RepCapCollection, IndexOutsideTheItemsReportsInvalidValue) {
  static const OwnedCallContext getName(GUID_NULL, "IVarndelTolboOutputPhases", "get_Name");
  // The error message takes its method name from the running context, so get_Name must be in scope
  // for the text checked below.
  CCallContextScope scope(root.Get(), getName);
  struct Case {
    bool step;
    int32_t index;
  };
  // 0 and 4 lie just outside the three phases and 601 just past the 600 steps. INT32_MIN is the
  // value for which subtracting one to get a zero-based position would overflow.
  const Case cases[] = {{false, 0}, {false, 4}, {false, -1}, {false, INT32_MIN}, {false, INT32_MAX}, {true, 601}};
  for (const Case& c : cases) {
    // A plain literal, not an allocated BSTR, so it is only compared and must not be freed. A bad
    // index leaves the output as it was, unlike a failed item lookup, which sets it to null.
    BSTR name = reinterpret_cast<BSTR>(const_cast<char16_t*>(u"untouched"));
    const HRESULT hr = c.step ? GetRepCapName<VarndelTolboStep>(*root, c.index, &name)
                              : GetRepCapName<VarndelTolboOutputPhase>(*root, c.index, &name);
    EXPECT_EQ(hr, kInvalidValue) << c.index;
    EXPECT_EQ(std::u16string_view(name), u"untouched");
    EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Invalid value '" + std::to_string(c.index) +
                                          "' for method 'get_Name', parameter 'Index'.")
        << c.index;
  }
}

}  // namespace
