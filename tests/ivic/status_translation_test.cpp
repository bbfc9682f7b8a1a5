// HRESULTs into ViStatus codes, the fixed texts, and the description the
// translation records.
#include <gtest/gtest.h>

#include <new>
#include <set>
#include <stdexcept>

#include "core/message_ids.h"
#include "ivic/export_guard.h"
#include "ivic/status_tables.h"
#include "ivic/status_translation.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "platform/ivi_session/ivi_session.h"
#include "tests/ivic/ivic_fixture.h"

namespace {

// Lets the tables hold results as plain hex: 0x80047058 has its top bit set and becomes a negative
// HRESULT.
constexpr HRESULT Hr(uint32_t code) { return static_cast<HRESULT>(code); }

// A failed ASSERT in here returns only from this helper; the calling test still goes on.
void SetThreadError(const char16_t* description) {
  ComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(create.ReleaseAndGetAddressOf()), S_OK);
  create->SetDescription(const_cast<LPOLESTR>(description));
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(create.As(&info), S_OK);
  SetErrorInfo(0, info.Get());
}

class StatusTranslation : public IvicTest {
 protected:
  void SetUp() override {
    IvicTest::SetUp();
    ASSERT_EQ(IviSession_New(&vi_), 0);
  }
  void TearDown() override {
    // Also runs after a test that disposed the session itself, and after a failed SetUp, when vi_
    // may still be VI_NULL.
    IviSession_Dispose(vi_);
    IvicTest::TearDown();
  }
  ViSession vi_ = VI_NULL;
};

// Inherent errors lose the 0x7000 of their low half: 0x80047058 gives 0xBFFA0058. Warnings do the
// same under 0x3FFA, so 0x00047065 gives 0x3FFA0065, while 0x80044214 keeps its low half whole as
// 0xBFFA4214. A result without a row gives 0x80000000, whether it is a failure or a success code.
TEST(StatusMap, TranslatesEveryKindOfResult) {
  const struct {
    uint32_t hr;
    uint32_t status;
  } cases[] = {
      {0x00000000, 0x00000000},                            // success
      {0x80047058, 0xBFFA0058}, {0x80047000, 0xBFFA0000},  // inherent errors keep their code
      {0x80047067, 0xBFFA0067}, {0x8004701D, 0xBFFA001D}, {0x80044214, 0xBFFA4214}, {0x80044215, 0xBFFA4215},
      {0x80044216, 0xBFFA4216}, {0x80042006, 0xBFFA2001}, {0x80042002, 0xBFFA200A},  // class errors
                                                                                     // renumbered
      {0x8004200D, 0xBFFA200F}, {0x80042001, 0xBFFA2010}, {0x00047065, 0x3FFA0065}, {0x00047066, 0x3FFA0066},
      {0x00047069, 0x3FFA0069}, {0x80004001, 0x80000000},  // E_NOTIMPL has no row
      {0x00000001, 0x80000000},                            // S_FALSE: a success code, still no row
      {0x80047005, 0x80000000},                            // a gap in the inherent rows
      {0x0004706A, 0x80000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(static_cast<ViStatus>(c.hr)));
    EXPECT_EQ(Hex(HResultToViStatus(VI_NULL, Hr(c.hr))), Hex(static_cast<ViStatus>(c.status)));
  }
  // Pins the table's length, so adding or removing a row means changing this number too.
  EXPECT_EQ(StatusMapRows().size(), 60u);
}

TEST(StatusMap, EveryResultOfTheDriversMessagesHasARowAndEveryRowAText) {
  std::set<HRESULT> results;
  for (const StatusMapRow& row : StatusMapRows()) {
    // insert reports false for a second row with the same HRESULT, which would make the lookup by
    // result ambiguous.
    EXPECT_TRUE(results.insert(row.hr).second) << Hex(row.hr);
    EXPECT_FALSE(GetStatusMessage(row.status).empty()) << Hex(row.status);
  }
  // Walks every integer between the two ids, so a message added after kAllPhasesNotAllowed is not
  // checked until this bound moves.
  for (MessageId id = msg::kSuccess; id <= msg::kAllPhasesNotAllowed; ++id)
    EXPECT_TRUE(LookUpStatus(LookUpMessageId(id).hr).has_value()) << "message " << id;
}

// Texts are compared as stored, with %1 to %4 unfilled, because GetStatusMessage is given only the
// status.
TEST(StatusMessages, FixedTextsAsTheTableHoldsThem) {
  const struct {
    uint32_t status;
    const char* text;
  } cases[] = {
      {0xBFFA1190, "Invalid session handle."},
      {0x00000000, "Success."},
      {0xBFFA0058, "Null pointer passed for function '%1', parameter '%2'."},
      {0xBFFA0015, "%1Attribute%2 called for attribute '%3' of type '%4'."},
      {0xBFFA2001,
       "Unable to fetch the requested measurement type because a measurement of the required group has not "
       "been "
       "initiated."},
      {0xBFFA2010, "Cannot apply to AllPhases. Use specific output phase."},
      {0xBFFA200A,
       "The power support does not allow settings output channels independently for this function or "
       "attribute. "
       "You must use the \"All Phases\" channel name."},
      {0x3FFA0069, "Firmware revision query is not supported by this instrument."},
      {0xBFFF009C, "The calling thread does not hold the session lock."},
      {0x3FFF0006, "The read ended at the count asked for; the message goes on."},
      {0x80000000, "The driver gave a result that has no status of its own."},
      {0x00000001, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetStatusMessage(static_cast<ViStatus>(c.status)), c.text);
  std::set<ViStatus> statuses;
  for (const StatusTextRow& row : StatusTextRows())
    EXPECT_TRUE(statuses.insert(row.status).second) << Hex(row.status);
  // Since no insert above may meet a duplicate, the size of the set equals the number of rows, and
  // 68 pins the table's length.
  EXPECT_EQ(statuses.size(), 68u);
}

TEST(StatusMessages, EveryStatusTheLibraryGivesHasAText) {
  // Statuses checked in addition to those in the map, listed by hand: a new one that has no map
  // row is covered only once it is added here.
  std::set<ViStatus> given = {kUnmappedStatus, kIviSessionInvalidHandle, kIviSessionNotLocked, VI_SUCCESS_MAX_CNT,
                              kIviSessionNullPointer, kIviSessionCannotRecover};
  for (const StatusMapRow& row : StatusMapRows()) given.insert(row.status);
  for (const ViStatus status : given) EXPECT_FALSE(GetStatusMessage(status).empty()) << Hex(status);
}

TEST_F(StatusTranslation, RecordsTheMembersDescriptionAndTakesItFromTheThread) {
  SetThreadError(u"VarndelTolbo: Null pointer passed for method 'SelfTest', parameter 'TestResult'.");
  EXPECT_EQ(HResultToViStatus(vi_, Hr(0x80047058)), VATOLBO_ERROR_NULL_POINTER);
  const RecordedError recorded = TakeError(vi_);
  EXPECT_EQ(recorded.status, VATOLBO_ERROR_NULL_POINTER);
  EXPECT_EQ(recorded.text,
            "VarndelTolbo: Null pointer passed for method 'SelfTest', parameter 'TestResult'.");
  // GetErrorInfo answers S_FALSE when the thread has no error object. Had the translation left it
  // there, the description could turn up on a later, unrelated failure.
  ComPtr<IErrorInfo> left;
  EXPECT_EQ(GetErrorInfo(0, left.ReleaseAndGetAddressOf()), S_FALSE);
}

// All four results give the same kUnmappedStatus, so the recorded text, a name and the hex code,
// is what tells them apart. A failure with no name of its own, such as 0x80040300, is just called
// Failure.
TEST_F(StatusTranslation, AResultWithoutStatusOrErrorObjectIsRecordedByName) {
  const struct {
    HRESULT hr;
    const char* text;
  } cases[] = {
      {E_NOTIMPL, "VarndelTolbo: Not implemented (0x80004001)."},
      {E_INVALIDARG, "VarndelTolbo: Invalid argument (0x80070057)."},
      {S_FALSE, "VarndelTolbo: Unexpected success code (0x00000001)."},
      {Hr(0x80040300), "VarndelTolbo: Failure (0x80040300)."},
  };
  for (const auto& c : cases) {
    // A recorded warning gives way to the error.
    SetSessionError(vi_, VATOLBO_WARN_NSUP_RESET, "earlier warning");
    EXPECT_EQ(HResultToViStatus(vi_, c.hr), kUnmappedStatus);
    const RecordedError recorded = TakeError(vi_);
    EXPECT_EQ(Hex(recorded.status), Hex(kUnmappedStatus));
    EXPECT_EQ(recorded.text, c.text);
  }
  // A mapped result without an error object records nothing here; the
  // export records its fixed text (RecordFailure).
  EXPECT_EQ(HResultToViStatus(vi_, Hr(0x80044214)), VATOLBO_ERROR_IO);
  // An empty record reads as VI_SUCCESS. The loop's last TakeError emptied it, so an error found
  // here could only come from the call just made.
  EXPECT_EQ(TakeError(vi_).status, VI_SUCCESS);
  // So does a session failure: the export records the session's text.
  EXPECT_EQ(HResultToViStatus(vi_, Hr(0x8004001E)), VATOLBO_ERROR_IO);
  EXPECT_EQ(TakeError(vi_).status, VI_SUCCESS);
}

TEST_F(StatusTranslation, AFailureIsRecordedWithItsTextUnlessAnErrorIsRecordedAlready) {
  EXPECT_EQ(RecordFailure(vi_, VATOLBO_ERROR_SESSION_NOT_LOCKED), VATOLBO_ERROR_SESSION_NOT_LOCKED);
  RecordedError recorded = TakeError(vi_);
  EXPECT_EQ(recorded.status, VATOLBO_ERROR_SESSION_NOT_LOCKED);
  EXPECT_EQ(recorded.text, "The calling thread does not hold the session lock.");

  // RecordFailure must not replace this text with the fixed one for the same status, which says
  // less about the call.
  SetSessionError(vi_, VATOLBO_ERROR_IO, "the call's own text");
  EXPECT_EQ(RecordFailure(vi_, VATOLBO_ERROR_IO), VATOLBO_ERROR_IO);
  EXPECT_EQ(TakeError(vi_).text, "the call's own text");

  EXPECT_EQ(RecordFailure(vi_, VATOLBO_WARN_NSUP_RESET), VATOLBO_WARN_NSUP_RESET);
  EXPECT_EQ(RecordFailure(vi_, VI_SUCCESS), VI_SUCCESS);
  EXPECT_EQ(TakeError(vi_).status, VI_SUCCESS) << "success and warnings record nothing";

  // Every export records what its body left unrecorded.
  EXPECT_EQ(LocklessExport(vi_, [] { return VATOLBO_ERROR_NOT_INITIALIZED; }), VATOLBO_ERROR_NOT_INITIALIZED);
  recorded = TakeError(vi_);
  EXPECT_EQ(recorded.status, VATOLBO_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(recorded.text, "A connection to the instrument has not been established.");
}

TEST_F(StatusTranslation, UnmappedResultsAndWarningsRecordTheirDescription) {
  SetThreadError(u"not implemented here");
  // The by-name test translates the same result, but here the thread has an error object, and its
  // description is used instead of the generated text.
  EXPECT_EQ(HResultToViStatus(vi_, E_NOTIMPL), kUnmappedStatus);
  EXPECT_EQ(TakeError(vi_).text, "not implemented here");

  SetThreadError(u"VarndelTolbo: Reset is not supported by this instrument. \u00b5");
  // A warning that comes with an error object is recorded by the translation itself; RecordFailure
  // records nothing for warnings.
  EXPECT_EQ(HResultToViStatus(vi_, Hr(0x00047066)), VATOLBO_WARN_NSUP_RESET);
  const RecordedError warning = TakeError(vi_);
  EXPECT_EQ(warning.status, VATOLBO_WARN_NSUP_RESET);
  // The description is set as UTF-16 and recorded as UTF-8: U+00B5 is one code unit there and the
  // two bytes C2 B5 here.
  EXPECT_EQ(warning.text, "VarndelTolbo: Reset is not supported by this instrument. \xc2\xb5");
}

TEST_F(StatusTranslation, SuccessRecordsNothingAndLeavesTheErrorObject) {
  SetSessionError(vi_, VATOLBO_ERROR_IO, "earlier");
  SetThreadError(u"pending");
  EXPECT_EQ(HResultToViStatus(vi_, S_OK), VI_SUCCESS);
  EXPECT_EQ(TakeError(vi_).text, "earlier");
  ComPtr<IErrorInfo> left;
  // S_OK means the object was still there. The call also takes it off the thread, so it cannot
  // reach a later test.
  EXPECT_EQ(GetErrorInfo(0, left.ReleaseAndGetAddressOf()), S_OK);
}

TEST_F(StatusTranslation, RecordingOnAClosedHandleStillAnswersTheStatus) {
  IviSession_Dispose(vi_);
  SetThreadError(u"lost");
  EXPECT_EQ(HResultToViStatus(vi_, Hr(0x80044214)), VATOLBO_ERROR_IO);
  EXPECT_EQ(SetSessionError(vi_, VATOLBO_ERROR_IO_TIMEOUT, "lost too"), VATOLBO_ERROR_IO_TIMEOUT);
  // The texts for the closed handle must be dropped, not put on the VI_NULL record instead.
  EXPECT_EQ(TakeError(VI_NULL).status, VI_SUCCESS);
}

TEST_F(StatusTranslation, NoExceptionLeavesAnExport) {
  // The return type is spelled out because a lambda that only throws would be deduced to return
  // void.
  EXPECT_EQ(LocklessExport(vi_, []() -> ViStatus { throw std::bad_alloc(); }), VATOLBO_ERROR_OUT_OF_MEMORY);
  RecordedError recorded = TakeError(vi_);
  EXPECT_EQ(recorded.status, VATOLBO_ERROR_OUT_OF_MEMORY);
  EXPECT_EQ(recorded.text, "Could not allocate necessary memory.");

  // An exception other than bad_alloc gives the general status with its fixed text; its own
  // message, here x, is not what gets recorded. TakeError(VI_NULL) below then clears the record
  // for later tests.
  EXPECT_EQ(LocklessExport(VI_NULL, []() -> ViStatus { throw std::runtime_error("x"); }),
            VATOLBO_ERROR_CANNOT_RECOVER);
  recorded = TakeError(VI_NULL);
  EXPECT_EQ(recorded.status, VATOLBO_ERROR_CANNOT_RECOVER);
  EXPECT_EQ(recorded.text, "Failure cannot recover.");
  EXPECT_EQ(LocklessExport(vi_, [] { return VATOLBO_WARN_NSUP_RESET; }), VATOLBO_WARN_NSUP_RESET);
}

}  // namespace
