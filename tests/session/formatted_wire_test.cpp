// Printf, Scanf and Queryf against the emulator: the exact bytes on the
// wire and the replies read back.
#include <functional>

#include "format/read_bounds.h"
#include "session_fixture.h"

namespace {

using FormattedWire = EmulatorSession;

// The cases share one session and run in order, so state left by one reaches the next unless the
// loop resets it.
TEST_F(FormattedWire, WritesExactlyTheMessagesOfEachFormat) {
  struct Case {
    const char* name;
    std::function<HRESULT(CVisaComSession&)> run;
    // One element per message, terminator included, so the comparison also catches a message that
    // was split, joined or sent empty.
    std::vector<std::string> wire;
  };
  const Case cases[] = {
      {"no line feed: the final flush adds the terminator",
       [](CVisaComSession& s) { return s.Printf("*CLS"); }, {"*CLS\n"}},
      {"a line feed ends the message; the final flush sends nothing more",
       [](CVisaComSession& s) { return s.Printf("VOLT %0.15lg\n", 0.1); }, {"VOLT 0.1\n"}},
      {"two line feeds are two messages",
       [](CVisaComSession& s) { return s.Printf("VOLT %d\nCURR %d", 5, 7); }, {"VOLT 5\n", "CURR 7\n"}},
      {"output without flush joins the next message",
       [](CVisaComSession& s) {
         // A failure here is returned at once, so the check in the loop reports it instead of the
         // result of the later Printf.
         const HRESULT hr = s.PrintfNoFlush("VOLT:OFFS ");
         return FAILED(hr) ? hr : s.Printf("%hd", int16_t{-3});
       },
       {"VOLT:OFFS -3\n"}},
      {"carriage return and line feed as write terminator",
       [](CVisaComSession& s) {
         s.SetWriteTerminator("\r\n");
         return s.Printf("ABC");
       },
       {"ABC\r\n"}},
      {"output that already ends with the terminator goes unchanged",
       [](CVisaComSession& s) {
         s.SetWriteTerminator("\r\n");
         return s.Printf("ABC\r\n");
       },
       {"ABC\r\n"}},
      {"a new write terminator keeps the pending output",
       [](CVisaComSession& s) {
         // "VOLT 5" is written while "\n" is still set but goes out as "VOLT 5\r\n": the
         // terminator in force at the flush counts, not the one at the write.
         const HRESULT hr = s.PrintfNoFlush("VOLT 5");
         s.SetWriteTerminator("\r\n");
         return FAILED(hr) ? hr : s.FlushWrite(true, -2);
       },
       {"VOLT 5\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before the last leaves "\r\n" set. Without this reset the last case would set the
    // terminator it already has and test no change.
    session.SetWriteTerminator("\n");
    emulator->clear_received();
    EXPECT_EQ(c.run(session), S_OK) << TakeErrorDescription();
    WaitForMessages(c.wire.size());
    EXPECT_EQ(Wire(), c.wire);
  }
}

TEST_F(FormattedWire, QueryfSendsTheCommandOnceAndReadsItsReply) {
  emulator->set_setting("VOLT", 2, "230.5");
  double volts = 0;
  const int polls = poller.polls;
  // One argument list serves both formats: the command takes 2 for its %d, then the reply format
  // takes &volts for its %lf.
  EXPECT_EQ(session.Queryf("VOLT? (@%d)", "%lf", 2, &volts), S_OK);
  EXPECT_DOUBLE_EQ(volts, 230.5);
  EXPECT_EQ(poller.polls, polls + 1);
  EXPECT_EQ(Wire(), std::vector<std::string>{"VOLT? (@2)\n"});

  // The NoPoll and timed forms exchange the same bytes and do not poll.
  emulator->clear_received();
  EXPECT_EQ(session.QueryfNoPoll("VOLT? (@%d)", "%lf", 2, &volts), S_OK);
  // The timeout, 1500, stands between the formats and their arguments.
  EXPECT_EQ(session.QueryfWithTimeoutNoPoll("VOLT? (@%d)", "%lf", 1500, 2, &volts), S_OK);
  EXPECT_EQ(poller.polls, polls + 1);
  EXPECT_EQ(Wire(), (std::vector<std::string>{"VOLT? (@2)\n", "VOLT? (@2)\n"}));
}

TEST_F(FormattedWire, AFailedWriteDropsThePartialMessage) {
  // "VOLT " is in the buffer when the enum conversion fails.
  EXPECT_LT(session.Printf("VOLT %{Ramp}s", 1), 0);
  double volts = 0;
  EXPECT_LT(session.Queryf("VOLT %{Ramp}s", "%lf", 1, &volts), 0);
  EXPECT_LT(session.PrintfNoFlush("CURR %{Ramp}s", 1), 0);
  // Had one of the failed calls left its literal prefix behind, this message would go out as "VOLT
  // *CLS" or "CURR *CLS". That holds for PrintfNoFlush too, although its output stays pending when
  // it succeeds.
  EXPECT_EQ(session.Printf("*CLS"), S_OK);
  WaitForMessages(1);
  EXPECT_EQ(Wire(), std::vector<std::string>{"*CLS\n"});
}

TEST_F(FormattedWire, QueryfLeavesAnUnreadFieldForTheNextReadAndDropsItBeforeTheNextQuery) {
  emulator->add_fault(vatolbo::emulator::fault::raw_reply("*IDN?", "11,22\n"));
  double first = 0;
  // %lf stops at the comma, so ",22" is left unread and the success status says so.
  EXPECT_EQ(session.QueryfNoPoll("*IDN?", "%lf", &first), IO_S_MORE_DATA);
  EXPECT_EQ(first, 11);
  // The rest stays buffered for a plain read...
  char comma = 0;
  EXPECT_EQ(session.ReadBytesNoPoll(&comma, -2), IO_S_MORE_DATA);
  EXPECT_EQ(comma, ',');
  // ...and the next query drops it before it writes.
  emulator->set_setting("VOLT", 1, "7");
  double volts = 0;
  // If the "22" still buffered were not dropped, it would be converted here and volts would be 22
  // instead of 7.
  EXPECT_EQ(session.QueryfNoPoll("VOLT? (@1)", "%lf", &volts), S_OK);
  EXPECT_EQ(volts, 7);
}

TEST_F(FormattedWire, AReplyThatEndsBeforeAllConversionsIsRefusedAndLeavesTheirTargetsAlone) {
  emulator->set_setting("VOLT", 1, "12");
  double volts = 0;
  double untouched = -1;
  // The reply "12" satisfies the first %lf and ends where the format wants a comma. Targets are
  // stored as the conversions succeed, so a failed call can still have changed the earlier ones.
  EXPECT_EQ(session.QueryfNoPoll("VOLT? (@1)", "%lf,%lf", &volts, &untouched), E_UNEXPECTED);
  EXPECT_EQ(volts, 12);
  EXPECT_EQ(untouched, -1);
}

TEST_F(FormattedWire, ScanfDropsTheRestOfAReplyAlsoAfterAFailedConversion) {
  const std::string idn = "Varndel,TOL1000BO,SN000001,1.0";
  for (const bool convertible : {true, false}) {
    SCOPED_TRACE(convertible ? "converted" : "conversion failed");
    emulator->add_fault(vatolbo::emulator::fault::raw_reply("*IDN?", convertible ? "5,rest\n" : "x,rest\n"));
    // The command is sent separately because Scanf only reads.
    ASSERT_EQ(session.WriteString("*IDN?", true, -2), S_OK);
    int32_t number = 0;
    const HRESULT hr = session.Scanf("%d", &number);
    EXPECT_EQ(SUCCEEDED(hr), convertible);
    // The next read gets the next reply, not the rest of this one.
    std::string reply;
    // The raw reply was used up by the first *IDN?, so this one gets the emulator's normal
    // identification. A leftover ",rest" or "x,rest" would show up here instead.
    EXPECT_EQ(session.QueryString("*IDN?", &reply, -2), S_OK);
    EXPECT_EQ(reply, idn);
  }
}

TEST_F(FormattedWire, ScanfNoFlushKeepsTheRestAndSaysSo) {
  emulator->add_fault(vatolbo::emulator::fault::raw_reply("*IDN?", "1,2\n"));
  ASSERT_EQ(session.WriteString("*IDN?", true, -2), S_OK);
  int32_t a = 0, b = 0;
  EXPECT_EQ(session.ScanfNoFlush("%d", &a), IO_S_MORE_DATA);
  // The format starts with the comma because the first call stopped in front of it. Taking the 2
  // uses up the message, hence S_OK.
  EXPECT_EQ(session.ScanfNoFlush(",%d", &b), S_OK);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

// A text with no width past the text limit and a list into a new array
// past the element limit (both narrowed here) are refused: E_UNEXPECTED
// with message 23 naming the limit, and the next query reads its own reply.
TEST_F(FormattedWire, ATextOrAListPastItsLimitIsRefusedNamingTheLimit) {
  // The quotes count towards the text limit: eight digits and two quotes make 10 bytes and pass,
  // nine digits make 11 and are refused. Likewise four elements pass and five do not.
  const read_bounds::CNarrowedLimits narrowed({.textBytes = 10, .listElements = 4});
  const struct {
    const char* reply;
    const char* format;
    const char* refusal;  // null: read
  } cases[] = {
      {"-100,\"01234567\"\n", "%d,%$Ct", nullptr},
      {"-100,\"012345678\"\n", "%d,%$Ct", "text longer than the limit of 10 bytes"},
      {"1,2,3,4\n", "%,$Slf", nullptr},
      {"1,2,3,4,5\n", "%,$Slf", "list longer than the limit of 4 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    emulator->add_fault(vatolbo::emulator::fault::raw_reply("*IDN?", c.reply));
    TakeErrorDescription();  // no error object of an earlier call
    int32_t code = 0;
    std::string text;
    SAFEARRAY* list = nullptr;
    // The arguments must match the format's conversions. A comma at index 1 marks the list format,
    // which takes one SAFEARRAY**; the other format takes a number and a string.
    const HRESULT hr = c.format[1] == ',' ? session.QueryfNoPoll("*IDN?", c.format, &list)
                                          : session.QueryfNoPoll("*IDN?", c.format, &code, &text);
    if (c.refusal == nullptr) {
      EXPECT_EQ(hr, S_OK) << TakeErrorDescription();
    } else {
      EXPECT_EQ(hr, E_UNEXPECTED);
      const std::string description = TakeErrorDescription();
      // rfind with position 0 tests for a prefix: it yields 0 only if the description starts with
      // this text.
      EXPECT_EQ(description.rfind("VarndelTolbo: Unexpected response from the instrument.", 0), 0u);
      EXPECT_NE(description.find(c.refusal), std::string::npos) << description;
      EXPECT_EQ(list, nullptr);
    }
    // The list is null in the text cases and after a refusal, which SafeArrayDestroy accepts.
    SafeArrayDestroy(list);
    std::string reply;
    EXPECT_EQ(session.QueryString("*IDN?", &reply, -2), S_OK);
    EXPECT_EQ(reply, "Varndel,TOL1000BO,SN000001,1.0");
  }
}

TEST_F(FormattedWire, ThePollReplacesTheStatusOfTheOperationItFollows) {
  auto twoFields = vatolbo::emulator::fault::raw_reply("*IDN?", "1,2\n");
  // Both queries below need the two-field reply. With %lf taking only the 1, each leaves ",2"
  // unread, so each read by itself would end with the more-data status.
  twoFields.times = 2;
  emulator->add_fault(twoFields);
  poller.result = kInstrumentError;
  double value = 0;
  EXPECT_EQ(session.Queryf("*IDN?", "%lf", &value), kInstrumentError);
  poller.result = S_OK;
  EXPECT_EQ(session.Queryf("*IDN?", "%lf", &value), S_OK);  // the more-data status is not passed on
}

}  // namespace
