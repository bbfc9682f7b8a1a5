// A list member against a reply longer than any list a read stores: the
// reply is refused with message 23 once it passes the element limit, the
// caller's array stays as it was, and the next query reads its own reply.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "format/read_bounds.h"
#include "platform/safearray.h"
#include "status/system_interfaces.h"
#include "tests/outputphase/phase_checks.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

namespace fault = vatolbo::emulator::fault;
using phase_test::TakeErrorDescription;
using Imp = IVarndelTolboOutputPhasesImpedance;

class ListLimit : public phase_test::EmulatorTest {
 protected:
  void SetUp() override {
    EmulatorTest::SetUp();
    // Time for the emulator to send and the session to parse 16 Mi elements.
    ASSERT_EQ(driver.Get<IVarndelTolboSystem>(0)->put_IOTimeout(60000), S_OK);
  }
  // A reply of `elements` ones.
  void ReplyWithOnes(int64_t elements) {
    emulator->add_fault(
        fault::repeated_reply("OUTP:IMP:REAC?", "1", ",1", static_cast<size_t>(elements - 1)));
  }
};

TEST_F(ListLimit, AListLongerThanTheElementLimitIsRefused) {
  ReplyWithOnes(read_bounds::kMaxListElements + 1);
  SAFEARRAY* const held = SafeArrayCreateVector(VT_R8, 0, 2);
  SAFEARRAY* values = held;
  EXPECT_EQ(driver.Get<Imp>(0)->QueryReactives(&values), E_UNEXPECTED);
  const std::string description = TakeErrorDescription();
  EXPECT_EQ(description.rfind("VarndelTolbo: Unexpected response from the instrument.", 0), 0u)
      << description;
  EXPECT_NE(description.find("list longer than the limit of 16777216 elements"), std::string::npos)
      << description;
  EXPECT_EQ(values, held);
  SafeArrayDestroy(values);

  SAFEARRAY* next = nullptr;
  EXPECT_EQ(driver.Get<Imp>(0)->QueryReactives(&next), S_OK) << TakeErrorDescription();
  EXPECT_EQ(phase_test::Text(next), "[0.5,0.6,0.7]");
}

}  // namespace
