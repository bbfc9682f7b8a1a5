// Reports: inserts, details, error objects, value printing and the fallback
// for texts that cannot be formatted.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

#include "core/error_reporter.h"
#include "core_fixture.h"
#include "platform/errorinfo.h"
#include "platform/registry.h"
#include "platform/text_codec.h"
#include "tests/support/comma_locale.h"
#include "tests/support/owned_call_context.h"

namespace {

// Differs from GUID_NULL, so that a test can tell the running interface's identifier from none.
constexpr IID kUtilityIid = MakeGuid("{00000000-1111-2222-3333-444444444444}");

// Answers one running member, or none.
class Provider final : public ICallContextProvider {
 public:
  const CallContext* running = nullptr;
  const CallContext* GetCallContext() override { return running; }
};

class ErrorReporterTest : public ::testing::Test {
 protected:
  // The reporter is given only the provider's address, so a test can change or clear the running
  // member after the reporter has been built.
  void SetUp() override {
    SetErrorInfo(0, nullptr);
    provider.running = &call;
  }
  OwnedCallContext call{kUtilityIid, "IIviDriverUtility", "put_SyncMode"};
  Provider provider;
  CVarndelTolboErrorReporter reporter{kVarndelTolboClsid, &provider};
};

// Makes an error object with this description the thread's pending one, as a failed call would
// leave it. A failed ASSERT leaves only this helper, not the test that called it.
void SetPendingError(std::string_view description) {
  ComPtr<ICreateErrorInfo> created;
  ASSERT_EQ(CreateErrorInfo(created.ReleaseAndGetAddressOf()), S_OK);
  // SetDescription takes a pointer to non-const characters, hence the named string and data()
  // instead of a temporary.
  std::u16string text = Utf8ToUtf16(description);
  created->SetDescription(text.data());
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(QueryInterfaceAs(created.Get(), info.ReleaseAndGetAddressOf()), S_OK);
  SetErrorInfo(0, info.Get());
}

TEST_F(ErrorReporterTest, DetailFollowsTheMessageAndTheIidIsTheRunningInterfaces) {
  // The method name in the text comes from the insert, get_Delay, although put_SyncMode is
  // running; only the identifier is taken from the running member.
  const HRESULT hr = reporter.ReportDetail(
      msg::kNullPointer, "Interchange checking is not supported by the driver.",
      {"get_Delay", "val"});
  EXPECT_EQ(hr, VATOLBO_HR(0x80047058u));
  const ErrorObject error = TakeErrorObject();
  EXPECT_EQ(error.description,
            "VarndelTolbo: Null pointer passed for method 'get_Delay', parameter 'val'.\r\n"
            "Interchange checking is not supported by the driver.");
  EXPECT_EQ(error.guid, kUtilityIid);
  EXPECT_EQ(error.helpFile, "");
}

TEST_F(ErrorReporterTest, InsertsAreInsertedOnceAndNeverExpandedAgain) {
  // The inserts fill value, method and parameter in that order. A second pass over the result
  // would replace the "%1%2" that came in as the value.
  reporter.Report(msg::kInvalidValue, {"%1%2", "%3", "100%"});
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Invalid value '%1%2' for method '%3', parameter '100%'.");
}

TEST_F(ErrorReporterTest, TextThatCannotBeFormattedGivesTheFallbackWithoutInterface) {
  struct Case {
    MessageId id;
    std::initializer_list<std::string_view> inserts;
    std::string reason;
  };
  // 61 and 0 have no message text. kInvalidValue has one, but it needs three inserts and gets one.
  // The %1 and %2 in the expected reasons stay as they are, since the reason itself is not
  // formatted.
  const Case cases[] = {
      {61, {}, "The system cannot find message text for message number 0x%1 in the message "
               "file for %2."},
      {0, {}, "The system cannot find message text for message number 0x%1 in the message "
              "file for %2."},
      {msg::kInvalidValue, {"only one"}, "The parameter is incorrect."},  // inserts missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The message's own result is lost along with its text, so the caller gets the general
    // exception code.
    EXPECT_EQ(reporter.Report(c.id, c.inserts), DISP_E_EXCEPTION);
    const ErrorObject error = TakeErrorObject();
    // For 61 the second line reads "Resource ID = 61". The lines here are parted by a bare \n,
    // unlike the \r\n before a detail.
    EXPECT_EQ(error.description,
              "Internal Error: Unable to retrieve and format error message from message "
              "table.\nResource ID = " +
                  std::to_string(c.id) + "\nLanguage ID = 0\nReason = '" + c.reason + "'");
    // No interface is named even though a member is running.
    EXPECT_EQ(error.guid, GUID_NULL);
  }
}

TEST_F(ErrorReporterTest, GenericOperationsFormatAndSetAsTold) {
  std::string text = "kept";
  const std::string_view inserts[] = {"TCPIP0::x"};
  // Formatting alone only fills the string; it leaves no error object behind.
  EXPECT_EQ(reporter.FormatErrorMessage(msg::kIoError, inserts, text), S_OK);
  EXPECT_EQ(text, "VarndelTolbo: I/O error: TCPIP0::x.");  // the line end trimmed
  EXPECT_FALSE(TakeErrorObject().present);
  text = "kept";
  // On failure the caller's string is left alone, so it must not be taken for the message.
  EXPECT_EQ(reporter.FormatErrorMessage(61, {}, text), DISP_E_EXCEPTION);
  EXPECT_EQ(text, "kept");
  // Drops whatever the failed call may have left, so that the checks below see only their own
  // reports.
  TakeErrorObject();

  // An error object cannot go with a success code, so S_OK is turned into DISP_E_EXCEPTION. A
  // failure code such as E_FAIL is passed through unchanged.
  EXPECT_EQ(reporter.SetErrorDescription(S_OK, "plain"), DISP_E_EXCEPTION);
  ErrorObject error = TakeErrorObject();
  EXPECT_EQ(error.description, "plain");
  EXPECT_EQ(error.guid, GUID_NULL);
  EXPECT_EQ(reporter.SetErrorDescription(E_FAIL, "failed"), E_FAIL);
  EXPECT_EQ(TakeErrorObject().description, "failed");

  // The message number supplies the result and the help context, while the text is taken from the
  // caller without formatting or prefix.
  EXPECT_EQ(reporter.SetErrorInfoFromMessage(msg::kIoTimeout, "as given"),
            VATOLBO_HR(0x80044215u));
  error = TakeErrorObject();
  EXPECT_EQ(error.description, "as given");
  EXPECT_EQ(error.helpContext, 113u);
  EXPECT_EQ(error.guid, kUtilityIid);
}

TEST_F(ErrorReporterTest, ReportsWithoutARunningMemberKeepTheirResult) {
  provider.running = nullptr;
  // Without a running member only the interface identifier is missing; the result and the text are
  // the same as ever.
  EXPECT_EQ(reporter.ReportNotInitialized(""), kNotConnected);
  ErrorObject error = TakeErrorObject();
  EXPECT_EQ(error.guid, GUID_NULL);
  EXPECT_EQ(error.description,
            "VarndelTolbo: A connection to the instrument has not been established.");

  // The method name has no source here and becomes an empty insert, which still counts as one, so
  // the text is formatted and the fallback is not used.
  EXPECT_EQ(reporter.ReportCurrentNullPointer("val", ""), VATOLBO_HR(0x80047058u));
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Null pointer passed for method '', parameter 'val'.");
}

TEST_F(ErrorReporterTest, CurrentReportsNameTheRunningMember) {
  // The caller names only the parameter; the method name is filled in from the running member.
  reporter.ReportCurrentInvalidValueInteger("nVal", 7, "%d", "");
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Invalid value '7' for method 'put_SyncMode', parameter 'nVal'.");
  reporter.ReportCurrentEnumValueNotSupported("3", "Mode", "");
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Does not support this class-compliant feature: Enumeration value '3' "
            "passed as the value for parameter 'Mode' in method 'put_SyncMode'.");
}

TEST_F(ErrorReporterTest, ValuesArePrintedWithTheCallersFormat) {
  struct Case {
    // Each case wraps its own call, since the reports take values of different types.
    std::function<void()> report;
    std::string value;
  };
  CVarndelTolboErrorReporter& r = reporter;
  // A format is used only if it holds one conversion that fits the value's type. So 255 with
  // "0x%04X" prints 0x00FF, but 5 with "%s" or "%d%d" is printed as plain 5, because such a format
  // would make printf read arguments that were not passed. A null wide string prints as empty
  // text.
  const Case cases[] = {
      {[&] { r.ReportInvalidValueBool("m", "p", false, ""); }, "False"},
      {[&] { r.ReportInvalidValueBool("m", "p", true, ""); }, "True"},
      {[&] { r.ReportInvalidValueInteger("m", "p", -1, "%d", ""); }, "-1"},
      {[&] { r.ReportInvalidValueInteger("m", "p", -1, "%ld", ""); }, "-1"},  // l is 32 bits
      {[&] { r.ReportInvalidValueInteger("m", "p", 255, "0x%04X", ""); }, "0x00FF"},
      {[&] { r.ReportInvalidValueInteger("m", "p", 5, "%s", ""); }, "5"},  // not an integer
      {[&] { r.ReportInvalidValueInteger("m", "p", 5, "%d%d", ""); }, "5"},
      {[&] { r.ReportInvalidValueReal("m", "p", 0.1, "%.15g", ""); }, "0.1"},
      {[&] { r.ReportInvalidValueReal("m", "p", 1e-20, "%.15g", ""); }, "1e-20"},
      {[&] { r.ReportInvalidValueReal("m", "p", 230.5, "%0.15lg", ""); }, "230.5"},
      {[&] { r.ReportInvalidValueReal("m", "p", 2.5, "%n", ""); }, "2.5"},  // never a %n
      {[&] { r.ReportInvalidValueWide("m", "p", u"\u03a9 ohm", ""); }, "\u03a9 ohm"},
      {[&] { r.ReportInvalidValueWide("m", "p", nullptr, ""); }, ""},
  };
  for (const Case& c : cases) {
    c.report();
    EXPECT_EQ(TakeErrorObject().description,
              "VarndelTolbo: Invalid value '" + c.value + "' for method 'm', parameter 'p'.");
  }
}

TEST_F(ErrorReporterTest, RealsIgnoreTheHostLocale) {
  // Under a locale with a decimal comma, printf would turn 0.5 into "0,5". The helper returns
  // false when it could not set such a locale.
  const bool ran = vatolbo::test::UnderCommaLocale(
      [&](const char*) { reporter.ReportInvalidValueReal("m", "p", 0.5, "%.15g", ""); });
  // Must come before the check: if the callback did not run, there is no report to compare.
  if (!ran) GTEST_SKIP() << "no comma-decimal locale could be had";
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Invalid value '0.5' for method 'm', parameter 'p'.");
}

TEST_F(ErrorReporterTest, IoErrorsInsertThePendingErrorAndCarryHelp) {
  // The pending error's description becomes the insert, and the detail follows on a line of its
  // own. The report then takes the pending error's place.
  SetPendingError("socket closed");
  EXPECT_EQ(reporter.ReportIoError("while reading"), VATOLBO_HR(0x80044214u));
  ErrorObject error = TakeErrorObject();
  EXPECT_EQ(error.description, "VarndelTolbo: I/O error: socket closed.\r\nwhile reading");
  EXPECT_EQ(error.helpFile, "VarndelTolbo.chm");
  EXPECT_EQ(error.helpContext, 113u);

  // The pending error was used up and the report taken above, so the insert is empty and the text
  // reads "I/O error: ." before the detail.
  reporter.ReportIoError("Unsupported VISA event type.");
  EXPECT_EQ(TakeErrorObject().description, "VarndelTolbo: I/O error: .\r\nUnsupported VISA event type.");
}

TEST_F(ErrorReporterTest, SourceIsTheRegisteredProgId) {
  // The reporter was built before this key exists and still finds it, so the name is looked up
  // when a report is made and not kept from construction.
  const std::string key = "CLSID\\" + GuidToString(kVarndelTolboClsid) + "\\ProgID";
  ASSERT_EQ(RegSetString(HKEY_CLASSES_ROOT, key.c_str(), "", "VarndelTolbo.VarndelTolbo.1"), 0);
  reporter.ReportUnexpectedResponse("");
  EXPECT_EQ(TakeErrorObject().source, "VarndelTolbo.VarndelTolbo.1");
  // Removes the class key together with the ProgID below it. The next report finds no name and
  // leaves the source empty instead of failing.
  RegDeleteTree(HKEY_CLASSES_ROOT, ("CLSID\\" + GuidToString(kVarndelTolboClsid)).c_str());
  reporter.ReportUnexpectedResponse("");
  EXPECT_EQ(TakeErrorObject().source, "");
}

TEST_F(ErrorReporterTest, EachFixedOperationReportsItsOwnMessage) {
  using Op = HRESULT (CVarndelTolboErrorReporter::*)(std::string_view);
  using R = CVarndelTolboErrorReporter;
  // Pairs each operation with the number it must report. An operation added to the reporter is
  // covered only once it has a row here.
  const std::pair<Op, MessageId> cases[] = {
      {&R::ReportAlreadyInitialized, msg::kAlreadyInitialized},
      {&R::ReportBadlyFormedSelector, msg::kBadlyFormedSelector},
      {&R::ReportSimulationStateFixed, msg::kSimulationStateFixed},
      {&R::ReportCannotOpenFile, msg::kCannotOpenFile},
      {&R::ReportUnrecoverableFailure, msg::kUnrecoverableFailure},
      {&R::ReportChannelNameRequired, msg::kChannelNameRequired},
      {&R::ReportFileNotFound, msg::kFileNotFound},
      {&R::ReportIdQueryFailed, msg::kIdQueryFailed},
      {&R::ReportInstrumentError, msg::kInstrumentError},
      {&R::ReportInvalidFileFormat, msg::kInvalidFileFormat},
      {&R::ReportInvalidPathName, msg::kInvalidPathName},
      {&R::ReportMissingOptionName, msg::kMissingOptionName},
      {&R::ReportMissingOptionValue, msg::kMissingOptionValue},
      {&R::ReportNotInitialized, msg::kNotInitialized},
      {&R::ReportOperationInProgress, msg::kOperationInProgress},
      {&R::ReportOutOfMemory, msg::kOutOfMemory},
      {&R::ReportFileReadError, msg::kFileReadError},
      {&R::ReportResetFailed, msg::kResetFailed},
      {&R::ReportUnknownResource, msg::kUnknownResource},
      {&R::ReportStatusNotAvailable, msg::kStatusNotAvailable},
      {&R::ReportTooManyFiles, msg::kTooManyFiles},
      {&R::ReportUnexpectedResponse, msg::kUnexpectedResponse},
      {&R::ReportUnknownChannelName, msg::kUnknownChannelName},
      {&R::ReportUnknownNameInSelector, msg::kUnknownNameInSelector},
      {&R::ReportUnknownPhysicalSelector, msg::kUnknownPhysicalSelector},
      {&R::ReportFileWriteError, msg::kFileWriteError},
      {&R::ReportErrorQueryNotSupported, msg::kErrorQueryNotSupported},
      {&R::ReportIdQueryNotSupported, msg::kIdQueryNotSupported},
      {&R::ReportResetNotSupported, msg::kResetNotSupported},
      {&R::ReportRevisionQueryNotSupported, msg::kRevisionQueryNotSupported},
      {&R::ReportSelfTestNotSupported, msg::kSelfTestNotSupported},
      {&R::ReportMeasurementNotInitiated, msg::kMeasurementNotInitiated},
      {&R::ReportMeasurementGroupNotSupported, msg::kMeasurementGroupNotSupported},
      {&R::ReportMeasurementTypeNotSupported, msg::kMeasurementTypeNotSupported},
      {&R::ReportWaveformInUse, msg::kWaveformInUse},
      {&R::ReportWaveformFixed, msg::kWaveformFixed},
      {&R::ReportWaveformNotFound, msg::kWaveformNotFound},
      {&R::ReportWaveformExists, msg::kWaveformExists},
      {&R::ReportWaveformMemoryFull, msg::kWaveformMemoryFull},
      {&R::ReportInvalidWaveformName, msg::kInvalidWaveformName},
      {&R::ReportPhasesNotIndependent, msg::kPhasesNotIndependent},
      {&R::ReportPhasesNotSame, msg::kPhasesNotSame},
      {&R::ReportVoltageProtectionTripped, msg::kVoltageProtectionTripped},
      {&R::ReportCurrentProtectionTripped, msg::kCurrentProtectionTripped},
      {&R::ReportOutputEnabled, msg::kOutputEnabled},
      {&R::ReportWaveformDcOffset, msg::kWaveformDcOffset},
      {&R::ReportAllPhasesNotAllowed, msg::kAllPhasesNotAllowed},
  };
  for (const auto& [op, id] : cases) {
    SCOPED_TRACE(id);
    // The same message, reported by number and without a detail, supplies the expected text, so
    // the wording need not be repeated here.
    reporter.Report(id, {});
    // The first report must be taken before the operation runs, because the second one replaces
    // it. The detail "d" then adds "\r\nd" to the text.
    const std::string expected = TakeErrorObject().description + "\r\nd";
    (reporter.*op)("d");
    EXPECT_EQ(TakeErrorObject().description, expected);
  }
}

}  // namespace
