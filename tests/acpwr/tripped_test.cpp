// The protection trip flags: both read the questionable condition register
// straight from the session, current protection bit 1, voltage protection
// bit 0, with no status poll after it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "core/message_ids.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
namespace fault = vatolbo::emulator::fault;

// The starting value 3 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that
// returns without writing its output fails the value checks.
struct Flags {
  VARIANT_BOOL current = 3;
  VARIANT_BOOL voltage = 3;
  HRESULT currentResult = E_FAIL;
  HRESULT voltageResult = E_FAIL;
};

// Reads current first, then voltage. Each getter sends its own register query, which is why the
// tests expect the same command twice for one call of this helper.
Flags ReadFlags(Driver& driver, int number) {
  Flags flags;
  flags.currentResult = driver.Get<IIviACPwrCurrentProtection>(number)->get_Tripped(&flags.current);
  flags.voltageResult = driver.Get<IIviACPwrVoltageProtection>(number)->get_Tripped(&flags.voltage);
  return flags;
}

TEST(ProtectionTripped, EachFlagIsItsBitOfTheConditionRegisterOnEveryPhase) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  struct Case {
    const char* condition;
    VARIANT_BOOL current;
    VARIANT_BOOL voltage;
  };
  // "4" sets a neighbouring bit and must leave both flags FALSE. "-32766" is 0x8002 as a signed
  // 16-bit number: bit 1 is set and bit 0 clear, so current is TRUE and voltage FALSE although the
  // reply is negative.
  const std::vector<Case> cases = {
      {"0", VARIANT_FALSE, VARIANT_FALSE}, {"1", VARIANT_FALSE, VARIANT_TRUE}, {"2", VARIANT_TRUE, VARIANT_FALSE},
      {"3", VARIANT_TRUE, VARIANT_TRUE},   {"4", VARIANT_FALSE, VARIANT_FALSE}, {"-32766", VARIANT_TRUE, VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    // Set once per case and read for three phases: the query carries no phase number, so each
    // phase must see the same register.
    emulator->set_setting("STAT:QUES:COND", 0, c.condition);
    for (int number = 1; number <= 3; ++number) {
      SCOPED_TRACE(std::string(c.condition) + " on phase " + std::to_string(number));
      // The command list is compared whole, so traffic from Initialize or the previous phase has
      // to go first.
      emulator->clear_received();
      const Flags flags = ReadFlags(driver, number);
      EXPECT_EQ(flags.currentResult, S_OK);
      EXPECT_EQ(flags.voltageResult, S_OK);
      EXPECT_EQ(flags.current, c.current);
      EXPECT_EQ(flags.voltage, c.voltage);
      EXPECT_EQ(emulator.commands(), (std::vector<std::string>{":STAT:QUES:COND?", ":STAT:QUES:COND?"}));
    }
  }
}

// A member's default query polls the instrument status; the trip flags do
// not, so an error the instrument flags does not fail them.
TEST(ProtectionTripped, NoStatusPollFollowsEvenWhenTheDriverQueriesInstrumentStatus) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource(), "QueryInstrStatus=true"), S_OK);
  emulator->set_setting("STAT:QUES:COND", 0, "3");
  // Raised before the flags are read, so that a poll after either of them would find it and turn
  // S_OK into an error.
  emulator->set_event_status(0x10);
  emulator->clear_received();
  const Flags flags = ReadFlags(driver, 2);
  EXPECT_EQ(flags.currentResult, S_OK);
  EXPECT_EQ(flags.voltageResult, S_OK);
  EXPECT_EQ(flags.current, VARIANT_TRUE);
  EXPECT_EQ(flags.voltage, VARIANT_TRUE);
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{":STAT:QUES:COND?", ":STAT:QUES:COND?"}));

  emulator->clear_received();
  double delay = 0;
  // The counterpart to the reads above: with the same driver and the same pending status, a member
  // that does poll sends *ESR? and fails. This shows that the option was in force and the error
  // still waiting while the flags succeeded.
  EXPECT_EQ(driver.Get<IIviACPwrCurrentProtection>(2)->get_Delay(&delay), LookUpMessageId(msg::kInstrumentError).hr);
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{"CURR:PROT:TRIP:DEL?", "*ESR?"}));
}

// A reply that is no 16-bit integer fails the flag, which stays FALSE; the
// next call reads its own reply.
TEST(ProtectionTripped, AnUnreadableRegisterFailsAndLeavesFalse) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  emulator->set_setting("STAT:QUES:COND", 0, "3");
  VARIANT_BOOL current = 3, voltage = 3;
  emulator->add_fault(fault::garble(":STAT:QUES:COND?"));
  EXPECT_EQ(driver.Get<IIviACPwrCurrentProtection>(1)->get_Tripped(&current), E_UNEXPECTED);
  // 40000 is a well-formed number but lies above 32767, the largest signed 16-bit value, so it
  // must fail like the garbled text.
  emulator->add_fault(fault::raw_reply(":STAT:QUES:COND?", "40000\n"));
  EXPECT_EQ(driver.Get<IIviACPwrVoltageProtection>(2)->get_Tripped(&voltage), E_UNEXPECTED);
  // Both variables started at 3, so FALSE here means the failing getters wrote their outputs, even
  // though the register itself holds 3.
  EXPECT_EQ(current, VARIANT_FALSE);
  EXPECT_EQ(voltage, VARIANT_FALSE);

  // Neither fault is removed by hand; each spoiled one reply, and the register still holds "3", so
  // both flags read TRUE again.
  const Flags flags = ReadFlags(driver, 3);
  EXPECT_EQ(flags.currentResult, S_OK);
  EXPECT_EQ(flags.current, VARIANT_TRUE);
  EXPECT_EQ(flags.voltage, VARIANT_TRUE);
}

}  // namespace
