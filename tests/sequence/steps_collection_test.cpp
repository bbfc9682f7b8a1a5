// The steps collection on the root, and the program's getter of it: count,
// names by 1-based index, steps by name.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "platform/bstr.h"
#include "tests/sequence/sequence_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using sequence_test::Driver;
using sequence_test::TakeErrorDescription;

// Keeps one driver connected to an emulator and fetches the collection when a test first asks for
// it.
class StepsCollection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
    // Clears what initialization sent, so that a test can check for exactly its own messages, or
    // for none.
    emulator->clear_received();
  }
  IVarndelTolboSteps& Steps() {
    if (!steps_) {
      // An ASSERT can't stand in a function that returns a value, hence EXPECT. The pointer is
      // kept, so later calls in the same test use the same collection.
      EXPECT_EQ(driver.Program().get_Steps(steps_.ReleaseAndGetAddressOf()), S_OK);
    }
    return *steps_.Get();
  }
  // Members are destroyed in reverse order: the collection is released first, then the driver, and
  // the emulator goes last, while nothing is connected to it any more.
  vatolbo::test::RunningEmulator emulator;
  Driver driver;

 private:
  ComPtr<IVarndelTolboSteps> steps_;
};

TEST_F(StepsCollection, CountsAndNamesTheSixHundredSteps) {
  LONG count = 0;
  EXPECT_EQ(Steps().get_Count(&count), S_OK);
  EXPECT_EQ(count, 600);
  // The index counts from 1 but the names count from 0, so index 8 is "Step7" and the last index,
  // 600, is "Step599".
  for (const auto& [index, name] : {std::pair{1, "Step0"}, std::pair{8, "Step7"}, std::pair{600, "Step599"}}) {
    BStr text;
    EXPECT_EQ(Steps().get_Name(index, text.Receive()), S_OK);
    EXPECT_EQ(text.ToUtf8(), name);
  }
  // 0 and 601 lie just outside the valid range of 1 to 600. The refused index is quoted in the
  // message.
  for (const LONG index : {0, 601, -1}) {
    BSTR text = nullptr;
    EXPECT_EQ(Steps().get_Name(index, &text), LookUpMessageId(msg::kInvalidValue).hr);
    EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Invalid value '" + std::to_string(index) +
                                          "' for method 'get_Name', parameter 'Index'.");
    EXPECT_EQ(text, nullptr);
  }
  // Count and names come from the driver itself, and refused indexes send nothing either.
  EXPECT_TRUE(emulator.commands().empty());
}

// The caller keeps its name: the lookup works on a copy.
TEST_F(StepsCollection, FindsAStepByNameInAnyCaseAndKeepsTheCallersName) {
  // Blanks around the name are ignored as well as its case.
  for (const char* name : {"Step7", "step7", " STEP7 "}) {
    SCOPED_TRACE(name);
    const BStr text = BStr::FromUtf8(name);
    ComPtr<IVarndelTolboStep> step;
    EXPECT_EQ(Steps().get_Item(text, step.ReleaseAndGetAddressOf()), S_OK);
    // The collection hands out the very object the driver holds for step 7, not a second one.
    EXPECT_EQ(step.Get(), driver.Step(7).Get());
    EXPECT_EQ(text.ToUtf8(), name);
  }
  ComPtr<IVarndelTolboStep> step;
  ASSERT_EQ(Steps().get_Item(BStr::FromUtf8("Step599"), step.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(step->EditVolt(1.5, VarndelTolboPhaseW), S_OK);
  // EditVolt is a write without a reply, so the call can return before the emulator has the
  // message. Without this wait the comparison below could find an empty list.
  emulator->wait_for_received(1, vatolbo::test::kEventLimit);
  // The step found by name sends its own number, 599, and phase W goes out as channel 3.
  EXPECT_EQ(emulator.commands(), std::vector<std::string>{"PROG:EDIT:VOLT 599,1.5,(@3)"});

  // One past the last step, an empty name, and a name with another prefix.
  for (const char* unknown : {"Step600", "", "Bank0"}) {
    SCOPED_TRACE(unknown);
    // Starts as a real step, so the null expected below proves that a failed lookup clears the
    // output.
    IVarndelTolboStep* none = driver.Step(1).Get();
    EXPECT_EQ(Steps().get_Item(BStr::FromUtf8(unknown), &none), LookUpMessageId(msg::kUnknownPhysicalSelector).hr);
    EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Unknown physical repeated capability selector.");
    EXPECT_EQ(none, nullptr);
  }
  // A null BSTR gets the same answer as the empty name above, not the null-pointer message.
  IVarndelTolboStep* none = nullptr;
  EXPECT_EQ(Steps().get_Item(nullptr, &none), LookUpMessageId(msg::kUnknownPhysicalSelector).hr);
}

TEST_F(StepsCollection, TheRootAnswersBothRootInterfacesAndGetStepsHandsOutItsOwn) {
  ComPtr<IVarndelTolboSteps> steps;
  ASSERT_EQ(driver.Program().get_Steps(steps.ReleaseAndGetAddressOf()), S_OK);
  // The program's getter and a direct request to the root must give the same interface pointer.
  EXPECT_EQ(steps.Get(), driver.Root<IVarndelTolboSteps>().Get());
  EXPECT_NE(driver.Root<IVarndelTolboProgram>().Get(), nullptr);
  EXPECT_EQ(driver.Program().get_Steps(nullptr), LookUpMessageId(msg::kNullPointer).hr);
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Null pointer passed for method 'get_Steps', parameter 'val'.");
}

// Before Initialize and after Close every member but get_Steps answers
// message 12 before it looks at its pointers.
TEST(SequenceBeforeInitialize, OnlyTheStepsGetterAnswers) {
  Driver driver;
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  ComPtr<IVarndelTolboSteps> steps;
  // This must succeed without a connection, because the collection calls below need the object.
  ASSERT_EQ(driver.Program().get_Steps(steps.ReleaseAndGetAddressOf()), S_OK);
  LONGLONG value = 5;
  LONG count = 5;
  BSTR name = nullptr;
  IVarndelTolboStep* step = nullptr;
  EXPECT_EQ(driver.Program().Clear(), notInitialized);
  EXPECT_EQ(driver.Program().InitiateProgram(), notInitialized);
  // Four null pointers still give the not-initialized code, so the connection is checked first.
  EXPECT_EQ(driver.Program().QueryExecutionState(nullptr, nullptr, nullptr, nullptr), notInitialized);
  EXPECT_EQ(driver.Program().get_Loop(&value), notInitialized);
  EXPECT_EQ(driver.Program().put_State(VarndelTolboProgramStateRun), notInitialized);
  EXPECT_EQ(steps->get_Count(&count), notInitialized);
  EXPECT_EQ(steps->get_Name(1, &name), notInitialized);
  EXPECT_EQ(steps->get_Item(BStr::FromUtf8("Step1"), &step), notInitialized);
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: A connection to the instrument has not been established.");
  EXPECT_EQ(value, 5);
  EXPECT_EQ(count, 5);
}

TEST(SequenceAfterClose, AStepKeptAfterCloseAnswersMessage12) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  // This reference keeps the step object alive past Close, so the calls below reach a real object.
  ComPtr<IVarndelTolboStep> step = driver.Step(3);
  ASSERT_EQ(driver.Close(), S_OK);
  emulator->clear_received();
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  // 3 is neither VARIANT_TRUE nor VARIANT_FALSE. Two of the calls below get this variable as an
  // output, and both must leave it alone.
  VARIANT_BOOL enable = 3;
  LONGLONG jump = 0, count = 0;
  EXPECT_EQ(step->EditVolt(1, VarndelTolboPhaseU), notInitialized);
  EXPECT_EQ(step->QueryEditJump(&enable, &jump, &count), notInitialized);
  EXPECT_EQ(step->get_EditImpState(&enable), notInitialized);
  EXPECT_EQ(enable, 3);
  ComPtr<IVarndelTolboSteps> steps;
  EXPECT_EQ(driver.Program().get_Steps(steps.ReleaseAndGetAddressOf()), S_OK);
  // The refused calls sent nothing to the emulator.
  EXPECT_TRUE(emulator.commands().empty());
}

}  // namespace
