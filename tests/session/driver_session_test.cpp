// The driver root's own session opened on the emulator with the root's
// status poller, error reporter and enum formatter: the "*ESR?" poll after
// each polling operation.
#include <chrono>

#include "core/varndeltolbo.h"
#include "platform/com_module.h"
#include "platform/visa/resource_manager.h"
#include "session_fixture.h"

namespace {

class DriverSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterVisaComClasses(), S_OK);
    ASSERT_EQ(CreateComInstance<VarndelTolbo>(nullptr, IID_IUnknown, driver.ReleaseAndGetVoidAddressOf()), S_OK);
    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(QueryInterfaceAs(driver.Get(), &support), S_OK);
    support->Release();
    root = static_cast<VarndelTolbo*>(support);
    session = root->GetVisaComSession();
    ASSERT_EQ(session->Open(emulator.resource(), root, root->GetErrorReporter(), root), S_OK)
        << TakeErrorDescription();
    root->SetQueryInstrumentStatus(true);
  }
  void TearDown() override { session->Close(); }

  std::vector<std::string> Commands(size_t count) {
    emulator->wait_for_received(count, std::chrono::milliseconds(3000));
    return emulator.commands();
  }

  vatolbo::test::RunningEmulator emulator;
  ComPtr<IUnknown> driver;
  VarndelTolbo* root = nullptr;
  CVisaComSession* session = nullptr;
};

TEST_F(DriverSession, ClearAndIdentifyWithAStatusPollAfterEach) {
  EXPECT_EQ(session->Printf("*CLS"), S_OK);
  std::string idn;
  EXPECT_EQ(session->QueryString("*IDN?", &idn, -2), S_OK);
  EXPECT_EQ(idn, "Varndel,TOL1000BO,SN000001,1.0");
  EXPECT_EQ(Commands(4), (std::vector<std::string>{"*CLS", "*ESR?", "*IDN?", "*ESR?"}));
}

TEST_F(DriverSession, ErrorBitsOfTheEventStatusRaiseTheInstrumentErrorMessage) {
  struct Case {
    uint8_t bits;
    HRESULT result;
  };
  const Case cases[] = {
      {0x00, S_OK}, {0x01, S_OK}, {0x80, S_OK},  // operation complete, power on
      {0x04, kInstrumentError}, {0x08, kInstrumentError}, {0x10, kInstrumentError}, {0x20, kInstrumentError},
  };
  emulator->set_setting("VOLT", 1, "3");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.bits));
    emulator->set_event_status(c.bits);
    double volts = 0;
    EXPECT_EQ(session->Queryf("VOLT? (@%d)", "%lf", 1, &volts), c.result);
    EXPECT_EQ(volts, 3);  // the data was read all the same
    if (FAILED(c.result)) {
      EXPECT_NE(TakeErrorDescription().find("Instrument error detected.  Use ErrorQuery() to determine error(s)."),
                std::string::npos);
    }
  }
}

TEST_F(DriverSession, NoPollWhileTheFlagIsOffOrForNoPollForms) {
  root->SetQueryInstrumentStatus(false);
  emulator->set_event_status(0x20);
  EXPECT_EQ(session->Printf("*CLS"), S_OK);
  root->SetQueryInstrumentStatus(true);
  emulator->set_event_status(0x20);
  EXPECT_EQ(session->PrintfNoFlush("*CLS"), S_OK);
  EXPECT_EQ(session->FlushWrite(true, -2), S_OK);
  EXPECT_EQ(Commands(2), (std::vector<std::string>{"*CLS", "*CLS"}));
}

}  // namespace
