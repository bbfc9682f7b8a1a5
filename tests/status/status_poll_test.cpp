// With QueryInstrumentStatus on, every successful command is followed by the
// driver's own "*ESR?", which empties the standard event register.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "tests/status/status_fixture.h"

namespace {

using status_test::Connected;

TEST(StatusPoll, TheStandardEventRegisterAnswersWhatItsOwnQueryRead) {
  Connected instrument(status_test::kWiredModel, "QueryInstrStatus=true");
  ASSERT_EQ(instrument.initialized, S_OK);
  auto& emulator = instrument.emulator->control();
  auto standardEvent = instrument.driver.Get<IVarndelTolboStatusStandardEvent>();

  // Operation complete only: no error bit, the call succeeds.
  emulator.set_event_status(0x01);
  BYTE events = 0;
  EXPECT_EQ(standardEvent->get_EventRegister(&events), S_OK);
  EXPECT_EQ(events, 0x01);
  EXPECT_EQ(emulator.received_commands(), (std::vector<std::string>{"*ESR?", "*ESR?"}));

  // Error bits that its own query read and so emptied: the poll finds none.
  emulator.set_event_status(0x24);
  EXPECT_EQ(standardEvent->get_EventRegister(&events), S_OK);
  EXPECT_EQ(events, 0x24);

  // Error bits set by another register's query: the poll fails that call
  // with the value read in place.
  emulator.add_fault(vatolbo::emulator::fault::raw_reply("STAT:OPER:COND?", "5\n"));
  SHORT operation = 0;
  emulator.set_event_status(0x10);
  EXPECT_EQ(instrument.driver.Get<IVarndelTolboStatusOperation>()->get_ConditionRegister(&operation),
            LookUpMessageId(msg::kInstrumentError).hr);
  EXPECT_EQ(operation, 5);

  // An event the poll of an earlier call took is not seen again.
  emulator.set_event_status(0x01);
  SHORT condition = -1;
  EXPECT_EQ(instrument.driver.Get<IVarndelTolboStatusQuestionable>()->get_ConditionRegister(&condition), S_OK);
  EXPECT_EQ(standardEvent->get_EventRegister(&events), S_OK);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(emulator.event_status(), 0);
}

}  // namespace
