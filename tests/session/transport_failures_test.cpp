// Timeouts, lost connections and failed opens: clear errors, no hang past
// the timeout, and no reply ever answers the wrong query.
#include <chrono>
#include <cstdlib>
#include <functional>

#include "platform/visa/resource_manager.h"
#include "session_fixture.h"
#include "tests/support/event_wait.h"

namespace {

using TransportFailures = EmulatorSession;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using vatolbo::test::kEventLimit;
namespace fault = vatolbo::emulator::fault;

// The two channels hold different values so that a misplaced reply can be recognised: the late one
// carries 111, while the next query expects 222.
TEST_F(TransportFailures, ATimedOutQueryReturnsInTimeAndTheLateReplyAnswersNothing) {
  emulator->set_setting("VOLT", 1, "111");
  emulator->set_setting("VOLT", 2, "222");
  // The delay is far longer than both the 100 ms timeout and the 2000 ms limit checked below, so a
  // call that waited for the reply would fail the time check.
  emulator->add_fault(fault::delay("VOLT?", milliseconds(3000)));
  double volts = 0;
  const auto start = steady_clock::now();
  EXPECT_EQ(session.QueryfWithTimeoutNoPoll("VOLT? (@%d)", "%lf", 100, 1, &volts), kIoTimeout);
  // Well before the reply, with room for a loaded machine.
  EXPECT_LT(steady_clock::now() - start, milliseconds(2000));
  const std::string description = TakeErrorDescription();
  EXPECT_NE(description.find("I/O timeout error"), std::string::npos) << description;
  EXPECT_NE(description.find("timeout expired"), std::string::npos) << description;
  int32_t timeout = 0;
  EXPECT_EQ(session.GetTimeout(&timeout), S_OK);
  EXPECT_EQ(timeout, 2000);  // the temporary timeout is gone

  // The next query gets its own reply, not the late one.
  EXPECT_EQ(session.QueryfNoPoll("VOLT? (@%d)", "%lf", 2, &volts), S_OK);
  EXPECT_EQ(volts, 222);
  // Asking for channel 1 again shows that replies have not slipped by one query: a shifted stream
  // would give 222 here.
  EXPECT_EQ(session.QueryfNoPoll("VOLT? (@%d)", "%lf", 1, &volts), S_OK);
  EXPECT_EQ(volts, 111);
}

TEST_F(TransportFailures, ALateReplyNeverAnswersTheNextStringQuery) {
  // The reply comes 200 ms after the first query gives up, so it can arrive while the second is
  // already waiting. The second must skip it and return "42".
  emulator->add_fault(fault::delay("*IDN?", milliseconds(300)));
  emulator->set_setting("VOLT", 1, "42");
  std::string reply;
  EXPECT_EQ(session.QueryStringNoPoll("*IDN?", &reply, 100), kIoTimeout);
  EXPECT_EQ(session.QueryStringNoPoll("VOLT? (@1)", &reply, -2), S_OK);
  EXPECT_EQ(reply, "42");
}

TEST_F(TransportFailures, AReplyThatNeverComesCostsOneTimeoutAndNothingMore) {
  ASSERT_EQ(session.SetTimeout(300), S_OK);
  emulator->set_setting("VOLT", 1, "42");
  struct Case {
    const char* name;
    std::function<HRESULT(double*)> query;
  };
  // Both entries deliver a double, so the loop can treat reading a string and formatted reading
  // alike.
  const Case cases[] = {
      {"string query",
       [&](double* volts) {
         std::string reply;
         const HRESULT hr = session.QueryStringNoPoll("VOLT? (@1)", &reply, -2);
         *volts = std::atof(reply.c_str());
         return hr;
       }},
      {"formatted query", [&](double* volts) { return session.QueryfNoPoll("VOLT? (@1)", "%lf", volts); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule affects one query: the first call times out, and the second, sent without any
    // clean-up by the test, must get its own answer.
    emulator->add_fault(fault::no_reply("VOLT?"));
    double volts = 0;
    EXPECT_EQ(c.query(&volts), kIoTimeout);
    EXPECT_EQ(c.query(&volts), S_OK);
    EXPECT_EQ(volts, 42);
  }
}

TEST_F(TransportFailures, TimeoutArgumentsApplyForOneOperationOnly) {
  ASSERT_EQ(session.SetTimeout(1500), S_OK);
  emulator->set_setting("VOLT", 1, "5");
  double volts = 0;
  for (const int32_t timeout : {-3, -2, -1, 0, 700}) {
    SCOPED_TRACE(timeout);
    // The results of these two calls are not checked, since a very short timeout may expire before
    // the reply comes. What matters is that the session's 1500 ms is back afterwards, whether they
    // succeeded or failed.
    session.QueryfWithTimeoutNoPoll("VOLT? (@1)", "%lf", timeout, &volts);
    session.FlushRead(timeout);
    int32_t now = 0;
    EXPECT_EQ(session.GetTimeout(&now), S_OK);
    EXPECT_EQ(now, 1500);
  }
}

TEST_F(TransportFailures, TheInstrumentClosingMidReplyFailsCleanlyAndTheNextCommandConnectsAgain) {
  // A timeout the reconnection must not wait for.
  ASSERT_EQ(session.SetTimeout(10000), S_OK);
  emulator->set_setting("VOLT", 1, "42");
  emulator->add_fault(fault::close_after("*IDN?", 5));
  std::string reply;
  // A connection closed partway through a reply is an I/O error, not a timeout.
  EXPECT_EQ(session.QueryStringNoPoll("*IDN?", &reply, -2), kIoError);
  EXPECT_NE(TakeErrorDescription().find("I/O error"), std::string::npos);
  // The next queries go out on a new connection and get their own replies.
  double volts = 0;
  const auto start = steady_clock::now();
  EXPECT_EQ(session.QueryfNoPoll("VOLT? (@1)", "%lf", &volts), S_OK) << TakeErrorDescription();
  EXPECT_EQ(volts, 42);
  EXPECT_EQ(session.QueryStringNoPoll("*IDN?", &reply, -2), S_OK) << TakeErrorDescription();
  EXPECT_EQ(reply.rfind("Varndel,", 0), 0u) << reply;
  // Half of the 10000 ms timeout, so a reconnection that first waited for the old reply would fail
  // here.
  EXPECT_LT(steady_clock::now() - start, milliseconds(5000));
  // One connection from SetUp and one from the reconnection: both later queries share the second.
  EXPECT_EQ(emulator->accepted_connections(), 2u);
  EXPECT_EQ(session.Close(), S_OK);
}

TEST_F(TransportFailures, AFailedOpenLeavesTheSessionClosed) {
  // SetUp has opened the session, so it is closed first to let IsOpen show the effect of the
  // failed Open alone.
  session.Close();
  struct Case {
    const char* name;
    std::string resource;
  };
  const Case cases[] = {
      {"not a socket resource", "GPIB0::12::INSTR"},
      {"nobody listens", "TCPIP0::127.0.0.1::1::SOCKET"},
      {"not a resource name", "bogus"},
  };
  // The cases run on the same session object, and the last Open shows that it remains usable after
  // these failures.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenSession(c.resource), kIoError);
    const std::string description = TakeErrorDescription();
    EXPECT_NE(description.find("Failed to open VISA resource."), std::string::npos) << description;
    EXPECT_FALSE(session.IsOpen());
    EXPECT_EQ(session.Printf("*CLS"), kNotConnected);
  }
  EXPECT_EQ(OpenSession(), S_OK);
}

TEST_F(TransportFailures, OpenFallsBackToTheSecondResourceManagerAndNamesAMissingOne) {
  session.Close();
  // With this class revoked Open must succeed through the alternate one, and only when that is
  // revoked too does it fail.
  ASSERT_EQ(RevokeVisaComClass(VisaComClass::ResourceManager), S_OK);
  EXPECT_EQ(OpenSession(), S_OK);
  session.Close();
  ASSERT_EQ(RevokeVisaComClass(VisaComClass::ResourceManagerAlternate), S_OK);
  // A failing HRESULT is negative, so this accepts any failure code. The description is then
  // compared in full.
  EXPECT_LT(OpenSession(), 0);
  EXPECT_EQ(TakeErrorDescription(),
            "Could not create instance of VISA-COM Global Resource Manager Component. Make sure it is installed "
            "properly.");
  EXPECT_FALSE(session.IsOpen());
  // Puts back the registrations this test removed.
  ASSERT_EQ(RegisterVisaComClasses(), S_OK);
}

TEST_F(TransportFailures, OpenRefusesMissingServicesAndKeepsAnOpenSessionOpen) {
  // Each call leaves out one required service. The refusal must come before the current connection
  // is touched, as the Printf afterwards shows.
  EXPECT_EQ(session.Open(emulator.resource(), &poller, &reporter, nullptr), E_POINTER);
  EXPECT_EQ(session.Open(emulator.resource(), nullptr, &reporter, &formatter), E_POINTER);
  EXPECT_TRUE(session.IsOpen());
  EXPECT_EQ(session.Printf("*CLS"), S_OK);
}

TEST_F(TransportFailures, ClosingAndDestroyingReleaseTheConnection) {
  // The emulator may notice a new or closed connection slightly later than the session does, so
  // the counts are waited for, not read once.
  ASSERT_TRUE(emulator->wait_for_open_connections(1, kEventLimit));
  EXPECT_EQ(session.Close(), S_OK);
  EXPECT_TRUE(emulator->wait_for_open_connections(0, kEventLimit));
  EXPECT_EQ(session.Close(), S_OK);  // harmless twice
  {
    // Never closed explicitly: leaving the block runs the destructor, which must release the
    // connection. The fixture's session is already closed, so the count of 1 is this one alone.
    CVisaComSession scoped;
    ASSERT_EQ(scoped.Open(emulator.resource(), &poller, &reporter, &formatter), S_OK);
    EXPECT_TRUE(emulator->wait_for_open_connections(1, kEventLimit));
  }
  EXPECT_TRUE(emulator->wait_for_open_connections(0, kEventLimit));
}

}  // namespace

namespace {

// After a dropped reply, a garbled or empty one fails with its own
// description: nothing of the earlier failure (a timeout) is left behind.
TEST_F(TransportFailures, AnUnreadableReplyIsDescribedAsItselfAfterATimeout) {
  ASSERT_EQ(session.SetTimeout(300), S_OK);
  struct Reply {
    const char* name;
    vatolbo::emulator::FaultRule rule;
  };
  struct Query {
    const char* name;
    std::function<HRESULT(double*)> call;
  };
  // Neither reply contains a number, so the formatted and the typed query must both reject it,
  // giving four combinations.
  const Reply replies[] = {{"garbled", fault::garble("VOLT?")}, {"empty", fault::raw_reply("VOLT?", "\n")}};
  const Query queries[] = {
      {"formatted", [&](double* volts) { return session.QueryfNoPoll("VOLT? (@%d)", "%lf", 1, volts); }},
      {"typed", [&](double* volts) { return session.QueryNumberNoPoll("VOLT? (@1)", volts, true, -2); }},
  };
  emulator->set_setting("VOLT", 1, "42");
  for (const Query& query : queries) {
    for (const Reply& reply : replies) {
      SCOPED_TRACE(std::string(query.name) + ", " + reply.name);
      emulator->add_fault(fault::no_reply("VOLT?"));
      // A value that no reply carries: it must survive both the timeout and the unreadable reply,
      // which shows that failed queries leave the output alone.
      double volts = -1;
      EXPECT_EQ(query.call(&volts), kIoTimeout);
      // Takes the timeout's description away, so the word "timeout" in the next one would have to
      // come from what the session kept.
      TakeErrorDescription();
      emulator->add_fault(reply.rule);
      EXPECT_EQ(query.call(&volts), E_UNEXPECTED);
      const std::string description = TakeErrorDescription();
      EXPECT_NE(description.find("Unexpected response from the instrument."), std::string::npos) << description;
      EXPECT_EQ(description.find("timeout"), std::string::npos) << description;
      EXPECT_EQ(volts, -1);
      // With both rules used up, the same query must read 42, so neither failure leaves anything
      // behind in the stream.
      EXPECT_EQ(query.call(&volts), S_OK);
      EXPECT_EQ(volts, 42);
    }
  }
}

}  // namespace
