// The phase collection of the all-phase interface, its sub-interface getters,
// and the members before Initialize.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "outputphase/interfaces.h"
#include "platform/bstr.h"
#include "tests/outputphase/member_calls.h"
#include "tests/outputphase/phase_fixture.h"

namespace {

using phase_test::Driver;
using phase_test::TakeErrorDescription;

using All = IVarndelTolboOutputPhases;
using P = IVarndelTolboOutputPhase;

// Each test starts from a driver initialized in simulation, so the collection is exercised with no
// emulator behind it. Index 0 asks the driver for the all-phase interface, while 1 to 3 ask for
// the single phases. A fatal assertion in SetUp keeps the test body from running, so the tests may
// use phases without checking it again.
class PhaseCollection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.InitializeSimulated(), S_OK);
    phases = driver.Get<All>(0);
    ASSERT_TRUE(phases);
  }

  // The phase named `name`, or null with the failure in *hr.
  ComPtr<P> Item(const char16_t* name, HRESULT* hr) {
    ComPtr<P> phase;
    // The string lives in a local of its own, so it stays allocated until get_Item has returned.
    const BStr text(name);
    *hr = phases->get_Item(text, phase.ReleaseAndGetAddressOf());
    return phase;
  }

  Driver driver;
  ComPtr<All> phases;
};

TEST_F(PhaseCollection, CountsTheThreePhasesAlsoWhileSimulating) {
  LONG count = 0;
  ASSERT_EQ(phases->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
}

TEST_F(PhaseCollection, ItemFindsAPhaseByItsNameWithoutRegardToCaseOrSurroundingBlanks) {
  struct Case {
    const char16_t* name;
    int phase;
  };
  // The three names vary case, a trailing blank and leading blanks. The phases come out of order
  // as well, so an implementation that merely hands out the next phase on each call would not
  // pass.
  for (const Case& c : {Case{u"OutputPhase1", 1}, Case{u"outputphase3 ", 3}, Case{u"  OUTPUTPHASE2", 2}}) {
    SCOPED_TRACE(c.phase);
    HRESULT hr = E_FAIL;
    ComPtr<P> phase = Item(c.name, &hr);
    ASSERT_EQ(hr, S_OK);
    // Comparing raw pointers of the same interface type shows that the collection hands out the
    // very object the driver holds, and not a second wrapper around the same phase.
    EXPECT_EQ(phase.Get(), driver.Get<P>(c.phase).Get());
  }
}

TEST_F(PhaseCollection, ItemAddsOneReferenceForTheCaller) {
  ComPtr<P> phase = driver.Get<P>(2);
  // AddRef returns the count after adding, so with n references held, before is n + 1, and the
  // Release at once restores n. When get_Item adds one, the later AddRef returns n + 2, which is
  // before + 1.
  const ULONG before = phase->AddRef();
  phase->Release();
  // A raw pointer keeps the reference arithmetic visible. It also means that the reference
  // get_Item added has to be given back by hand at the end.
  P* found = nullptr;
  const BStr name(u"OutputPhase2");
  ASSERT_EQ(phases->get_Item(name, &found), S_OK);
  EXPECT_EQ(phase->AddRef(), before + 1);
  phase->Release();
  found->Release();
}

// With three phases an empty (or null) name selects none.
TEST_F(PhaseCollection, ItemRefusesANameThatSelectsNoPhase) {
  const HRESULT unknown = LookUpMessageId(msg::kUnknownPhysicalSelector).hr;
  const char16_t* const names[] = {u"", u"OutputPhase0", u"OutputPhase4", u"Phase1", nullptr};
  for (const char16_t* name : names) {
    SCOPED_TRACE(name == nullptr ? "null" : BstrToUtf8(BStr(name)));
    // The bogus non-null start value shows that a refused lookup writes null into the result, and
    // does not just leave it untouched. It is a plain pointer because a ComPtr holding this value
    // would try to release it.
    P* phase = reinterpret_cast<P*>(0x1);
    // The null entry takes a default-constructed BStr, so the constructor that reads characters is
    // not given a null pointer.
    const BStr text = name == nullptr ? BStr() : BStr(name);
    EXPECT_EQ(phases->get_Item(text, &phase), unknown);
    EXPECT_EQ(phase, nullptr);
    EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Unknown physical repeated capability selector.");
  }
}

TEST_F(PhaseCollection, NameAnswersEachPhaseByItsOneBasedIndex) {
  for (LONG index = 1; index <= 3; ++index) {
    BSTR name = nullptr;
    ASSERT_EQ(phases->get_Name(index, &name), S_OK);
    EXPECT_EQ(BstrToUtf8(name), "OutputPhase" + std::to_string(index));
    // The caller owns the returned string, so each round frees its own.
    SysFreeString(name);
  }
}

TEST_F(PhaseCollection, NameRefusesAnIndexOutsideTheCollection) {
  const HRESULT invalid = LookUpMessageId(msg::kInvalidValue).hr;
  // 0 and 4 are the nearest misses on either side of the valid range 1 to 3, and -1 covers
  // negative input.
  for (LONG index : {0, -1, 4}) {
    SCOPED_TRACE(index);
    BSTR name = nullptr;
    EXPECT_EQ(phases->get_Name(index, &name), invalid);
    EXPECT_EQ(name, nullptr);
    // rfind with position 0 can match only at the very start, so a result of 0 means the
    // description begins with this text. Whatever follows the prefix is left open.
    EXPECT_EQ(TakeErrorDescription().rfind("VarndelTolbo: Invalid value '" + std::to_string(index) +
                                               "' for method 'get_Name', parameter 'Index'.",
                                           0),
              0u);
  }
}

TEST_F(PhaseCollection, CollectionMembersRefuseANullResult) {
  const HRESULT null = LookUpMessageId(msg::kNullPointer).hr;
  const BStr name(u"OutputPhase1");
  // The name and the index passed below are valid ones, so the null result pointer is the sole
  // reason for each refusal.
  EXPECT_EQ(phases->get_Count(nullptr), null);
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Null pointer passed for method 'get_Count', parameter 'val'.");
  EXPECT_EQ(phases->get_Item(name, nullptr), null);
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Null pointer passed for method 'get_Item', parameter 'val'.");
  EXPECT_EQ(phases->get_Name(1, nullptr), null);
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Null pointer passed for method 'get_Name', parameter 'val'.");
}

// The three getters hand out the root itself, before Initialize too.
TEST(PhaseSubInterfaces, GettersAnswerTheRootsOwnInterfacesAtAnyTime) {
  // The driver is left uninitialized on purpose, since the getters have to work in that state too.
  Driver driver;
  ComPtr<All> phases = driver.Get<All>(0);
  ComPtr<IVarndelTolboOutputPhasesImpedance> impedance;
  ComPtr<IVarndelTolboOutputPhasesPhaseControl> control;
  ComPtr<IVarndelTolboOutputPhasesSoftStart> softStart;
  ASSERT_EQ(phases->get_Impedance(impedance.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(phases->get_PhaseControl(control.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(phases->get_SoftStart(softStart.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(impedance.Get(), driver.Get<IVarndelTolboOutputPhasesImpedance>(0).Get());
  EXPECT_EQ(control.Get(), driver.Get<IVarndelTolboOutputPhasesPhaseControl>(0).Get());
  EXPECT_EQ(softStart.Get(), driver.Get<IVarndelTolboOutputPhasesSoftStart>(0).Get());

  ComPtr<All> back;
  // Asking a sub-interface for the all-phase interface has to lead back to the same pointer, which
  // shows that both belong to one COM object.
  ASSERT_EQ(impedance->QueryInterface(IidOf<All>, reinterpret_cast<void**>(back.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(back.Get(), phases.Get());

  EXPECT_EQ(phases->get_SoftStart(nullptr), LookUpMessageId(msg::kNullPointer).hr);
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Null pointer passed for method 'get_SoftStart', parameter 'val'.");
}

// Before Initialize every member but the three getters answers message 12,
// ahead of its pointer checks, and leaves its outputs alone.
TEST(PhaseSettingsBeforeInitialize, EveryMemberButTheSubInterfaceGettersAnswersMessage12) {
  Driver driver;
  ComPtr<All> phases = driver.Get<All>(0);
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  for (const auto& member : PHASE_TEST_MEMBER_CALLS(IVarndelTolboOutputPhases)) {
    SCOPED_TRACE(member.row->memberName);
    const phase_test::CallOutcome outcome = member.call(phases.Get());
    // The slot kind in the member table decides which outcome is expected, so a member added to
    // the table is checked here without a change to the test.
    if (member.row->slot == SlotDefault::SubInterface) {
      EXPECT_EQ(outcome.hr, S_OK);
    } else {
      EXPECT_EQ(outcome.hr, notInitialized);
      EXPECT_TRUE(outcome.outputsKept);
    }
  }
  // The null arguments here and below would earn the null pointer message on an initialized
  // driver. Getting the other message shows that the connection is checked first.
  EXPECT_EQ(phases->get_Count(nullptr), notInitialized);
  double min = 4;
  EXPECT_EQ(phases->QueryFrequencyMinMax(&min, nullptr), notInitialized);
  EXPECT_EQ(min, 4);
}

}  // namespace
