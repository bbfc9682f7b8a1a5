// Initialize and Close in simulation: the state they leave, the tree of
// items, and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/message_ids.h"
#include "driver/item_classes.h"
#include "core/trace/trace_writer.h"
#include "model/repcap.h"
#include "tests/driver/driver_fixture.h"

namespace {

TEST(InitializeClose, SimulatedInitializeSetsIdentityAndFlagsAndCloseUndoesIt) {
  TestDriver d;
  ASSERT_EQ(d.InitializeSimulated(), S_OK);
  VARIANT_BOOL initialized = 0;
  EXPECT_EQ(d.driver().get_Initialized(&initialized), S_OK);
  EXPECT_EQ(initialized, VARIANT_TRUE);
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentModel), "TOL1000BO");
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentManufacturer), "Varndel");
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentFirmwareRevision), "Sim1.2.2.0");
  EXPECT_EQ(d.Text(&IIviDriverOperation::get_IoResourceDescriptor), "GPIB0::1::INSTR");
  EXPECT_EQ(d.Text(&IIviDriverOperation::get_LogicalName), "");
  EXPECT_TRUE(d.Flag(&IIviDriverOperation::get_Cache));
  EXPECT_TRUE(d.Flag(&IIviDriverOperation::get_RangeCheck));
  EXPECT_TRUE(d.Flag(&IIviDriverOperation::get_Simulate));
  EXPECT_FALSE(d.Flag(&IIviDriverOperation::get_QueryInstrumentStatus));

  EXPECT_EQ(d.driver().Close(), S_OK);
  EXPECT_TRUE(d.root().Children().empty());
  EXPECT_EQ(d.driver().get_Initialized(&initialized), S_OK);
  EXPECT_EQ(initialized, VARIANT_FALSE);
}

TEST(InitializeClose, TheTreeHoldsThreePhasesSixHundredStepsAndTwoHundredFiftySevenBanks) {
  TestDriver d;
  ASSERT_EQ(d.InitializeSimulated(), S_OK);
  // Names and indexes count differently. Phases are named from 1, steps and banks from 0, while
  // GetIndex starts at 0 for all three, so OutputPhase3 has index 2 and Step599 has index 599.
  const struct {
    const char* className;
    size_t count;
    const char* first;
    const char* last;
  } expected[] = {{"VarndelTolboOutputPhase", 3, "OutputPhase1", "OutputPhase3"},
                  {"VarndelTolboStep", 600, "Step0", "Step599"},
                  {"VarndelTolboWaveformBank", 257, "Bank0", "Bank256"}};
  // The root holds one group per item class, not one entry per item, hence 3 and not 860.
  ASSERT_EQ(d.root().Children().size(), 3u);
  for (const auto& row : expected) {
    std::vector<CNode*>* items = d.root().FindChildren(row.className);
    ASSERT_NE(items, nullptr) << row.className;
    ASSERT_EQ(items->size(), row.count);
    auto* first = dynamic_cast<CRepCap*>(items->front());
    auto* last = dynamic_cast<CRepCap*>(items->back());
    EXPECT_EQ(first->GetPhysicalName(), row.first);
    EXPECT_EQ(last->GetPhysicalName(), row.last);
    EXPECT_EQ(first->GetIndex(), 0);
    EXPECT_EQ(last->GetIndex(), static_cast<int32_t>(row.count - 1));
    EXPECT_EQ(first->GetRootNode(), &d.root());
  }
  auto* phase2 = dynamic_cast<VarndelTolboOutputPhase*>((*d.root().FindChildren("VarndelTolboOutputPhase"))[1]);
  ASSERT_NE(phase2, nullptr);
  // The phase at position 1 is sent to the instrument as 2: the command number follows the name,
  // not the index.
  EXPECT_EQ(phase2->CommandNumber(), 2);
}

TEST(InitializeClose, InitializeTwiceAndCloseTwiceAreRefused) {
  TestDriver d;
  // A model other than the default TOL1000BO makes it visible below if the refused second call had
  // replaced the session.
  ASSERT_EQ(d.InitializeSimulated("Simulate=true, DriverSetup=Model=TOL2000BO"), S_OK);
  EXPECT_EQ(d.InitializeSimulated(), MessageResult(msg::kAlreadyInitialized));
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: The driver is already initialized.");
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentModel), "TOL2000BO");  // first session kept
  EXPECT_EQ(d.driver().Close(), S_OK);
  EXPECT_EQ(d.driver().Close(), MessageResult(msg::kNotInitialized));
  // And again after Close: a whole new session.
  EXPECT_EQ(d.InitializeSimulated(), S_OK);
}

TEST(InitializeClose, NullResourceNameIsMessageEight) {
  TestDriver d;
  // The null name is shown as the value '0' in the message. The options are null as well, but the
  // resource name is what gets reported.
  EXPECT_EQ(d.driver().Initialize(nullptr, VARIANT_FALSE, VARIANT_FALSE, nullptr),
            MessageResult(msg::kInvalidValue));
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Invalid value '0' for method 'Initialize', parameter 'ResourceName'.");
}

TEST(InitializeClose, IdQueryWithAnUnknownSimulatedModelFailsAndLeavesNothing) {
  TestDriver d;
  // The ID query is honoured in simulation too, checking the model from DriverSetup against the
  // known ones.
  EXPECT_EQ(d.Initialize("GPIB0::1::INSTR", "Simulate=true, DriverSetup=Model=XYZ", true),
            MessageResult(msg::kIdQueryFailed));
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Instrument ID query failed.\r\nUnrecognized model: XYZ.");
  EXPECT_FALSE(d.root().GetInitialized());
  EXPECT_TRUE(d.root().Children().empty());  // the items of the attempt are released
  // Without IdQuery the same model is accepted.
  EXPECT_EQ(d.Initialize("GPIB0::1::INSTR", "Simulate=true, DriverSetup=Model=XYZ", false), S_OK);
}

TEST(InitializeClose, SimulateCannotBeSwitchedOffAfterASimulatedInitialize) {
  TestDriver d;
  ASSERT_EQ(d.InitializeSimulated(), S_OK);
  // The session began without a connection, so there is no instrument to go over to. Setting the
  // value it already has is accepted.
  EXPECT_EQ(d.operation().put_Simulate(VARIANT_FALSE), MessageResult(msg::kSimulationStateFixed));
  EXPECT_TRUE(d.Flag(&IIviDriverOperation::get_Simulate));
  EXPECT_EQ(d.operation().put_Simulate(VARIANT_TRUE), S_OK);
}

TEST(InitializeClose, InterchangeCheckInTheOptionStringIsRefused) {
  TestDriver d;
  // The refusal fails Initialize as a whole rather than dropping the one option, and it uses a
  // different message from put_InterchangeCheck.
  EXPECT_EQ(d.InitializeSimulated("Simulate=1, InterchangeCheck=1"),
            MessageResult(msg::kUnknownOptionValue));
  EXPECT_FALSE(d.root().GetInitialized());
}

TEST(InitializeClose, TheTraceFileRunsFromInitializeToClose) {
  // The process id keeps parallel test runs from writing to the same trace file.
  const std::string name =
      (std::filesystem::temp_directory_path() / ("init-trace-" + std::to_string(::getpid()))).string();
  {
    TestDriver d;
    // DriverSetup comes last because the entries after it, here TraceName, belong to the setup
    // string.
    ASSERT_EQ(d.InitializeSimulated("Simulate=1, DriverSetup=Trace=true, TraceName=" + name), S_OK);
    EXPECT_EQ(d.utility().Reset(), S_OK);
    EXPECT_EQ(d.driver().Close(), S_OK);
    EXPECT_EQ(d.root().GetTraceWriter()->GetState(), TraceState::NewFileNeeded);
  }
  // The writer appends .xml to TraceName. The driver of the inner block is gone by now, so the
  // file has its final content.
  std::ifstream file(name + ".xml");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Name=\"Reset\""), std::string::npos);
  EXPECT_NE(text.find("Name=\"Close\""), std::string::npos);
  // A closing root tag at the very end shows that Close finished the document; either line ending
  // is accepted.
  EXPECT_TRUE(text.ends_with("</TraceRecords>\n") || text.ends_with("</TraceRecords>\r\n")) << text;

  // A failed Initialize after the trace started ends the file at once.
  TestDriver d;
  EXPECT_TRUE(FAILED(
      d.Initialize("GPIB0::1::INSTR", "Simulate=1, DriverSetup=Model=XYZ, Trace=true, TraceName=" + name, true)));
  // The driver still exists here, so it was the failed Initialize, not the destructor, that ended
  // the file.
  EXPECT_EQ(d.root().GetTraceWriter()->GetState(), TraceState::NewFileNeeded);
  std::filesystem::remove(name + ".xml");
}

}  // namespace
