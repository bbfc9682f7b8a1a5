// The event manager view: the session's event codes reach VISA-COM's event
// manager as VISA's values; codes without one are refused before it.
#include <gmock/gmock.h>

#include "platform/visa/visa_constants.h"
#include "visa_com_recording_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using EventManagerView = RecordingSession;

// Builds the line RecordingResource logs for EnableEvent. The custom event type is fixed at 0, so
// it only matches calls that pass 0 there.
std::string Enabled(LONG id, LONG mechanism) {
  return "EnableEvent(" + std::to_string(id) + "," + std::to_string(mechanism) + ",0)";
}

// Code 3 is left out because it has no VISA value; a later test expects its refusal. The values
// from 0xBFFF200A up do not fit a signed LONG, so the casts turn them negative, and the log shows
// 0xBFFF200A as -1073799158.
TEST_F(EventManagerView, EveryEventTypeReachesVisaAsItsEventId) {
  const struct {
    int32_t code;
    LONG visa;
  } rows[] = {
      {0, 0x3FFF2009},  {1, static_cast<LONG>(0xBFFF200Au)}, {2, 0x3FFF200B},  {4, static_cast<LONG>(0xBFFF200Eu)},
      {5, 0x3FFF2012},  {6, 0x3FFF2013},  {7, 0x3FFF2014},  {8, 0x3FFF201D},  {9, 0x3FFF201E},
      {10, 0x3FFF2020}, {11, static_cast<LONG>(0xBFFF2021u)}, {12, 0x3FFF2036}, {13, 0x3FFF2037},
      {14, 0x3FFF7FFF}, {15, -1},
  };
  IVisaComEventManager* events = session.GetEventManager();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(events->EnableEvent(static_cast<VisaEventType>(row.code), VisaMechanismQueue, 0), S_OK);
    // Take empties the log, so each row sees only its own call, and a second call to VISA would
    // fail the match.
    EXPECT_THAT(resource->Take(), ElementsAre(Enabled(row.visa, 1)));
  }
}

// The codes are not VISA's values: code 2 must arrive as 4, giving "EnableEvent(1073684491,4,0)",
// and code 3 as -1.
TEST_F(EventManagerView, EveryMechanismReachesVisaAsItsValue) {
  const struct {
    int32_t code;
    LONG visa;
  } rows[] = {{0, 1}, {1, 2}, {2, 4}, {3, -1}};
  for (const auto& row : rows) {
    EXPECT_EQ(session.EnableEvent(VisaEventServiceRequest, static_cast<VisaEventMechanism>(row.code), 0), S_OK);
    EXPECT_THAT(resource->Take(), ElementsAre(Enabled(0x3FFF200B, row.visa))) << row.code;
  }
}

// The types probe the gap at 3 and both ends, -1 and 16. Row {3, 4} is wrong in both arguments and
// expects the type's message, which pins the order of the checks.
TEST_F(EventManagerView, UntranslatableCodesAreRefusedTypeFirstAndNothingReachesVisa) {
  const struct {
    int32_t type;
    int32_t mechanism;
    const char* detail;
  } rows[] = {
      {3, 0, "Unsupported VISA event type."},      {-1, 0, "Unsupported VISA event type."},
      {16, 0, "Unsupported VISA event type."},     {3, 4, "Unsupported VISA event type."},
      {2, 4, "Unsupported VISA event mechanism."}, {2, -1, "Unsupported VISA event mechanism."},
  };
  using Operation = HRESULT (CVisaComSession::*)(VisaEventType, VisaEventMechanism, int32_t);
  // The three operations share one signature, so a member pointer runs the same six rows through
  // each of them.
  for (const Operation operation :
       {&CVisaComSession::EnableEvent, &CVisaComSession::DisableEvent, &CVisaComSession::DiscardEvents}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(::testing::Message() << row.type << "/" << row.mechanism);
      EXPECT_TRUE(IoRefusal((session.*operation)(static_cast<VisaEventType>(row.type),
                                                 static_cast<VisaEventMechanism>(row.mechanism), 0),
                            row.detail));
    }
  }
  // These three operations take no mechanism, so only the type can be refused.
  IEvent* event = nullptr;
  EXPECT_TRUE(IoRefusal(session.InstallHandler(static_cast<VisaEventType>(3), nullptr, 1, 0),
                        "Unsupported VISA event type."));
  EXPECT_TRUE(IoRefusal(session.UninstallHandler(static_cast<VisaEventType>(-5), 1, 0),
                        "Unsupported VISA event type."));
  EXPECT_TRUE(IoRefusal(session.WaitOnEvent(100, static_cast<VisaEventType>(99), 0, &event),
                        "Unsupported VISA event type."));
  // The log was last emptied in SetUp, so this covers all 21 refused calls above.
  EXPECT_THAT(resource->Take(), IsEmpty());
}

// The queue length reads 50 right after 25 was set because the resource answers a fixed 50; a
// session that returned its own copy of the setting would fail here.
TEST_F(EventManagerView, OperationsPassTheirOtherArgumentsAndVisaResultsUnchanged) {
  int32_t length = 0;
  IEvent* event = nullptr;
  EXPECT_EQ(session.SetMaximumQueueLength(25), S_OK);
  EXPECT_EQ(session.GetMaximumQueueLength(&length), S_OK);
  EXPECT_EQ(length, 50);
  EXPECT_EQ(session.DisableEvent(VisaEventTrigger, VisaMechanismAll, 3), S_OK);
  EXPECT_EQ(session.DiscardEvents(VisaEventIoCompletion, VisaMechanismHandler, 4), S_OK);
  EXPECT_EQ(session.InstallHandler(VisaEventServiceRequest, nullptr, 77, 5), S_OK);
  EXPECT_EQ(session.UninstallHandler(VisaEventServiceRequest, 77, 5), S_OK);
  EXPECT_EQ(session.WaitOnEvent(250, VisaEventAllEnabled, 6, &event), S_OK);
  // The log holds decimals: 1073684489 is 0x3FFF2009, 1073684491 is 0x3FFF200B and 1073709055 is
  // 0x3FFF7FFF. The handler pointer is not logged, so it is not checked.
  EXPECT_THAT(resource->Take(),
              ElementsAre("put_MaximumQueueLength(25)", "get_MaximumQueueLength()",
                          "DisableEvent(" + std::to_string(static_cast<LONG>(0xBFFF200Au)) + ",-1,3)",
                          "DiscardEvents(1073684489,2,4)", "InstallHandler(1073684491,77,5)",
                          "UninstallHandler(1073684491,77,5)", "WaitOnEvent(250,1073709055,6)"));

  // A failure from VISA itself must come back as it is, not as the refusal used for untranslatable
  // codes.
  resource->result = VISA_E_INV_EVENT;
  EXPECT_EQ(session.EnableEvent(VisaEventUsbInterrupt, VisaMechanismQueue, 0), VISA_E_INV_EVENT);
}

// The codes are valid here, so the missing connection is the only reason to refuse.
TEST(EventManagerOfAClosedSession, AnswersNotConnected) {
  CVisaComSession session;
  IEvent* event = nullptr;
  EXPECT_EQ(session.EnableEvent(VisaEventServiceRequest, VisaMechanismQueue, 0), kNotConnected);
  EXPECT_EQ(session.WaitOnEvent(0, VisaEventServiceRequest, 0, &event), kNotConnected);
}

}  // namespace
