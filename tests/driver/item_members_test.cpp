// Members of repeated-capability items through the member template: each item
// keeps its own simulated values, commands carry the item's number, and an
// item a client keeps after Close refuses calls without a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/member_template.h"
#include "core/message_ids.h"
#include "driver/repcap_items.h"
#include "tests/driver/driver_fixture.h"

namespace {

struct IPhaseLevel : IUnknown {
  static constexpr IID iid = MakeGuid("{3C0D6E81-92AF-4B57-A1E4-6F20C8B4D9A2}");
  virtual HRESULT put_Level(double val) = 0;
  virtual HRESULT get_Level(double* val) = 0;
  virtual HRESULT Apply(LONG mode) = 0;
};

inline constexpr MemberRow kPutLevel =
    PropertyPutRow(IPhaseLevel::iid, "IPhaseLevel", "put_Level", "VOLT %.1f", true, SlotDefault::Write);
inline constexpr MemberRow kGetLevel = PropertyGetRow(IPhaseLevel::iid, "IPhaseLevel", "get_Level",
                                                      "VOLT?", "%lf", true, SlotDefault::Query);
inline constexpr MemberRow kApply = [] {
  MemberRow row{IPhaseLevel::iid, "IPhaseLevel", "Apply", "APPL%d %d", nullptr, false, true, false,
                SlotDefault::Write, ItemNumber::First};
  row.params[0] = {"mode"};
  return row;
}();

template <class T>
class PhaseLevelMembers : public IPhaseLevel {
 public:
  HRESULT put_Level(double val) override {
    return RunMember<kPutLevel>(Self(), &PhaseLevelMembers::IPhaseLevel_put_Level, val);
  }
  HRESULT get_Level(double* val) override {
    return RunMember<kGetLevel>(Self(), &PhaseLevelMembers::IPhaseLevel_get_Level, val);
  }
  HRESULT Apply(LONG mode) override {
    return RunMember<kApply>(Self(), &PhaseLevelMembers::IPhaseLevel_Apply, mode);
  }
  virtual HRESULT IPhaseLevel_put_Level(double val) { return RunDefaultSlot<kPutLevel>(Self(), val); }
  virtual HRESULT IPhaseLevel_get_Level(double* val) { return RunDefaultSlot<kGetLevel>(Self(), val); }
  virtual HRESULT IPhaseLevel_Apply(LONG mode) { return RunDefaultSlot<kApply>(Self(), mode); }

 private:
  T& Self() { return static_cast<T&>(*this); }
};

std::vector<std::string> gApplied;

class LevelPhase : public _OutputPhaseItem<LevelPhase>, public PhaseLevelMembers<LevelPhase> {
 public:
  using Interfaces = InterfaceList<ISupportErrorInfo, IPhaseLevel>;
  // Records the composed command instead of sending it.
  HRESULT IPhaseLevel_Apply(LONG) override {
    gApplied.push_back(TopCommand());
    return S_OK;
  }
};

class LevelRoot : public VarndelTolbo {
 public:
  const CRepCapInfo* const* GetRepCapTable() override {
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
    gApplied.clear();
  }
  void TearDown() override {
    if (root_->GetInitialized()) Driver().Close();
  }
  IIviDriver& Driver() { return *root_.Get(); }
  IPhaseLevel& Phase(size_t index) {
    return *dynamic_cast<LevelPhase*>((*root_->FindChildren("VarndelTolboOutputPhase"))[index]);
  }

  ComPtr<ComObject<LevelRoot>> root_;
};

TEST_F(ItemMembers, EachItemKeepsItsOwnSimulatedValues) {
  EXPECT_EQ(Phase(0).put_Level(100.0), S_OK);
  double level = -1;
  EXPECT_EQ(Phase(1).get_Level(&level), S_OK);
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
  ComPtr<IPhaseLevel> kept(&Phase(1));
  ASSERT_EQ(Driver().Close(), S_OK);
  EXPECT_EQ(kept->put_Level(1.0), MessageResult(msg::kNotInitialized));
  double level = 0;
  EXPECT_EQ(kept->get_Level(nullptr), MessageResult(msg::kNotInitialized));
  EXPECT_EQ(kept->get_Level(&level), MessageResult(msg::kNotInitialized));
}

}  // namespace
