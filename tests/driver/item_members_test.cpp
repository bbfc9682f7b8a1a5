// Members of repeated-capability items through the member template: each item
// keeps its own simulated values, commands carry the item's number, and an
// item a client keeps after Close refuses calls without a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/member_mixin.h"
#include "core/message_ids.h"
#include "driver/item_classes.h"
#include "tests/driver/driver_fixture.h"

// clang-format off
#define IPhaseLevel_MEMBERS(X, I)                                          \
  X(I, PUT, Level, double, Send("VOLT %.1f").Kept())                       \
  X(I, GET, Level, double, Query("VOLT?", "%lf").Kept())                   \
  X(I, CALL, Apply, ((LONG, mode)), Send("APPL%d %d").ItemFirst())
// clang-format on
VATOLBO_INTERFACE(IPhaseLevel, IUnknown, "{3C0D6E81-92AF-4B57-A1E4-6F20C8B4D9A2}");
// The mixin turns the member list into put_Level, get_Level and Apply, and leaves
// IPhaseLevel_Apply open for the class to override.
VATOLBO_MEMBER_MIXIN(PhaseLevelMembers, IPhaseLevel);

namespace {

std::vector<std::string> gApplied;

class LevelPhase : public _OutputPhaseItem<LevelPhase>, public PhaseLevelMembers<LevelPhase> {
 public:
  using Interfaces = InterfaceList<ISupportErrorInfo, IPhaseLevel>;
  // Records the composed command instead of sending it.
  HRESULT IPhaseLevel_Apply(LONG) override {
    // TopCommand already holds the finished text here. ItemFirst places the item's number before
    // the argument, so "APPL%d %d" on the first phase with mode 5 reads "APPL1 5".
    gApplied.push_back(TopCommand());
    return S_OK;
  }
};

class LevelRoot : public VarndelTolbo {
 public:
  const CRepCapInfo* const* GetRepCapTable() override {
    // A null entry ends the table. Listing LevelPhase here gives the root children of the class
    // that Phase casts to.
    static const CRepCapInfo* const table[] = {&LevelPhase::GetRepCapInfo(), nullptr};
    return table;
  }
};

class ItemMembers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateComObject<LevelRoot>(&root_), S_OK);
    const BStr name = BStr::FromUtf8("GPIB0::1::INSTR");
    const BStr options = BStr::FromUtf8("Simulate=true");
    ASSERT_EQ(Driver().Initialize(name, VARIANT_FALSE, VARIANT_FALSE, options), S_OK);
    // gApplied is shared by the whole program, so commands recorded by an earlier test have to go.
    gApplied.clear();
  }
  void TearDown() override {
    // A test may have closed the driver itself, so Close is called only while the root still
    // counts as initialized.
    if (root_->GetInitialized()) Driver().Close();
  }
  IIviDriver& Driver() { return root_->AsIviDriver(); }
  IPhaseLevel& Phase(size_t index) {
    // The index counts from zero while the number in a command counts from one, so Phase(2) sends
    // "APPL3".
    return *dynamic_cast<LevelPhase*>((*root_->FindChildren("VarndelTolboOutputPhase"))[index]);
  }

  ComPtr<ComObject<LevelRoot>> root_;
};

TEST_F(ItemMembers, EachItemKeepsItsOwnSimulatedValues) {
  EXPECT_EQ(Phase(0).put_Level(100.0), S_OK);
  double level = -1;
  EXPECT_EQ(Phase(1).get_Level(&level), S_OK);
  // A phase never written reads 0.0. Starting from -1 shows that the getter really stored a value.
  EXPECT_EQ(level, 0.0);
  EXPECT_EQ(Phase(0).get_Level(&level), S_OK);
  EXPECT_EQ(level, 100.0);
}

TEST_F(ItemMembers, CommandsCarryTheItemsNumber) {
  EXPECT_EQ(Phase(0).Apply(5), S_OK);
  EXPECT_EQ(Phase(2).Apply(6), S_OK);
  EXPECT_EQ(gApplied, (std::vector<std::string>{"APPL1 5", "APPL3 6"}));
}

TEST_F(ItemMembers, AnItemKeptAfterCloseRefusesCalls) {
  // The reference is taken before Close, so the item outlives its place among the root's children.
  ComPtr<IPhaseLevel> kept(&Phase(1));
  ASSERT_EQ(Driver().Close(), S_OK);
  EXPECT_EQ(kept->put_Level(1.0), MessageResult(msg::kNotInitialized));
  double level = 0;
  // The initialized check comes before the check of the out pointer, so even null gets
  // kNotInitialized.
  EXPECT_EQ(kept->get_Level(nullptr), MessageResult(msg::kNotInitialized));
  EXPECT_EQ(kept->get_Level(&level), MessageResult(msg::kNotInitialized));
}

}  // namespace
