// The five inherent interfaces: which members answer before Initialize,
// pointer checks, identity answers, the sub-interface getters and the flags.
#include <gtest/gtest.h>

#include <functional>

#include "core/message_ids.h"
#include "tests/driver/driver_fixture.h"

namespace {

// One row of the table: std::function hides the differing signatures, so a single loop can call
// members of all five interfaces.
struct MemberCase {
  const char* name;
  std::function<HRESULT(TestDriver&)> call;
  bool answersBeforeInitialize;
};

// Wraps a getter with one output. The accessor picks the interface and the getter picks the
// member, and whatever the getter hands out is given back before the HRESULT is returned, so the
// rows leak neither strings nor references.
template <class I, class V>
std::function<HRESULT(TestDriver&)> Get(I& (TestDriver::*itf)(), HRESULT (I::*getter)(V*)) {
  // Captured by value, because the closure is stored in the table and runs after Get has returned.
  return [=](TestDriver& d) {
    // Starting from zero or null keeps the cleanup below harmless when the getter fails and writes
    // nothing.
    V value{};
    const HRESULT hr = ((d.*itf)().*getter)(&value);
    // A BSTR is itself a pointer type, so it is freed here and excluded from the next branch,
    // which would otherwise try to call Release on characters.
    if constexpr (std::is_same_v<V, BSTR>) SysFreeString(value);
    if constexpr (std::is_pointer_v<V> && !std::is_same_v<V, BSTR>)
      if (value != nullptr) value->Release();
    return hr;
  };
}

// Wraps a member whose arguments are fixed when the table is built. The setters spell out their
// template arguments so that the flag is passed as a VARIANT_BOOL.
template <class I, class... A>
std::function<HRESULT(TestDriver&)> Call(I& (TestDriver::*itf)(), HRESULT (I::*member)(A...),
                                         A... args) {
  return [=](TestDriver& d) { return ((d.*itf)().*member)(args...); };
}

// Lists the members with the answer expected on a driver that was never initialized. True marks
// what the driver knows about itself, such as its revision or its sub-interfaces; false marks what
// needs a session, such as the instrument model or a flag. A new member needs a row here and a new
// total in the test below.
std::vector<MemberCase> AllMembers() {
  using D = IIviDriver;
  using O = IIviDriverOperation;
  using C = IIviComponentIdentity;
  using N = IIviDriverIdentity;
  using U = IIviDriverUtility;
  // SelfTest and ErrorQuery have two outputs and do not fit Get. The message starts as null and is
  // freed whatever the result, since SysFreeString accepts null.
  auto selfTest = [](TestDriver& d) {
    LONG result = 0;
    BSTR message = nullptr;
    const HRESULT hr = d.utility().SelfTest(&result, &message);
    SysFreeString(message);
    return hr;
  };
  auto errorQuery = [](TestDriver& d) {
    LONG code = 0;
    BSTR message = nullptr;
    const HRESULT hr = d.utility().ErrorQuery(&code, &message);
    SysFreeString(message);
    return hr;
  };
  // This row leaves its driver initialized, which is one reason the loop below builds a new driver
  // for each row.
  auto initialize = [](TestDriver& d) { return d.InitializeSimulated(); };
  return {
      {"get_DriverOperation", Get(&TestDriver::driver, &D::get_DriverOperation), true},
      {"get_Identity", Get(&TestDriver::driver, &D::get_Identity), true},
      {"get_Utility", Get(&TestDriver::driver, &D::get_Utility), true},
      {"Initialize", initialize, true},
      {"get_Initialized", Get(&TestDriver::driver, &D::get_Initialized), true},
      {"Close", Call(&TestDriver::driver, &D::Close), false},
      {"get_LogicalName", Get(&TestDriver::operation, &O::get_LogicalName), false},
      {"get_IoResourceDescriptor", Get(&TestDriver::operation, &O::get_IoResourceDescriptor), false},
      {"get_Cache", Get(&TestDriver::operation, &O::get_Cache), false},
      {"put_Cache", Call<O, VARIANT_BOOL>(&TestDriver::operation, &O::put_Cache, VARIANT_TRUE), false},
      {"get_InterchangeCheck", Get(&TestDriver::operation, &O::get_InterchangeCheck), false},
      {"put_InterchangeCheck",
       Call<O, VARIANT_BOOL>(&TestDriver::operation, &O::put_InterchangeCheck, VARIANT_FALSE), false},
      {"get_QueryInstrumentStatus", Get(&TestDriver::operation, &O::get_QueryInstrumentStatus), false},
      {"put_QueryInstrumentStatus",
       Call<O, VARIANT_BOOL>(&TestDriver::operation, &O::put_QueryInstrumentStatus, VARIANT_FALSE),
       false},
      {"get_RangeCheck", Get(&TestDriver::operation, &O::get_RangeCheck), false},
      {"put_RangeCheck", Call<O, VARIANT_BOOL>(&TestDriver::operation, &O::put_RangeCheck, VARIANT_TRUE),
       false},
      {"get_RecordCoercions", Get(&TestDriver::operation, &O::get_RecordCoercions), false},
      {"put_RecordCoercions",
       Call<O, VARIANT_BOOL>(&TestDriver::operation, &O::put_RecordCoercions, VARIANT_FALSE), false},
      {"get_Simulate", Get(&TestDriver::operation, &O::get_Simulate), false},
      {"put_Simulate", Call<O, VARIANT_BOOL>(&TestDriver::operation, &O::put_Simulate, VARIANT_TRUE),
       false},
      {"get_DriverSetup", Get(&TestDriver::operation, &O::get_DriverSetup), false},
      {"InvalidateAllAttributes", Call(&TestDriver::operation, &O::InvalidateAllAttributes), false},
      {"ClearInterchangeWarnings", Call(&TestDriver::operation, &O::ClearInterchangeWarnings), false},
      {"GetNextInterchangeWarning", Get(&TestDriver::operation, &O::GetNextInterchangeWarning), false},
      {"ResetInterchangeCheck", Call(&TestDriver::operation, &O::ResetInterchangeCheck), false},
      {"GetNextCoercionRecord", Get(&TestDriver::operation, &O::GetNextCoercionRecord), false},
      {"get_Description", Get(&TestDriver::component, &C::get_Description), true},
      {"get_Revision", Get(&TestDriver::component, &C::get_Revision), true},
      {"get_Vendor", Get(&TestDriver::component, &C::get_Vendor), true},
      {"get_InstrumentManufacturer", Get(&TestDriver::identity, &N::get_InstrumentManufacturer), false},
      {"get_InstrumentModel", Get(&TestDriver::identity, &N::get_InstrumentModel), false},
      {"get_InstrumentFirmwareRevision", Get(&TestDriver::identity, &N::get_InstrumentFirmwareRevision),
       false},
      {"get_Identifier", Get(&TestDriver::identity, &N::get_Identifier), true},
      {"get_SupportedInstrumentModels", Get(&TestDriver::identity, &N::get_SupportedInstrumentModels),
       true},
      {"get_SpecificationMajorVersion", Get(&TestDriver::identity, &N::get_SpecificationMajorVersion),
       true},
      {"get_SpecificationMinorVersion", Get(&TestDriver::identity, &N::get_SpecificationMinorVersion),
       true},
      {"get_GroupCapabilities", Get(&TestDriver::identity, &N::get_GroupCapabilities), true},
      {"Reset", Call(&TestDriver::utility, &U::Reset), false},
      {"ResetWithDefaults", Call(&TestDriver::utility, &U::ResetWithDefaults), false},
      {"Disable", Call(&TestDriver::utility, &U::Disable), false},
      {"SelfTest", selfTest, false},
      {"ErrorQuery", errorQuery, false},
      {"LockObject", Call(&TestDriver::utility, &U::LockObject), false},
      {"UnlockObject", Call(&TestDriver::utility, &U::UnlockObject), false},
  };
}

TEST(InherentMembers, BeforeInitializeOnlyTheListedMembersAnswer) {
  const std::vector<MemberCase> members = AllMembers();
  EXPECT_EQ(members.size(), 44u);  // every member body of the five interfaces
  for (const MemberCase& member : members) {
    // A fresh driver per row keeps the rows independent of their order; after the Initialize row a
    // shared one would no longer give kNotInitialized.
    TestDriver d;
    const HRESULT hr = member.call(d);
    if (member.answersBeforeInitialize) {
      EXPECT_EQ(hr, S_OK) << member.name;
    } else {
      // This holds for LockObject too, which answers kMethodNotSupported once initialized, so the
      // session check comes before the check for support.
      EXPECT_EQ(hr, MessageResult(msg::kNotInitialized)) << member.name;
      EXPECT_EQ(TakeErrorDescription(),
                "VarndelTolbo: A connection to the instrument has not been established.")
          << member.name;
    }
  }
}

// Initialize is not called, so these answers have to come from the driver itself and not from an
// instrument or a simulated model.
TEST(InherentMembers, IdentityAnswersOnANewDriver) {
  TestDriver d;
  EXPECT_EQ(d.Text(&IIviComponentIdentity::get_Description),
            "IVI Driver for VarndelTolbo [Compiled for 64-bit.]");
  // The description must read the same through the driver identity interface as through the
  // component one.
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_Description),
            "IVI Driver for VarndelTolbo [Compiled for 64-bit.]");
  EXPECT_EQ(d.Text(&IIviComponentIdentity::get_Revision), "1.2.2.0");
  EXPECT_EQ(d.Text(&IIviComponentIdentity::get_Vendor), "Varndel");
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_Identifier), "VarndelTolbo");
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_GroupCapabilities),
            "IviACPwrBase,IviACPwrExternalSync,IviACPwrCurrentProtection,"
            "IviACPwrVoltageProtection,IviACPwrImpedance");
  // Searched rather than compared, so the list may grow without breaking this test.
  EXPECT_NE(d.Text(&IIviDriverIdentity::get_SupportedInstrumentModels).find("TOL1000BO"),
            std::string::npos);
  LONG major = 0, minor = 0;
  EXPECT_EQ(d.identity().get_SpecificationMajorVersion(&major), S_OK);
  EXPECT_EQ(d.identity().get_SpecificationMinorVersion(&minor), S_OK);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 2);
}

TEST(InherentMembers, NullOutputsNameTheMemberAndParameter) {
  TestDriver d;
  // On a driver without a session the missing session is reported, not the null pointer, so the
  // remaining cases need Initialize first.
  EXPECT_EQ(d.operation().GetNextCoercionRecord(nullptr), MessageResult(msg::kNotInitialized));
  ASSERT_EQ(d.InitializeSimulated(), S_OK);
  // Each text is the part of the message that names member and parameter. When both outputs are
  // null the first one is named; SelfTest with a valid first pointer goes on to name TestMessage.
  // A check made in another order would change these texts.
  const struct {
    std::function<HRESULT()> call;
    const char* text;
  } cases[] = {
      {[&] { return d.driver().get_DriverOperation(nullptr); }, "'get_DriverOperation', parameter 'val'"},
      {[&] { return d.operation().GetNextInterchangeWarning(nullptr); },
       "'GetNextInterchangeWarning', parameter 'pbstrWarning'"},
      {[&] { return d.utility().ErrorQuery(nullptr, nullptr); }, "'ErrorQuery', parameter 'ErrorCode'"},
      {[&] { return d.utility().SelfTest(nullptr, nullptr); }, "'SelfTest', parameter 'TestResult'"},
      {[&] {
         LONG code = 0;
         return d.utility().SelfTest(&code, nullptr);
       },
       "'SelfTest', parameter 'TestMessage'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), MessageResult(msg::kNullPointer)) << c.text;
    EXPECT_EQ(TakeErrorDescription(),
              std::string("VarndelTolbo: Null pointer passed for method ") + c.text + ".");
  }
}

TEST(InherentMembers, SubInterfaceGettersHandOutTheSameObjectWithOneReference) {
  TestDriver d;
  // Release returns the count that remains, so an AddRef and Release pair reads the reference
  // count without changing it.
  d.driver().AddRef();
  const ULONG before = d.driver().Release();
  IIviDriverUtility* utility = nullptr;
  ASSERT_EQ(d.driver().get_Utility(&utility), S_OK);
  d.driver().AddRef();
  // If the count was n before, it must be n + 1 now: the getter adds the one reference that the
  // caller has to release.
  EXPECT_EQ(d.driver().Release(), before + 1);
  EXPECT_EQ(utility, &d.utility());
  // The pointer is usable as handed out, and the call reaches the same driver, which has no
  // session yet.
  EXPECT_EQ(utility->Reset(), MessageResult(msg::kNotInitialized));
  // Gives back the getter's reference; without this the object would outlive the TestDriver.
  utility->Release();
}

TEST(InherentMembers, FlagSettersAndTheirSideEffects) {
  TestDriver d;
  // Cache starts as false, unlike the default of true, so that the ResetWithDefaults check further
  // down can tell the session's own start values from the general defaults.
  ASSERT_EQ(d.InitializeSimulated("Simulate=true, Cache=false"), S_OK);
  EXPECT_EQ(d.operation().put_RecordCoercions(1), S_OK);  // any non-zero value is true
  // Read through the raw getter, because Flag turns the value into a bool and would hide whether
  // the 1 was stored as VARIANT_TRUE, which is -1.
  VARIANT_BOOL value = 0;
  EXPECT_EQ(d.operation().get_RecordCoercions(&value), S_OK);
  EXPECT_EQ(value, VARIANT_TRUE);
  // Interchange checking can be set to false but not to true, and the refused call leaves the flag
  // as it was.
  EXPECT_EQ(d.operation().put_InterchangeCheck(VARIANT_TRUE), MessageResult(msg::kEnumValueNotSupported));
  EXPECT_FALSE(d.Flag(&IIviDriverOperation::get_InterchangeCheck));

  // Cache off invalidates the simulated values of the whole tree.
  CNode& phase = *d.root().FindChildren("VarndelTolboOutputPhase")->front();
  phase.GetCacheEntry<double>("IIviACPwrOutputPhase.VoltageLevel").SetValue(100.0);
  // Turning the cache on must keep the entry set above; it is lost when the flag goes back to
  // false.
  EXPECT_EQ(d.operation().put_Cache(VARIANT_TRUE), S_OK);
  EXPECT_TRUE(phase.GetCacheEntry<double>("IIviACPwrOutputPhase.VoltageLevel").IsValid());
  EXPECT_EQ(d.operation().put_Cache(VARIANT_FALSE), S_OK);
  EXPECT_FALSE(phase.GetCacheEntry<double>("IIviACPwrOutputPhase.VoltageLevel").IsValid());

  // ResetWithDefaults puts back the flags of the end of Initialize.
  EXPECT_EQ(d.operation().put_Cache(VARIANT_TRUE), S_OK);
  // At this point both flags differ from the start of the session: Cache is true against
  // Cache=false in the option string, and RecordCoercions is true against its default of false.
  // Both have to change back.
  EXPECT_EQ(d.utility().ResetWithDefaults(), S_OK);
  EXPECT_FALSE(d.Flag(&IIviDriverOperation::get_Cache));
  EXPECT_FALSE(d.Flag(&IIviDriverOperation::get_RecordCoercions));

  BSTR record = nullptr;
  // Nothing has been coerced in this session, so there is no record to return. The call still
  // succeeds, and the caller has a string to free.
  EXPECT_EQ(d.operation().GetNextCoercionRecord(&record), S_OK);
  ASSERT_NE(record, nullptr);  // empty, not null
  EXPECT_EQ(SysStringLen(record), 0u);
  SysFreeString(record);
  // The session is open, so this refusal is about the method itself.
  EXPECT_EQ(d.utility().LockObject(), MessageResult(msg::kMethodNotSupported));
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Does not support this class-compliant feature: method 'LockObject'.");
}

TEST(InherentMembers, SimulatedUtilityAnswers) {
  TestDriver d;
  ASSERT_EQ(d.InitializeSimulated(), S_OK);
  // Starts at 7 so that the 0 expected below shows SelfTest wrote the result.
  LONG result = 7;
  BSTR message = nullptr;
  EXPECT_EQ(d.utility().SelfTest(&result, &message), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(BstrToUtf8(message), "Selftest passed");
  // The next call overwrites the pointer, so the first string has to be freed before it.
  SysFreeString(message);
  EXPECT_EQ(d.utility().ErrorQuery(&result, &message), S_OK);
  EXPECT_EQ(BstrToUtf8(message), "No error.");
  SysFreeString(message);
  // The entry sits on the last bank, so finding it invalid after Reset shows that Reset walks down
  // to the end of the tree. Disable in between must leave cached values alone.
  CNode& bank = *d.root().FindChildren("VarndelTolboWaveformBank")->back();
  bank.GetCacheEntry<double>("X.Y").SetValue(1.0);
  EXPECT_EQ(d.utility().Disable(), S_OK);
  EXPECT_TRUE(bank.GetCacheEntry<double>("X.Y").IsValid());
  EXPECT_EQ(d.utility().Reset(), S_OK);
  EXPECT_FALSE(bank.GetCacheEntry<double>("X.Y").IsValid());
}

}  // namespace
