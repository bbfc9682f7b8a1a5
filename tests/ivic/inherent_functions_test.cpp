// The inherent C functions: what they send to the instrument, what they
// hand back, how they refuse, and the inherent string bodies.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ivic/driver_class.h"
#include "ivic/inherent_strings.h"
#include "ivic/status_translation.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/ivic/stand_ins.h"
#include "tests/support/running_emulator.h"

namespace {

using vatolbo::test::RunningEmulator;

// Opens a session on the emulator for each test and closes it afterwards. The received commands
// are cleared once the session is open, so commands() shows only what the test's own calls sent.
class InherentOnEmulator : public IvicTest {
 protected:
  void SetUp() override {
    IvicTest::SetUp();
    // options_ is read here, so a derived fixture has to fill it before it calls this SetUp.
    vi_ = OpenSession(emulator_.resource(), options_);
    emulator_->clear_received();
  }
  void TearDown() override {
    if (vi_ != VI_NULL) {
      EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    }
    IvicTest::TearDown();
  }

  std::string options_;
  // TearDown closes the session before the members are destroyed, so the emulator is still running
  // when the close reaches it.
  RunningEmulator emulator_;
  ViSession vi_ = VI_NULL;
};

// The same session with the status poll switched on, so that an error flagged by the instrument
// becomes the status of the C call.
class InherentWithStatusPoll : public InherentOnEmulator {
 protected:
  void SetUp() override {
    options_ = "QueryInstrStatus=true";
    InherentOnEmulator::SetUp();
  }
};

// A session without any instrument behind it; the DriverSetup option chooses the model that the
// string bodies report.
class InherentSimulated : public IvicTest {
 protected:
  void SetUp() override {
    IvicTest::SetUp();
    vi_ = OpenSimulated("Simulate=true, DriverSetup=Model=TOL1000BO");
  }
  void TearDown() override {
    // A test that closes the session itself sets vi_ to VI_NULL, which keeps this from closing a
    // dead handle and failing the test.
    if (vi_ != VI_NULL) {
      EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    }
    IvicTest::TearDown();
  }
  ViSession vi_ = VI_NULL;
};

class InherentScripted : public IvicTest {
 protected:
  void SetUp() override {
    IvicTest::SetUp();
    // The scripted class must be in place before the session opens, because opening is what
    // creates the driver object.
    driverClass_ = std::make_unique<ScriptedDriverClass>();
    vi_ = OpenSession("any", "");
  }
  void TearDown() override {
    EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    // Removed only after the close, which still calls into the scripted driver.
    driverClass_.reset();
    IvicTest::TearDown();
  }
  DriverScript& script() { return driverClass_->script; }

  std::unique_ptr<ScriptedDriverClass> driverClass_;
  ViSession vi_ = VI_NULL;
};

// An empty command list means that the call must succeed without sending anything. The three reset
// functions differ in name only: each sends the same single line.
TEST_F(InherentOnEmulator, EachForwarderSendsItsCommand) {
  ViChar text[256];
  ViChar other[256];
  ViInt16 result = 0;
  ViInt32 code = 0;
  const struct {
    const char* name;
    std::function<ViStatus(ViSession)> call;
    std::vector<std::string> commands;
  } cases[] = {
      {"reset", vatolbo_reset, {"*RST;*OPC?"}},
      {"ResetWithDefaults", vatolbo_ResetWithDefaults, {"*RST;*OPC?"}},
      {"Disable", vatolbo_Disable, {"*RST;*OPC?"}},
      {"self_test", [&](ViSession vi) { return vatolbo_self_test(vi, &result, text); }, {"*TST?"}},
      {"error_query", [&](ViSession vi) { return vatolbo_error_query(vi, &code, text); }, {":SYST:ERR?"}},
      {"revision_query", [&](ViSession vi) { return vatolbo_revision_query(vi, text, other); }, {}},
      {"InvalidateAllAttributes", vatolbo_InvalidateAllAttributes, {}},
  };
  // The received list is cleared for each case, so a command left over from one function can't
  // count for the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emulator_->clear_received();
    EXPECT_EQ(Hex(c.call(vi_)), Hex(VI_SUCCESS)) << TakeError(vi_).text;
    EXPECT_EQ(emulator_.commands(), c.commands);
  }
}

// The outputs are checked against what the emulator was told or answers by itself: the queued
// error comes back with its number and text, split into the two outputs.
TEST_F(InherentOnEmulator, HandsBackWhatTheInstrumentAnswers) {
  emulator_->push_error(-113, "Undefined header");
  ViInt32 code = 0;
  ViChar message[256];
  ASSERT_EQ(vatolbo_error_query(vi_, &code, message), VI_SUCCESS);
  EXPECT_EQ(code, -113);
  EXPECT_STREQ(message, "Undefined header");

  // Starts at 9 so that the expected 0 can only come from the call.
  ViInt16 result = 9;
  ASSERT_EQ(vatolbo_self_test(vi_, &result, message), VI_SUCCESS);
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(message, "Selftest passed");

  ViChar driverRev[256];
  ViChar instrRev[256];
  ASSERT_EQ(vatolbo_revision_query(vi_, driverRev, instrRev), VI_SUCCESS);
  EXPECT_STREQ(driverRev, "1.2.2.0");
  EXPECT_STREQ(instrRev, "1.0");
}

// The missing output is named in the recorded text. The empty command list at the end shows that
// the refusal comes before anything is sent, so an error query can't take an entry from the
// instrument's queue and then lose it.
TEST_F(InherentOnEmulator, NullOutputsAreRefusedBeforeTheDriverIsCalled) {
  ViChar message[256];
  EXPECT_EQ(vatolbo_error_query(vi_, nullptr, message), VATOLBO_ERROR_NULL_POINTER);
  RecordedError recorded = TakeError(vi_);
  EXPECT_EQ(recorded.status, VATOLBO_ERROR_NULL_POINTER);
  EXPECT_EQ(recorded.text, "Parameter ErrorCode is VI_NULL.");

  EXPECT_EQ(vatolbo_self_test(vi_, nullptr, message), VATOLBO_ERROR_NULL_POINTER);
  recorded = TakeError(vi_);
  EXPECT_EQ(recorded.text, "Parameter TestResult is VI_NULL.");
  EXPECT_TRUE(emulator_.commands().empty());
}

// The reset itself works; its status comes from the poll that follows it. The poll reads the event
// register and thereby empties it, which is why the second reset succeeds without further help.
TEST_F(InherentWithStatusPoll, AnInstrumentErrorIsReadBackThenCleared) {
  emulator_->set_event_status(0x20);
  EXPECT_EQ(Hex(vatolbo_reset(vi_)), Hex(VATOLBO_ERROR_INSTRUMENT_STATUS));
  ViStatus code = 0;
  ViChar description[256];
  const std::string expected =
      "VarndelTolbo: Instrument error detected.  Use ErrorQuery() to determine error(s).";
  // With size 0 and no buffer the answer is the size needed, the text's length plus one for the
  // terminator. The record survives this call, so the next one can still fetch it.
  EXPECT_EQ(vatolbo_GetError(vi_, &code, 0, nullptr), static_cast<ViStatus>(expected.size() + 1))
      << "asks the size only";
  EXPECT_EQ(vatolbo_GetError(vi_, &code, sizeof description, description), VI_SUCCESS);
  EXPECT_EQ(code, VATOLBO_ERROR_INSTRUMENT_STATUS);
  EXPECT_EQ(description, expected);

  EXPECT_EQ(vatolbo_reset(vi_), VI_SUCCESS) << "the poll emptied the register";
  // The fixed text for a status differs from the recorded one: it has no driver prefix and ends in
  // "the error(s)" where the record has "error(s)". The two expectations are therefore kept apart.
  EXPECT_EQ(vatolbo_error_message(vi_, VATOLBO_ERROR_INSTRUMENT_STATUS, description), VI_SUCCESS);
  EXPECT_STREQ(description, "Instrument error detected.  Use ErrorQuery() to determine the error(s).");
  // A record is planted directly, so that the empty answer below proves the clearing and not just
  // the absence of an earlier error.
  SetSessionError(vi_, VATOLBO_ERROR_IO, "to be cleared");
  EXPECT_EQ(vatolbo_ClearError(vi_), VI_SUCCESS);
  EXPECT_EQ(vatolbo_GetError(vi_, &code, sizeof description, description), VI_SUCCESS);
  EXPECT_EQ(code, VI_SUCCESS);
  EXPECT_STREQ(description, "");
}

// The outputs start at 7 where 0 is expected, so an output left unwritten would show.
TEST_F(InherentSimulated, AnswersWithoutAnInstrument) {
  ViInt16 result = 7;
  ViChar message[256];
  ASSERT_EQ(vatolbo_self_test(vi_, &result, message), VI_SUCCESS);
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(message, "Selftest passed");
  ViInt32 code = 7;
  ASSERT_EQ(vatolbo_error_query(vi_, &code, message), VI_SUCCESS);
  EXPECT_EQ(code, 0);
  EXPECT_STREQ(message, "No error.");

  // Even an empty text needs one byte for its terminator, hence 1 and not 0.
  EXPECT_EQ(vatolbo_GetNextCoercionRecord(vi_, 0, nullptr), 1) << "the size of the empty record";
  // Filled with a visible character, so that the empty string below must have been written by the
  // call.
  std::memset(message, '#', sizeof message);
  EXPECT_EQ(vatolbo_GetNextCoercionRecord(vi_, sizeof message, message), VI_SUCCESS);
  EXPECT_STREQ(message, "");
  EXPECT_EQ(Hex(vatolbo_GetNextInterchangeWarning(vi_, sizeof message, message)),
            Hex(VATOLBO_ERROR_FUNCTION_NOT_SUPPORTED));
  EXPECT_EQ(TakeError(vi_).text.rfind("VarndelTolbo: ", 0), 0u);
}

// The handle plays no part: VI_NULL, a live session and a number that was never opened all get the
// text. A status without a text, such as 1, gives an empty string and still succeeds.
TEST_F(InherentSimulated, ErrorMessageNeedsNoSession) {
  const struct {
    ViSession vi;
    ViStatus status;
    const char* text;
  } cases[] = {
      {VI_NULL, VATOLBO_ERROR_NULL_POINTER, "Null pointer passed for function '%1', parameter '%2'."},
      {vi_, VATOLBO_ERROR_INVALID_SESSION_HANDLE, "Invalid session handle."},
      {424242, VATOLBO_WARN_NSUP_SELF_TEST, "Self test is not supported by this instrument."},
      {VI_NULL, 1, ""},
  };
  for (const auto& c : cases) {
    ViChar text[256];
    EXPECT_EQ(vatolbo_error_message(c.vi, c.status, text), VI_SUCCESS);
    EXPECT_STREQ(text, c.text);
  }
  // Without a buffer the answer is the size needed: the text has 54 characters, and the terminator
  // makes it 55.
  EXPECT_EQ(vatolbo_error_message(VI_NULL, VATOLBO_ERROR_NULL_POINTER, nullptr), 55);
  // The positive answer above is a size and no failure, so nothing may be recorded for it.
  EXPECT_EQ(TakeError(VI_NULL).status, VI_SUCCESS);
}

TEST_F(InherentSimulated, EveryDriverFunctionRefusesAClosedHandle) {
  ASSERT_EQ(vatolbo_close(vi_), VI_SUCCESS);
  const ViSession closed = vi_;
  // Keeps TearDown from closing the handle again; the old number lives on in closed.
  vi_ = VI_NULL;
  ViChar a[256];
  ViChar b[256];
  ViInt16 result = 0;
  ViInt32 code = 0;
  // Each function is bound to outputs that are valid wherever it is given any, so the handle is
  // the thing left to refuse. ClearError is not called for VI_NULL: its lambda answers the
  // expected status itself, since VI_NULL has an error record of its own that can be cleared.
  const std::function<ViStatus(ViSession)> calls[] = {
      vatolbo_close,
      vatolbo_reset,
      vatolbo_ResetWithDefaults,
      vatolbo_Disable,
      vatolbo_InvalidateAllAttributes,
      vatolbo_ClearInterchangeWarnings,
      vatolbo_ResetInterchangeCheck,
      [&](ViSession vi) { return vatolbo_self_test(vi, &result, a); },
      [&](ViSession vi) { return vatolbo_error_query(vi, &code, a); },
      [&](ViSession vi) { return vatolbo_revision_query(vi, a, b); },
      [&](ViSession vi) { return vatolbo_GetNextCoercionRecord(vi, 256, a); },
      [&](ViSession vi) { return vatolbo_GetNextInterchangeWarning(vi, 256, a); },
      [](ViSession vi) { return vi == VI_NULL ? VATOLBO_ERROR_INVALID_SESSION_HANDLE : vatolbo_ClearError(vi); },
      [](ViSession vi) { return vatolbo_LockSession(vi, nullptr); },
      [](ViSession vi) { return vatolbo_UnlockSession(vi, nullptr); },
  };
  for (const auto& call : calls) {
    EXPECT_EQ(Hex(call(closed)), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
    EXPECT_EQ(Hex(call(VI_NULL)), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
  }
}

// The driver takes and answers a 32-bit number, the C function a 16-bit one. The caller's value
// goes in with its sign, so -2 stays -2, and the low 16 bits come out: 0x12345 becomes 0x2345, and
// 0x8000 becomes -32768.
TEST_F(InherentScripted, SelfTestPassesTheCallersNumberAndKeepsSixteenBits) {
  ViChar message[256];
  const struct {
    ViInt16 in;
    LONG passed;
    LONG answered;
    ViInt16 out;
  } cases[] = {{7, 7, 0x12345, 0x2345}, {-2, -2, -1, -1}, {0, 0, 0x8000, -32768}};
  for (const auto& c : cases) {
    script().selfTestResult = c.answered;
    ViInt16 result = c.in;
    ASSERT_EQ(vatolbo_self_test(vi_, &result, message), VI_SUCCESS);
    EXPECT_EQ(script().selfTestArgument, c.passed);
    EXPECT_EQ(result, c.out);
  }
  // A failure HRESULT, its top bit set: both outputs must keep what the caller had in them.
  script().selfTest = static_cast<HRESULT>(0x80047059);
  ViInt16 untouched = 3;
  std::strcpy(message, "kept");
  EXPECT_EQ(vatolbo_self_test(vi_, &untouched, message), VATOLBO_ERROR_UNEXPECTED_RESPONSE);
  EXPECT_EQ(untouched, 3);
  EXPECT_STREQ(message, "kept");
}

// The top bit of this HRESULT is clear, so the call counts as done and its outputs are valid, yet
// the caller still has to see the warning.
TEST_F(InherentScripted, AWarningStillWritesTheOutputsAndKeepsItsStatus) {
  script().errorQuery = static_cast<HRESULT>(0x00047068);
  // Longer than the 256 characters the caller's buffer holds: the text is cut to 255 and the
  // terminator takes the last place.
  script().errorMessage = std::string(300, 'e');
  ViInt32 code = 0;
  ViChar message[256];
  EXPECT_EQ(Hex(vatolbo_error_query(vi_, &code, message)), Hex(VATOLBO_WARN_NSUP_ERROR_QUERY));
  EXPECT_EQ(code, -1);
  EXPECT_EQ(std::string(message), std::string(255, 'e'));
}

// Two driver queries stand behind one C call. A warning from the first is dropped, a failure of
// the first ends the call before the second output is written, and otherwise the status is that of
// the firmware query.
TEST_F(InherentScripted, RevisionQueryAnswersTheFirmwareQuerysStatus) {
  ViChar driverRev[256];
  ViChar instrRev[256];
  script().revision = static_cast<HRESULT>(0x00047069);
  EXPECT_EQ(vatolbo_revision_query(vi_, driverRev, instrRev), VI_SUCCESS);
  EXPECT_STREQ(driverRev, "9.9");
  EXPECT_STREQ(instrRev, "F1");

  script().revision = static_cast<HRESULT>(0x80047000);
  std::strcpy(instrRev, "untouched");
  EXPECT_EQ(vatolbo_revision_query(vi_, driverRev, instrRev), VATOLBO_ERROR_CANNOT_RECOVER);
  EXPECT_STREQ(instrRev, "untouched");

  // The first query is put back to success, so the warning returned below can come from the
  // firmware query alone.
  script().revision = S_OK;
  script().firmwareRevision = static_cast<HRESULT>(0x00047069);
  EXPECT_EQ(vatolbo_revision_query(vi_, driverRev, instrRev), VATOLBO_WARN_NSUP_REV_QUERY);
  EXPECT_STREQ(instrRev, "F1");
}

// The answer of a driver object made here, for the bodies that answer on
// VI_NULL.
std::string FreshDriverText(HRESULT (IIviDriverIdentity::*getter)(BSTR*)) {
  // The getter is a pointer to member, so one helper serves every text property of the identity
  // interface. The object is never initialized and goes away on return.
  ComPtr<IUnknown> object;
  EXPECT_EQ(CreateDriverObject(object.ReleaseAndGetAddressOf()), S_OK);
  BStr text;
  EXPECT_EQ((object.As<IIviDriverIdentity>().Get()->*getter)(text.Receive()), S_OK);
  return text.ToUtf8();
}

TEST_F(InherentSimulated, InherentStringBodiesOnASessionAndOnVINull) {
  // The long texts are read from a fresh driver instead of being repeated here. The two assertions
  // below make sure they hold real content, as two equally empty strings would otherwise match.
  const std::string models = FreshDriverText(&IIviDriverIdentity::get_SupportedInstrumentModels);
  const std::string description = FreshDriverText(&IIviDriverIdentity::get_Description);
  ASSERT_EQ(description.rfind("IVI Driver for VarndelTolbo", 0), 0u);
  ASSERT_NE(models.find("TOL1000BO"), std::string::npos);
  const std::string groups =
      "IviACPwrBase,IviACPwrExternalSync,IviACPwrCurrentProtection,IviACPwrVoltageProtection,IviACPwrImpedance";
  // Each body is tried on the session and on VI_NULL. Those whose answer is the same for every
  // driver object succeed on both; those that depend on the open session refuse VI_NULL.
  const struct {
    const char* name;
    InherentStringBody body;
    std::string onSession;
    ViStatus onNullStatus;
    std::string onNull;
  } cases[] = {
      {"DriverSetup", GetDriverSetupImpl, "Model=TOL1000BO", VATOLBO_ERROR_INVALID_SESSION_HANDLE, ""},
      {"SpecificDriverPrefix", GetSpecificDriverPrefixImpl, "vatolbo", VI_SUCCESS, "vatolbo"},
      {"IoResourceDescriptor", GetIoResourceDescriptorImpl, "GPIB0::1::INSTR", VATOLBO_ERROR_INVALID_SESSION_HANDLE,
       ""},
      {"LogicalName", GetLogicalNameImpl, "", VATOLBO_ERROR_INVALID_SESSION_HANDLE, ""},
      {"SupportedInstrumentModels", GetSupportedInstrumentModelsImpl, models, VI_SUCCESS, models},
      {"GroupCapabilities", GetGroupCapabilitiesImpl, groups, VI_SUCCESS, groups},
      {"InstrumentFirmwareRevision", GetInstrumentFirmwareRevisionImpl, "Sim1.2.2.0",
       VATOLBO_ERROR_INVALID_SESSION_HANDLE, ""},
      {"InstrumentManufacturer", GetInstrumentManufacturerImpl, "Varndel", VATOLBO_ERROR_INVALID_SESSION_HANDLE, ""},
      {"InstrumentModel", GetInstrumentModelImpl, "TOL1000BO", VATOLBO_ERROR_INVALID_SESSION_HANDLE, ""},
      {"Vendor", GetVendorImpl, "Varndel", VI_SUCCESS, "Varndel"},
      {"Description", GetDescriptionImpl, description, VI_SUCCESS, description},
      {"Revision", GetRevisionImpl, "1.2.2.0", VI_SUCCESS, "1.2.2.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ViChar> text(1024, '#');
    // The repeated capability name has no effect on these bodies: a made-up one and a null one
    // both succeed.
    EXPECT_EQ(Hex(c.body(vi_, "ignored", 1024, text.data())), Hex(VI_SUCCESS));
    EXPECT_EQ(std::string(text.data()), c.onSession);
    EXPECT_EQ(c.body(vi_, nullptr, 0, nullptr), static_cast<ViStatus>(c.onSession.size() + 1));

    // Refilled, so that the text of the session call can't pass for the answer on VI_NULL.
    text.assign(1024, '#');
    EXPECT_EQ(Hex(c.body(VI_NULL, nullptr, 1024, text.data())), Hex(c.onNullStatus));
    if (c.onNullStatus == VI_SUCCESS) {
      EXPECT_EQ(std::string(text.data()), c.onNull);
    }
    // These bodies return their refusal without recording it, unlike a call such as vatolbo_reset
    // on VI_NULL.
    EXPECT_EQ(TakeError(VI_NULL).status, VI_SUCCESS);
  }
  ViChar prefix[8];
  // A handle that was never opened still gets the prefix. Size 4 leaves room for "vat" and the
  // terminator, and the answer 8 is the size the whole text needs: seven characters and the
  // terminator.
  EXPECT_EQ(GetSpecificDriverPrefixImpl(98765, nullptr, 4, prefix), 8);
  EXPECT_STREQ(prefix, "vat");
}

}  // namespace
