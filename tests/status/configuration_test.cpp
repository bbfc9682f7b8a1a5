// The system configuration: AC coupling, terminal mode and wiring on the
// emulator and in simulation, the models without wiring, and ChangeWiring's
// exchange under its own timeout.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "tests/status/status_fixture.h"

namespace {

using namespace std::chrono_literals;
using status_test::Connected;
using status_test::Driver;
using status_test::TakeErrorDescription;
namespace fault = vatolbo::emulator::fault;

using Configuration = IVarndelTolboSystemConfiguration;

// Reads the timeout back through the system interface, so a test can show that a temporary timeout
// was put back. A failed read is reported but does not stop the calling test.
LONG SessionTimeout(Driver& driver) {
  LONG timeout = 0;
  EXPECT_EQ(driver.Get<IVarndelTolboSystem>()->get_IOTimeout(&timeout), S_OK);
  return timeout;
}

// Every call is made first and the whole message list is compared once at the end, so the calls
// must stay in the order of that list.
TEST(ConfigurationWire, SettingsSendTheirCommandsAndReadTheirReplies) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  auto& emulator = instrument.emulator->control();
  auto configuration = instrument.driver.Get<Configuration>();

  EXPECT_EQ(configuration->put_ACCouplingState(VARIANT_FALSE), S_OK);
  EXPECT_EQ(configuration->put_ACCouplingState(VARIANT_TRUE), S_OK);
  // VARIANT_TRUE is -1, so 1 is neither of the two named values. It must still go out as "1",
  // which shows that the member tests for nonzero and does not compare with VARIANT_TRUE.
  EXPECT_EQ(configuration->put_ACCouplingState(VARIANT_BOOL{1}), S_OK);
  // Starts as false, so the VARIANT_TRUE expected below can only come from the reply.
  VARIANT_BOOL coupling = 0;
  EXPECT_EQ(configuration->get_ACCouplingState(&coupling), S_OK);
  EXPECT_EQ(coupling, VARIANT_TRUE);
  EXPECT_EQ(configuration->put_AdjustVoltageTerminalMode(VarndelTolboVoltageTerminalModeSTerm), S_OK);
  // Starts at the mode that was not set, so a getter that writes nothing would fail the
  // comparison.
  VarndelTolboVoltageTerminalModeEnum mode = VarndelTolboVoltageTerminalModeOTerm;
  EXPECT_EQ(configuration->get_AdjustVoltageTerminalMode(&mode), S_OK);
  EXPECT_EQ(mode, VarndelTolboVoltageTerminalModeSTerm);
  EXPECT_EQ(configuration->put_Wiring(3), S_OK);
  LONG wiring = 0;
  EXPECT_EQ(configuration->get_Wiring(&wiring), S_OK);
  EXPECT_EQ(wiring, 3);
  EXPECT_EQ(emulator.received_commands(),
            (std::vector<std::string>{"SYST:CONF:ACC 0", "SYST:CONF:ACC 1", "SYST:CONF:ACC 1", "SYST:CONF:ACC?",
                                      "SYST:CONF:ADJ:VOLT:TERM:MODE STERM", "SYST:CONF:ADJ:VOLT:TERM:MODE?",
                                      "SYST:CONF:WIR 3", "SYST:CONF:WIR?"}));
  EXPECT_EQ(SessionTimeout(instrument.driver), 2000);  // put_Wiring's longer timeout was restored
}

TEST(ConfigurationWire, BadValuesAndRepliesAreRefused) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  auto& emulator = instrument.emulator->control();
  auto configuration = instrument.driver.Get<Configuration>();

  // 5 is not a terminal mode. The error text quotes the number, the method and the parameter name.
  EXPECT_EQ(configuration->put_AdjustVoltageTerminalMode(static_cast<VarndelTolboVoltageTerminalModeEnum>(5)),
            LookUpMessageId(msg::kInvalidValue).hr);
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Invalid value '5' for method 'put_AdjustVoltageTerminalMode', parameter 'nVal'.");
  // Connected forgets the messages of Initialize, so an empty list means that the refused value
  // was stopped before anything was sent.
  EXPECT_TRUE(emulator.received_commands().empty());

  // Plants a stored value that the emulator will return but the getter cannot map to an
  // enumerator. The failure then comes from reading the reply, not from the exchange.
  emulator.set_setting("SYST:CONF:ADJ:VOLT:TERM:MODE", 0, "SENSE");
  VarndelTolboVoltageTerminalModeEnum mode = VarndelTolboVoltageTerminalModeSTerm;
  EXPECT_EQ(configuration->get_AdjustVoltageTerminalMode(&mode), LookUpMessageId(msg::kUnexpectedResponse).hr);
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Unexpected response from the instrument.\r\n"
            "Unexpected value 'SENSE' for enum 'VarndelTolboVoltageTerminalModeEnum'.");
}

TEST(ConfigurationWire, WiringIsRefusedOnModelsWithoutIt) {
  for (const char* model : {"TOL1000BOA", "TOL2000BOA", "TOL1000BO", "TOL2000BO"}) {
    SCOPED_TRACE(model);
    // Each model gets its own emulator and driver, so the message list starts empty every time
    // round the loop.
    Connected instrument(model);
    ASSERT_EQ(instrument.initialized, S_OK);
    auto configuration = instrument.driver.Get<Configuration>();
    const HRESULT refused = LookUpMessageId(msg::kModelNotSupported).hr;
    LONG wiring = 5;
    EXPECT_EQ(configuration->get_Wiring(&wiring), refused);
    EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Instrument model does not support this feature: get_Wiring.");
    EXPECT_EQ(configuration->put_Wiring(3), refused);
    EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Instrument model does not support this feature: put_Wiring.");
    // Has to be checked before ChangeWiring below, which does send. Both refusals come from the
    // driver without asking the instrument.
    EXPECT_TRUE(instrument.emulator->control().received_commands().empty());
    // ChangeWiring knows no such model.
    EXPECT_EQ(configuration->ChangeWiring(2), S_OK);
    // The setting and the completion query travel as one message, so the emulator records one
    // entry, not two.
    EXPECT_EQ(instrument.emulator->control().received_commands(),
              std::vector<std::string>{"SYST:CONF:WIR 2; *OPC?"});
  }
}

TEST(ChangeWiring, WaitsLongerThanTheSessionForTheCompletion) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  auto& emulator = instrument.emulator->control();
  auto configuration = instrument.driver.Get<Configuration>();
  // The delay of 2500 ms is longer than the session timeout of 2000 ms. ChangeWiring can only
  // succeed if it waits under a longer timeout of its own.
  emulator.add_fault(fault::delay("*OPC?", 2500ms));
  EXPECT_EQ(configuration->ChangeWiring(2), S_OK);
  EXPECT_FALSE(TakeErrorDescription().size());  // a success leaves no error object
  // Asks the emulator directly, which proves that the part before the semicolon took effect and
  // not just that the completion was answered.
  EXPECT_EQ(emulator.setting("SYST:CONF:WIR", 0), "2");
  EXPECT_EQ(SessionTimeout(instrument.driver), 2000);
  EXPECT_EQ(emulator.received_commands(), (std::vector<std::string>{"SYST:CONF:WIR 2; *OPC?"}));
}

TEST(ChangeWiring, AMissingAnswerIsTheTimeoutAndTheNextQueryReadsItsOwn) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  auto& emulator = instrument.emulator->control();
  auto configuration = instrument.driver.Get<Configuration>();
  // Only the answer to the query is withheld. The wiring command in the same message is still
  // carried out, which is why get_Wiring reads 4 further down although ChangeWiring reported a
  // timeout.
  emulator.add_fault(fault::no_reply("*OPC?"));
  EXPECT_EQ(configuration->ChangeWiring(4), LookUpMessageId(msg::kIoTimeout).hr);
  EXPECT_NE(TakeErrorDescription().find("I/O timeout error"), std::string::npos);
  // The session timeout must be restored on the failing path as well as after a success.
  EXPECT_EQ(SessionTimeout(instrument.driver), 2000);
  LONG wiring = 0;
  // Sent on the same connection after the timeout. It must get a wiring reply of its own and not
  // be upset by the unanswered exchange before it.
  EXPECT_EQ(configuration->get_Wiring(&wiring), S_OK);
  EXPECT_EQ(wiring, 4);
}

// The rest of the "*OPC?" reply is read away; the next query gets its own.
TEST(ChangeWiring, TheRestOfTheCompletionReplyIsDiscarded) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  auto& emulator = instrument.emulator->control();
  auto configuration = instrument.driver.Get<Configuration>();
  // The completion value is 1 and ";7" is left behind it. If that rest stayed in the buffer, the
  // next query could read 7 where 6 is expected.
  emulator.add_fault(fault::raw_reply("*OPC?", "1;7\n"));
  EXPECT_EQ(configuration->ChangeWiring(6), S_OK);
  LONG wiring = 0;
  EXPECT_EQ(configuration->get_Wiring(&wiring), S_OK);
  EXPECT_EQ(wiring, 6);
}

// Each variable starts at something other than the expected default: coupling false against true,
// STerm against OTerm, 9 against 0. A getter that leaves its argument alone is therefore caught.
TEST(ConfigurationSimulation, KeptSettingsAndTheirDefaults) {
  Driver driver;
  ASSERT_EQ(driver.InitializeSimulated(status_test::kWiredModel), S_OK);
  auto configuration = driver.Get<Configuration>();
  VARIANT_BOOL coupling = 0;
  EXPECT_EQ(configuration->get_ACCouplingState(&coupling), S_OK);
  EXPECT_EQ(coupling, VARIANT_TRUE);
  VarndelTolboVoltageTerminalModeEnum mode = VarndelTolboVoltageTerminalModeSTerm;
  EXPECT_EQ(configuration->get_AdjustVoltageTerminalMode(&mode), S_OK);
  EXPECT_EQ(mode, VarndelTolboVoltageTerminalModeOTerm);
  LONG wiring = 9;
  EXPECT_EQ(configuration->get_Wiring(&wiring), S_OK);
  EXPECT_EQ(wiring, 0);

  EXPECT_EQ(configuration->put_ACCouplingState(VARIANT_FALSE), S_OK);
  // The same value 5 is refused when an instrument is connected. While simulating, the setter
  // keeps it without a range check, and the getter hands it back.
  EXPECT_EQ(configuration->put_AdjustVoltageTerminalMode(static_cast<VarndelTolboVoltageTerminalModeEnum>(5)), S_OK);
  EXPECT_EQ(configuration->put_Wiring(3), S_OK);
  EXPECT_EQ(configuration->get_ACCouplingState(&coupling), S_OK);
  EXPECT_EQ(coupling, VARIANT_FALSE);
  EXPECT_EQ(configuration->get_AdjustVoltageTerminalMode(&mode), S_OK);
  EXPECT_EQ(mode, 5);  // stored unchanged
  EXPECT_EQ(configuration->get_Wiring(&wiring), S_OK);
  EXPECT_EQ(wiring, 3);

  // No session while simulating: ChangeWiring is refused.
  EXPECT_EQ(configuration->ChangeWiring(2), LookUpMessageId(msg::kNotInitialized).hr);
  EXPECT_EQ(SessionTimeout(driver), 0);  // the kept timeout, never set
}

// No model is named in the options here, so the driver's own simulation model decides. The model
// check applies to the wiring members even though no instrument is present.
TEST(ConfigurationSimulation, TheDefaultSimulationModelHasNoWiring) {
  Driver driver;
  ASSERT_EQ(driver.InitializeSimulated(), S_OK);
  auto configuration = driver.Get<Configuration>();
  LONG wiring = 0;
  EXPECT_EQ(configuration->get_Wiring(&wiring), LookUpMessageId(msg::kModelNotSupported).hr);
  EXPECT_EQ(configuration->put_Wiring(3), LookUpMessageId(msg::kModelNotSupported).hr);
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Instrument model does not support this feature: put_Wiring.");
}

}  // namespace
