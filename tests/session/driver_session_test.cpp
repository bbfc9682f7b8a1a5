// A driver root whose session talks to the emulator: Initialize opens the
// socket session, clears the status and identifies the instrument; the
// utility members and the "*ESR?" poll after each polling operation go
// over the same connection.
#include <algorithm>
#include <chrono>

#include "core/varndeltolbo_root.h"
#include "model/model_vocabulary.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/visa/resource_manager.h"
#include "session_fixture.h"
#include "tests/support/event_wait.h"

namespace {

using vatolbo::test::kEventLimit;

// The root with the inherent interfaces and no repeated capabilities.
class SessionRoot : public _VarndelTolboRoot<SessionRoot> {
 public:
  using Interfaces = InterfaceList<IIviDriver, ISupportErrorInfo, IviInherentInterfaces>;
  // The table is static because the caller gets a pointer to it that must outlive the call; its
  // only entry is the null one.
  const CRepCapInfo* const* GetRepCapTable() override {
    static const CRepCapInfo* const none[] = {nullptr};
    return none;
  }

 protected:
  // Setting the vocabulary in the constructor puts it in place before any test can call
  // Initialize, which identifies the model.
  SessionRoot() { SetModelVocabulary(&DriverModelVocabulary()); }
};

class DriverSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterVisaComClasses(), S_OK);
    ASSERT_EQ(CreateComInstance<SessionRoot>(nullptr, IID_IUnknown, driver.ReleaseAndGetVoidAddressOf()), S_OK);
    ASSERT_EQ(QueryInterfaceAs(driver.Get(), ivi.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(QueryInterfaceAs(driver.Get(), utility.ReleaseAndGetAddressOf()), S_OK);
    // The downcast is valid because the object behind the interface was created as a SessionRoot
    // just above. The raw pointer holds no reference, so it is good only while the ComPtr members
    // keep the object alive.
    root = static_cast<SessionRoot*>(ivi.Get());
  }
  void TearDown() override {
    // A test may have closed the driver itself, so Close is called here only when a session is
    // still open.
    if (root->GetInitialized()) ivi->Close();
  }

  // Asks for the identity query but no reset, so the commands a test sees include "*IDN?" without
  // a reset of the driver's own. Both strings are locals that live until the call returns.
  HRESULT Initialize(const char16_t* options) {
    BStr resource = BStr::FromUtf8(emulator.resource());
    BStr optionText(options);
    return ivi->Initialize(resource, VARIANT_TRUE, VARIANT_FALSE, optionText);
  }

  // The wait can end at its time limit with fewer commands, and more may have arrived than were
  // asked for, so callers check the size before they index.
  std::vector<std::string> Commands(size_t count) {
    emulator->wait_for_received(count, kEventLimit);
    return emulator.commands();
  }

  // Members are destroyed in reverse order, so the emulator, declared first, outlives the
  // interface pointers and still answers while the driver is released.
  vatolbo::test::RunningEmulator emulator;
  ComPtr<IUnknown> driver;
  ComPtr<IIviDriver> ivi;
  ComPtr<IIviDriverUtility> utility;
  SessionRoot* root = nullptr;
};

TEST_F(DriverSession, InitializeOpensTheSocketSessionClearsAndIdentifies) {
  ASSERT_EQ(Initialize(u"QueryInstrStatus=true"), S_OK) << TakeErrorDescription();
  EXPECT_EQ(root->GetInstrumentModel(), "TOL1000BO");
  const std::vector<std::string> commands = Commands(2);
  ASSERT_GE(commands.size(), 2u);
  // Only the place of "*CLS" is fixed: it must come before anything else, while "*IDN?" may stand
  // anywhere after it.
  EXPECT_EQ(commands[0], "*CLS");
  EXPECT_NE(std::find(commands.begin(), commands.end(), "*IDN?"), commands.end());
  EXPECT_EQ(ivi->Close(), S_OK);
  // Close has to drop the socket as well as the driver's state; the emulator notices that a little
  // later, hence the wait.
  EXPECT_TRUE(emulator->wait_for_open_connections(0, kEventLimit));
}

TEST_F(DriverSession, UtilityMembersTalkToTheInstrument) {
  ASSERT_EQ(Initialize(u""), S_OK) << TakeErrorDescription();
  // Drops what Initialize sent, so the commands found below can only come from the utility
  // members.
  emulator->clear_received();
  EXPECT_EQ(utility->Reset(), S_OK) << TakeErrorDescription();
  EXPECT_EQ(utility->Disable(), S_OK) << TakeErrorDescription();
  LONG result = -1;
  BStr message;
  EXPECT_EQ(utility->SelfTest(&result, message.Receive()), S_OK) << TakeErrorDescription();
  EXPECT_EQ(result, 0);
  // Puts an entry in the instrument's error queue, so that ErrorQuery must bring back this code
  // and text and not merely succeed.
  emulator->push_error(-113, "Undefined header");
  LONG code = 0;
  EXPECT_EQ(utility->ErrorQuery(&code, message.Receive()), S_OK) << TakeErrorDescription();
  EXPECT_EQ(code, -113);
  EXPECT_NE(message.ToUtf8().find("Undefined header"), std::string::npos);
  const std::vector<std::string> commands = Commands(4);
  for (const char* command : {"*RST;*OPC?", "*TST?", ":SYST:ERR?"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << command;
}

TEST_F(DriverSession, ErrorBitsOfTheEventStatusRaiseTheInstrumentErrorMessage) {
  ASSERT_EQ(Initialize(u"QueryInstrStatus=true"), S_OK) << TakeErrorDescription();
  CVisaComSession* session = root->GetVisaComSession();
  struct Case {
    uint8_t bits;
    HRESULT result;
  };
  // Each bit is set alone, so none can hide behind another. In the IEEE 488.2 event status
  // register the four failing ones are query, device-dependent, execution and command error.
  const Case cases[] = {
      {0x00, S_OK}, {0x01, S_OK}, {0x80, S_OK},  // operation complete, power on
      {0x04, kInstrumentError}, {0x08, kInstrumentError}, {0x10, kInstrumentError}, {0x20, kInstrumentError},
  };
  emulator->set_setting("VOLT", 1, "3");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.bits));
    emulator->set_event_status(c.bits);
    double volts = 0;
    // The arguments follow the two formats in order: 1 fills "%d" in the command, then &volts
    // takes what "%lf" reads.
    EXPECT_EQ(session->Queryf("VOLT? (@%d)", "%lf", 1, &volts), c.result);
    EXPECT_EQ(volts, 3);  // the data was read all the same
    if (FAILED(c.result)) {
      EXPECT_NE(TakeErrorDescription().find("Instrument error detected.  Use ErrorQuery() to determine error(s)."),
                std::string::npos);
    }
  }
}

TEST_F(DriverSession, NoPollWhileTheFlagIsOffOrForNoPollForms) {
  ASSERT_EQ(Initialize(u"QueryInstrStatus=false"), S_OK) << TakeErrorDescription();
  CVisaComSession* session = root->GetVisaComSession();
  emulator->clear_received();
  emulator->set_event_status(0x20);
  EXPECT_EQ(session->Printf("*CLS"), S_OK);
  root->SetQueryInstrumentStatus(true);
  // The earlier "*CLS" clears the event status by its IEEE 488.2 meaning, so the bit is set again;
  // otherwise a poll here would find no error to report.
  emulator->set_event_status(0x20);
  EXPECT_EQ(session->PrintfNoFlush("*CLS"), S_OK);
  EXPECT_EQ(session->FlushWrite(true, -2), S_OK);
  // Comparing the whole list, not searching it, is what proves that no "*ESR?" went out in either
  // half.
  EXPECT_EQ(Commands(2), (std::vector<std::string>{"*CLS", "*CLS"}));
}

}  // namespace
