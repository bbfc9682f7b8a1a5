// A session that is not open refuses every operation with the
// not-connected result, with the driver's message when it has its reporter.
#include <gtest/gtest.h>

#include <functional>

#include "core/error_reporter.h"
#include "platform/errorinfo.h"
#include "session/visa_com_session.h"
#include "session_fixture.h"

namespace {

// Every kind of operation: formatted, typed, raw, buffer, poll, transport.
void ExpectAllRefused(CVisaComSession& session, bool withReporter) {
  // The lambdas below capture these by reference, so the table has to be run inside this function.
  int32_t count = 0;
  double value = 0;
  std::string text;
  char ch = 0;
  // Each call is wrapped in a lambda so that the loop can run one operation and read its error
  // description before the next one starts.
  const struct {
    const char* what;
    std::function<HRESULT()> run;
  } operations[] = {
      {"WriteString", [&] { return session.WriteString("*RST", true, -2); }},
      {"Printf", [&] { return session.Printf("VOLT %d\n", 5); }},
      {"Queryf", [&] { return session.Queryf("VOLT?", "%lf", &value); }},
      {"Scanf", [&] { return session.Scanf("%lf", &value); }},
      {"QueryNumber", [&] { return session.QueryNumber(std::string("VOLT?"), &value, true, -2); }},
      {"ReadString", [&] { return session.ReadString(&text, -2); }},
      {"LowLevelWrite", [&] { return session.LowLevelWrite("x", 1, &count, -2); }},
      {"LowLevelReadNoPoll", [&] { return session.LowLevelReadNoPoll(&ch, 1, &count, -2); }},
      {"FlushWrite", [&] { return session.FlushWrite(true, -2); }},
      {"FlushRead", [&] { return session.FlushRead(-2); }},
      {"SetBufferSize", [&] { return session.SetBufferSize(0, 100); }},
      {"GetReadBufferSize", [&] { return session.GetReadBufferSize(&count); }},
      {"PollInstrumentErrors", [&] { return session.PollInstrumentErrors(); }},
      {"Clear", [&] { return session.Clear(); }},
      {"SetTimeout", [&] { return session.SetTimeout(100); }},
  };
  for (const auto& r : operations) {
    EXPECT_EQ(r.run(), kNotConnected) << r.what;
    // Read inside the loop so that the text belongs to the operation just run. With a reporter it
    // must contain the not-connected sentence, and without one it must be empty.
    const std::string description = TakeErrorDescription();
    if (withReporter)
      EXPECT_NE(description.find("A connection to the instrument has not been established."), std::string::npos)
          << r.what;
    else
      EXPECT_EQ(description, "") << r.what;
  }
}

TEST(NeverOpenSession, RefusesEveryKindOfOperationWithoutAReporter) {
  // Clears the thread's COM error object, because a description left by an earlier test would
  // break the checks for an empty one.
  SetErrorInfo(0, nullptr);
  CVisaComSession session;
  // Null services make Open return E_POINTER, and the session still counts as not open, so the
  // refusals below also hold after a failed Open.
  EXPECT_EQ(session.Open("TCPIP::127.0.0.1::5025::SOCKET", nullptr, nullptr, nullptr), E_POINTER);
  ExpectAllRefused(session, false);
  // Terminators are session settings that need no connection: both read as a line feed here, and
  // Close succeeds with nothing to close.
  EXPECT_EQ(session.GetReadTerminator(), "\n");
  EXPECT_EQ(session.GetWriteTerminator(), "\n");
  EXPECT_EQ(session.Close(), S_OK);
}

TEST(NeverOpenSession, ReportsNotConnectedThroughTheAttachedReporterBeforeTheFirstOpen) {
  CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
  CVisaComSession session;
  // Attaching the reporter separately from Open is what gives these refusals their text.
  session.AttachErrorReporter(&reporter);
  ExpectAllRefused(session, true);
}

}  // namespace
