// Refusals of the class-compliant phase members: bad input sends nothing
// and reports its message, unreadable replies fail the getter, and an item
// a client keeps after Close refuses every member.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "core/message_ids.h"
#include "platform/errorinfo.h"
#include "tests/outputphase/phase_checks.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::Refusal;
using phase_test::TakeErrorDescription;

using Cur = IIviACPwrCurrentProtection;
using Vlt = IIviACPwrVoltageProtection;
using Imp = IIviACPwrImpedance;

// Checks how the current protection, voltage protection and impedance interfaces of a phase behave
// when a call cannot succeed. The tests drive a real driver against the fixture's emulator and
// compare three things: the HRESULT or error text, the caller's output variables, and the commands
// the emulator received. Output variables start at values the driver would not return, so a test
// can tell an untouched output from one that was written. Tests that keep interface pointers past
// Close fetch them first and clear the emulator's record before making their calls.
class ClassCompliantFailures : public phase_test::EmulatorTest {};

TEST_F(ClassCompliantFailures, RefusedCallsSendNothingAndReportTheirMessage) {
  // Valid targets for the outputs that are not under test, so that the null ones alone cause the
  // refusal. The lambdas hold them by reference, so they must outlive the ExpectRefusals call
  // below.
  double a = 0, b = 0, c = 0;
  // Each row gives a label, the call, the message id and the full error text. With several null
  // outputs the first in the signature is named: null, &a, &b, null reports ResistiveMin, while
  // &a, &b, &c, null reports InductiveMax.
  const std::vector<Refusal> refusals = {
      {"current switch without a token", [](Driver& d) { return d.Get<Cur>(1)->put_Enabled(2); }, msg::kInvalidValue,
       "VarndelTolbo: Invalid value '2' for method 'put_Enabled', parameter 'nVal'."},
      {"under-voltage switch without a token", [](Driver& d) { return d.Get<Vlt>(2)->put_UnderEnabled(-2); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value '-2' for method 'put_UnderEnabled', parameter 'nVal'."},
      {"impedance switch without a token", [](Driver& d) { return d.Get<Imp>(3)->put_Enabled(3); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value '3' for method 'put_Enabled', parameter 'nVal'."},
      {"current Configure", [](Driver& d) { return d.Get<Cur>(3)->Configure(2, 12.5, 0.25); }, msg::kInvalidValue,
       "VarndelTolbo: Invalid value '2' for method 'Configure', parameter 'nVal'."},
      {"voltage Configure", [](Driver& d) { return d.Get<Vlt>(1)->Configure(2, VARIANT_TRUE, 80, 300); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value '2' for method 'Configure', parameter 'nVal'."},
      {"impedance Configure", [](Driver& d) { return d.Get<Imp>(2)->Configure(4, 1.5, 0.25); }, msg::kInvalidValue,
       "VarndelTolbo: Invalid value '4' for method 'Configure', parameter 'nVal'."},
      // No instrument takes a number that is not finite.
      {"threshold not a number", [](Driver& d) { return d.Get<Cur>(1)->Configure(VARIANT_TRUE, std::nan(""), 1); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value 'nan' for method 'Configure', parameter 'Threshold'."},
      {"infinite over limit", [](Driver& d) { return d.Get<Vlt>(2)->Configure(0, 0, 80, HUGE_VAL); },
       msg::kInvalidValue, "VarndelTolbo: Invalid value 'inf' for method 'Configure', parameter 'OverLimit'."},
      {"infinite inductance", [](Driver& d) { return d.Get<Imp>(3)->put_Inductive(-HUGE_VAL); }, msg::kInvalidValue,
       "VarndelTolbo: Invalid value '-inf' for method 'put_Inductive', parameter 'val'."},
      // Null outputs, named in signature order.
      {"null trip flag", [](Driver& d) { return d.Get<Cur>(2)->get_Tripped(nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'get_Tripped', parameter 'val'."},
      {"null voltage trip flag", [](Driver& d) { return d.Get<Vlt>(3)->get_Tripped(nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'get_Tripped', parameter 'val'."},
      {"null over-voltage enable", [](Driver& d) { return d.Get<Vlt>(1)->get_OverEnabled(nullptr); },
       msg::kNullPointer, "VarndelTolbo: Null pointer passed for method 'get_OverEnabled', parameter 'val'."},
      {"null delay", [](Driver& d) { return d.Get<Cur>(1)->get_Delay(nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'get_Delay', parameter 'val'."},
      {"two null limits", [](Driver& d) { return d.Get<Imp>(1)->QueryCapabilities(nullptr, nullptr, nullptr, nullptr); },
       msg::kNullPointer, "VarndelTolbo: Null pointer passed for method 'QueryCapabilities', parameter 'ResistiveMin'."},
      {"resistive min and inductive max null",
       [&](Driver& d) { return d.Get<Imp>(2)->QueryCapabilities(nullptr, &a, &b, nullptr); }, msg::kNullPointer,
       "VarndelTolbo: Null pointer passed for method 'QueryCapabilities', parameter 'ResistiveMin'."},
      {"inductive max null", [&](Driver& d) { return d.Get<Imp>(3)->QueryCapabilities(&a, &b, &c, nullptr); },
       msg::kNullPointer, "VarndelTolbo: Null pointer passed for method 'QueryCapabilities', parameter 'InductiveMax'."},
  };
  // The rows only store their calls; nothing reaches the driver until this line.
  phase_test::ExpectRefusals(driver, emulator, refusals);
}

// The over-voltage limit is always on: a put sends nothing and changes
// nothing the getter answers.
TEST_F(ClassCompliantFailures, OverVoltageEnableStaysOnWithoutTalkingToTheInstrument) {
  for (int number = 1; number <= 3; ++number) {
    VARIANT_BOOL enabled = 0;
    EXPECT_EQ(driver.Get<Vlt>(number)->put_OverEnabled(VARIANT_FALSE), S_OK);
    // 7 is no boolean token, and put_Enabled would refuse such a value. It is accepted here
    // because the argument of put_OverEnabled is never used for a command.
    EXPECT_EQ(driver.Get<Vlt>(number)->put_OverEnabled(7), S_OK);
    EXPECT_EQ(driver.Get<Vlt>(number)->get_OverEnabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
  }
  // Covers all three phases at once: neither the puts nor the getter may have sent anything.
  EXPECT_TRUE(emulator.commands().empty());
}

TEST_F(ClassCompliantFailures, AReplyOutsideTheTokensIsAnUnexpectedResponse) {
  // The instrument's switch replies are 0 and 1, so a stored "2" reaches the getter as a reply
  // with no matching token.
  emulator->set_setting("CURR:PROT:STAT", 0, "2");
  // Starts at 3 so that the 0 expected below proves the failed getter wrote its output.
  VARIANT_BOOL enabled = 3;
  EXPECT_EQ(driver.Get<Cur>(1)->get_Enabled(&enabled), LookUpMessageId(msg::kUnexpectedResponse).hr);
  const std::string description = TakeErrorDescription();
  // Looks for the part that names the value and the enum, and leaves the rest of the description
  // open.
  EXPECT_NE(description.find("Unexpected value '2' for enum 'VARIANT_BOOL'."), std::string::npos) << description;
  EXPECT_EQ(enabled, 0);

  // The same for a number: "low" cannot be parsed, so the getter fails and its output goes from 5
  // to 0.
  emulator->set_setting("VOLT:PROT:LOW", 0, "low");
  double limit = 5;
  EXPECT_EQ(driver.Get<Vlt>(2)->get_UnderLimit(&limit), E_UNEXPECTED);
  EXPECT_EQ(limit, 0);
}

// The outputs are not cleared first: a reply that breaks off keeps what was
// read before the failure and the caller's values after it.
TEST_F(ClassCompliantFailures, CapabilitiesKeepWhatWasReadBeforeAnUnreadableNumber) {
  // The combined query asks for reactance minimum and maximum first, then resistance minimum and
  // maximum. "none" therefore replaces the third of the four numbers, for phase 2 only.
  emulator->set_canned("OUTP:IMP:REAL", "MIN", 2, {"none", false});
  double rMin = 7, rMax = 8, lMin = 9, lMax = 10;
  EXPECT_EQ(driver.Get<Imp>(2)->QueryCapabilities(&rMin, &rMax, &lMin, &lMax), E_UNEXPECTED);
  // The two inductive limits were parsed before the failure, so 9 and 10 have become 0 and 1.5.
  EXPECT_EQ(lMin, 0);
  EXPECT_EQ(lMax, 1.5);
  // The resistive minimum is the unreadable number and the maximum comes after it, so both keep 7
  // and 8. This differs from the single-value getters above, which set their output to 0 on
  // failure.
  EXPECT_EQ(rMin, 7);
  EXPECT_EQ(rMax, 8);
}

TEST_F(ClassCompliantFailures, AnItemKeptAfterCloseRefusesEveryMember) {
  // These references keep the items alive after the driver closes, which is the state under test.
  ComPtr<Cur> current = driver.Get<Cur>(1);
  ComPtr<Vlt> voltage = driver.Get<Vlt>(2);
  ComPtr<Imp> impedance = driver.Get<Imp>(3);
  ASSERT_TRUE(current && voltage && impedance);
  ASSERT_EQ(driver.Close(), S_OK);
  // Drops what opening and closing the driver sent, so the final check sees only the calls below.
  emulator->clear_received();
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  VARIANT_BOOL flag = 3;
  double value = 4;
  EXPECT_EQ(current->get_Tripped(&flag), notInitialized);
  EXPECT_EQ(current->Configure(VARIANT_TRUE, 1, 1), notInitialized);
  EXPECT_EQ(current->put_Delay(1), notInitialized);
  EXPECT_EQ(voltage->get_OverEnabled(&flag), notInitialized);
  // This put sends nothing even on an open driver, yet it is refused here: the check for an open
  // session comes before the member's own work.
  EXPECT_EQ(voltage->put_OverEnabled(VARIANT_FALSE), notInitialized);
  EXPECT_EQ(voltage->get_Tripped(&flag), notInitialized);
  EXPECT_EQ(voltage->Reset(), notInitialized);
  EXPECT_EQ(impedance->get_Resistive(&value), notInitialized);
  EXPECT_EQ(impedance->QueryCapabilities(&value, &value, &value, &value), notInitialized);
  // A refused call does not write its outputs at all, whereas a getter that fails on a bad reply
  // sets them to 0.
  EXPECT_EQ(flag, 3);
  EXPECT_EQ(value, 4);
  EXPECT_TRUE(emulator.commands().empty());
}

// Each interface is the item's own, reached from any other of its
// interfaces, and gives error information.
TEST_F(ClassCompliantFailures, TheItemAnswersEachInterfaceAndItsErrorInformation) {
  for (int number = 1; number <= 3; ++number) {
    ComPtr<IUnknown> item = driver.Get<IUnknown>(number);
    ComPtr<ISupportErrorInfo> support = driver.Get<ISupportErrorInfo>(number);
    ASSERT_TRUE(item && support);
    // Starts each query from the item's IUnknown, so every interface must be reachable from that
    // one pointer.
    for (const IID& iid : {IidOf<Cur>, IidOf<Vlt>, IidOf<Imp>}) {
      ComPtr<IUnknown> itf;
      ASSERT_EQ(item->QueryInterface(iid, reinterpret_cast<void**>(itf.ReleaseAndGetAddressOf())), S_OK);
      ComPtr<IUnknown> identity;
      // COM requires an object to return the same IUnknown pointer from each of its interfaces.
      // Comparing the two pointers shows that the interface belongs to this item and not to a
      // separate object.
      ASSERT_EQ(itf->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.ReleaseAndGetAddressOf())), S_OK);
      EXPECT_EQ(identity.Get(), item.Get());
      // Without S_OK here, a COM client would not look for the error text after a failed call on
      // this interface.
      EXPECT_EQ(support->InterfaceSupportsErrorInfo(iid), S_OK);
    }
  }
}

}  // namespace
