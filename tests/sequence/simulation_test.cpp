// The sequence members while the driver simulates: properties keep their
// values per object under their member keys, the two hand-read queries
// answer fixed values, and everything else needs an instrument.
#include <string>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "driver/varndeltolbo.h"
#include "tests/sequence/sequence_fixture.h"

namespace {

using sequence_test::Driver;
using sequence_test::TakeErrorDescription;

// Each test gets its own fixture, so a value that one test puts is gone before the next one reads
// its defaults. There is no emulator here: whatever a getter answers comes from the driver alone.
class SequenceSimulation : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(driver.InitializeSimulated(), S_OK); }
  Driver driver;
};

TEST_F(SequenceSimulation, TheRootKeepsTheRangeAndRepetitionsUntilReset) {
  IVarndelTolboProgram& program = driver.Program();
  // The start value is none of the expected ones, so reading 0 proves that the getter wrote its
  // default.
  LONGLONG value = -1;
  EXPECT_EQ(program.get_Loop(&value), S_OK);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(program.put_Loop(5), S_OK);
  // 4294967296 is 2 to the power 32. Cut to 32 bits it would read back as 0, so this value shows
  // that the whole 64-bit path is kept.
  EXPECT_EQ(program.put_EndPosition(4294967296), S_OK);
  EXPECT_EQ(program.put_StartPosition(-3), S_OK);
  EXPECT_EQ(program.put_State(static_cast<VarndelTolboProgramStateEnum>(4)), S_OK);  // kept unchecked
  EXPECT_EQ(program.get_Loop(&value), S_OK);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(program.get_EndPosition(&value), S_OK);
  EXPECT_EQ(value, 4294967296);
  EXPECT_EQ(program.get_StartPosition(&value), S_OK);
  EXPECT_EQ(value, -3);

  // The C functions find the values under these keys.
  CNode& root = driver.RootNode();
  LONGLONG kept = 0;
  // The key is the interface name, a dot and the property name without get_ or put_. Renaming a
  // key breaks whoever looks the value up by that text, even while the getter and setter still
  // agree with each other.
  EXPECT_TRUE(root.GetCacheEntry<LONGLONG>("IVarndelTolboProgram.EndPosition").TryGet(&kept));
  EXPECT_EQ(kept, 4294967296);
  EXPECT_TRUE(root.GetCacheEntry<LONGLONG>("IVarndelTolboProgram.Loop").TryGet(&kept));
  EXPECT_TRUE(root.GetCacheEntry<LONGLONG>("IVarndelTolboProgram.StartPosition").TryGet(&kept));
  VarndelTolboProgramStateEnum state{};
  EXPECT_TRUE(root.GetCacheEntry<VarndelTolboProgramStateEnum>("IVarndelTolboProgram.State").TryGet(&state));
  EXPECT_EQ(state, 4);

  ASSERT_EQ(driver.Reset(), S_OK);
  // The braced list needs one type, which these three getters share because each fills a LONGLONG.
  // The value goes back to -1 before each call, so a getter that writes nothing can't pass on the
  // 0 of the one before.
  for (auto get : {&IVarndelTolboProgram::get_Loop, &IVarndelTolboProgram::get_EndPosition,
                   &IVarndelTolboProgram::get_StartPosition}) {
    value = -1;
    EXPECT_EQ((program.*get)(&value), S_OK);
    EXPECT_EQ(value, 0);
  }
}

TEST_F(SequenceSimulation, EachStepKeepsItsImpedanceSwitchTrueUntilSet) {
  // Starting from 0, which is VARIANT_FALSE, the VARIANT_TRUE expected below must come from the
  // call.
  VARIANT_BOOL state = 0;
  EXPECT_EQ(driver.Step(4)->get_EditImpState(&state), S_OK);
  EXPECT_EQ(state, VARIANT_TRUE);
  EXPECT_EQ(driver.Step(4)->put_EditImpState(VARIANT_FALSE), S_OK);
  EXPECT_EQ(driver.Step(4)->get_EditImpState(&state), S_OK);
  EXPECT_EQ(state, VARIANT_FALSE);
  // Step 5 still reads true after step 4 was switched off, so the value belongs to one step and
  // not to the interface as a whole.
  EXPECT_EQ(driver.Step(5)->get_EditImpState(&state), S_OK);
  EXPECT_EQ(state, VARIANT_TRUE);
  // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0). Reading 7 back shows that the value is
  // stored as it came and not normalized to one of them.
  EXPECT_EQ(driver.Step(599)->put_EditImpState(7), S_OK);  // kept unchecked
  EXPECT_EQ(driver.Step(599)->get_EditImpState(&state), S_OK);
  EXPECT_EQ(state, 7);

  VARIANT_BOOL kept = 0;
  EXPECT_TRUE(driver.StepNode(4).GetCacheEntry<VARIANT_BOOL>("IVarndelTolboStep.EditImpState").TryGet(&kept));
  // The same key is absent from the root's node: a step's value must be looked up on that step's
  // own node.
  EXPECT_FALSE(driver.RootNode().GetCacheEntry<VARIANT_BOOL>("IVarndelTolboStep.EditImpState").TryGet(&kept));

  ASSERT_EQ(driver.Reset(), S_OK);
  EXPECT_EQ(driver.Step(4)->get_EditImpState(&state), S_OK);
  EXPECT_EQ(state, VARIANT_TRUE);
}

TEST_F(SequenceSimulation, TheHandReadQueriesAnswerFixedValues) {
  // All four start away from the answers expected below, so an output the query leaves unwritten
  // fails its check.
  VarndelTolboProgramStateEnum state = VarndelTolboProgramStateRun;
  double elapsed = 1;
  LONG repetition = 1, step = 1;
  EXPECT_EQ(driver.Program().QueryExecutionState(&state, &elapsed, &repetition, &step), S_OK);
  EXPECT_EQ(state, VarndelTolboProgramStateStop);
  EXPECT_EQ(elapsed, 0.0);
  EXPECT_EQ(repetition, 0);
  EXPECT_EQ(step, -1);

  VARIANT_BOOL enable = 0;
  LONGLONG jump = 7, count = 7;
  EXPECT_EQ(driver.Step(12)->QueryEditJump(&enable, &jump, &count), S_OK);
  EXPECT_EQ(enable, VARIANT_TRUE);
  EXPECT_EQ(jump, 0);
  EXPECT_EQ(count, 9999);
}

// Methods without a simulated form need the instrument session, which a
// simulating driver never opens.
TEST_F(SequenceSimulation, MethodsThatNeedTheInstrumentAnswerMessage12) {
  const HRESULT notConnected = LookUpMessageId(msg::kNotInitialized).hr;
  // This reference adds no COM reference count, so it relies on the driver keeping the step alive
  // for the whole test.
  IVarndelTolboStep& step = *driver.Step(2).Get();
  double volt = 3;
  SHORT bank = 3;
  SAFEARRAY* ramp = nullptr;
  EXPECT_EQ(driver.Program().Clear(), notConnected);
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: A connection to the instrument has not been established.");
  EXPECT_EQ(driver.Program().InitiateProgram(), notConnected);
  EXPECT_EQ(step.EditVolt(100, VarndelTolboPhaseU), notConnected);
  EXPECT_EQ(step.EditJump(VARIANT_TRUE, 1, 2), notConnected);
  EXPECT_EQ(step.QueryEditVolt(&volt), notConnected);
  EXPECT_EQ(step.QueryEditFuncBank(VarndelTolboPhaseW, &bank), notConnected);
  EXPECT_EQ(step.QueryEditPhaseRamp(&ramp), notConnected);
  // A refused query leaves the caller's variables as they were: 3, 3 and a null array pointer.
  EXPECT_EQ(volt, 3);
  EXPECT_EQ(bank, 3);
  EXPECT_EQ(ramp, nullptr);
  EXPECT_FALSE(driver.Session().IsOpen());
}

}  // namespace
