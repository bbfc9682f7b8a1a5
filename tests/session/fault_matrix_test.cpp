// Every fault the emulator can inject, through a formatted query, a typed
// number query and a block read over a real socket: each call fails with a
// described error or answers its own reply, ends near its timeout, and the
// next two queries get their own replies.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "platform/safearray.h"
#include "platform/visa/resource_manager.h"
#include "session/instr_error_poller.h"
#include "session/visa_com_session.h"
#include "tests/support/error_text.h"
#include "tests/support/event_wait.h"
#include "tests/support/quiet_poller.h"
#include "tests/support/running_emulator.h"
#include "tests/support/table_enum_formatter.h"
#include "tools/emulator/command_table.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using vatolbo::emulator::FaultRule;
using vatolbo::test::QuietPoller;
using vatolbo::test::TakeErrorDescription;
namespace fault = vatolbo::emulator::fault;

// The waits in Kinds() and the limits in the test are multiples of this value, so changing it
// scales the whole matrix together.
constexpr int32_t kTimeoutMs = 500;
constexpr milliseconds T{kTimeoutMs};

// What one call gave: the value read as text, or the failure and its
// description.
struct Outcome {
  HRESULT hr = S_OK;
  std::string value;
  std::string description;
  milliseconds took{0};
};

// One way of asking channel 1, 2 or 3 for its value.
struct Path {
  const char* name;
  const char* header;  // the query's header as a fault names it
  std::function<void(vatolbo::emulator::Emulator&)> setUp;
  std::function<std::string(int channel)> answer;  // the channel's own value
  std::function<HRESULT(CVisaComSession&, int channel, std::string*)> ask;
};

// "%g" drops trailing zeros and keeps six significant digits, so 100.5 prints as "100.5" and can
// be compared as text with the setting it came from.
std::string NumberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The empty first entry lets a channel number index the table directly. The values all differ, so
// a reply that belongs to another channel is recognised.
const std::string kVolts[] = {"", "100.5", "222.5", "333.5"};
const std::string kData[] = {"", "ONE!", "TWO!", "SIX!"};

// The position in this list is the test parameter, so a path added here runs only once the range
// at the end of the file grows with it.
std::vector<Path> Paths() {
  const auto volts = [](vatolbo::emulator::Emulator& e) {
    for (int channel = 1; channel <= 3; ++channel) e.set_setting("VOLT", channel, kVolts[channel]);
  };
  const auto own = [](int channel) { return kVolts[channel]; };
  return {
      {"FormattedQuery", "VOLT?", volts, own,
       [](CVisaComSession& s, int channel, std::string* value) {
         // No channel answers -1, so a call that returned success without storing a number would
         // show up as a wrong value.
         double volts = -1;
         const HRESULT hr = s.QueryfNoPoll("VOLT? (@%d)", "%lf", channel, &volts);
         *value = NumberText(volts);
         return hr;
       }},
      {"NumberQuery", "VOLT?", volts, own,
       [](CVisaComSession& s, int channel, std::string* value) {
         double volts = -1;
         const HRESULT hr = s.QueryNumberNoPoll("VOLT? (@" + std::to_string(channel) + ")", &volts, true, -2);
         *value = NumberText(volts);
         return hr;
       }},
      {"BlockRead", "TRAC:DATA?",
       [](vatolbo::emulator::Emulator& e) {
         // The command is defined in mixed case, while the replies and the fault name it by its
         // short form, TRAC:DATA.
         e.add_command({"TRACe:DATA", vatolbo::emulator::CommandKind::QueryOnly, ""});
         for (int channel = 1; channel <= 3; ++channel)
           e.set_canned("TRAC:DATA", "", channel, {kData[channel], true});
       },
       [](int channel) { return kData[channel]; },
       [](CVisaComSession& s, int channel, std::string* value) {
         HRESULT hr = s.WriteStringNoPoll("TRAC:DATA? (@" + std::to_string(channel) + ")", true, -2);
         // When the command could not be sent there is no reply to wait for, and reading on would
         // replace the first failure with a time-out.
         if (FAILED(hr)) return hr;
         SAFEARRAY* data = nullptr;
         hr = s.ReadBinaryBlockNoPoll(&data, IoElementByte, false, true, -2);
         // The array belongs to the caller once it is set. Its bytes carry no terminating zero, so
         // the length has to come from the element count.
         if (data != nullptr) {
           const auto* bytes = static_cast<const char*>(data->pvData);
           value->assign(bytes, SafeArrayElementCount(data));
           SafeArrayDestroy(data);
         }
         return hr;
       }},
  };
}

// What the faulted call may answer.
enum class First { Fails, Answers, FailsOrAnswers };

struct Kind {
  const char* name;
  // The rule is built from the path's header, so one kind serves every path; the stalled reader
  // ignores it and hooks onto "*WAI" instead.
  std::function<FaultRule(const std::string& header)> rule;
  First first;
  // A command sent before the faulted call (for the stalled reader).
  const char* before = nullptr;
};

std::vector<Kind> Kinds() {
  const auto ms = [](double times) { return milliseconds(static_cast<int64_t>(times * kTimeoutMs)); };
  // With the 500 ms timeout, the split pauses for 200 ms and must still answer. Single bytes come
  // 150 ms apart, each gap short enough, but "100.5" and its line feed have five gaps, 750 ms in
  // all, so the limit must cover the whole reply. The short block states 10 bytes and brings four,
  // counting the line feed.
  return {
      {"delay 1.5T", [=](const std::string& h) { return fault::delay(h, ms(1.5)); }, First::Fails},
      {"delay 2.5T", [=](const std::string& h) { return fault::delay(h, ms(2.5)); }, First::Fails},
      {"delay 5T", [=](const std::string& h) { return fault::delay(h, ms(5)); }, First::Fails},
      {"dropped reply", [](const std::string& h) { return fault::no_reply(h); }, First::Fails},
      {"split with a pause", [=](const std::string& h) { return fault::split_at(h, 3, ms(0.4)); },
       First::Answers},
      {"one byte at a time, slower than the timeout in all",
       [=](const std::string& h) { return fault::one_byte_pieces(h, ms(0.3)); }, First::Fails},
      {"coalesced with the next reply", [](const std::string& h) { return fault::coalesce(h); },
       First::Fails},
      {"no terminator", [](const std::string& h) { return fault::no_terminator(h); }, First::FailsOrAnswers},
      {"empty reply", [](const std::string& h) { return fault::raw_reply(h, "\n"); }, First::Fails},
      {"extra line", [](const std::string& h) { return fault::unsolicited(h, "999\n"); }, First::Answers},
      {"unsolicited line", [=](const std::string& h) { return fault::unsolicited(h, "999\n", ms(0.3)); },
       First::Answers},
      {"garbage", [](const std::string& h) { return fault::garble(h); }, First::Fails},
      {"stalled reader", [=](const std::string&) { return fault::stop_reading("*WAI", ms(1.5)); },
       First::Fails, "*WAI"},
      {"connection closed", [](const std::string& h) { return fault::close_after(h, 2); }, First::Fails},
      {"connection reset", [](const std::string& h) { return fault::reset(h, 2); }, First::Fails},
      {"endless stream", [=](const std::string& h) { return fault::stream(h, ms(1.5)); }, First::Fails},
      {"100 MB reply", [](const std::string& h) { return fault::long_reply(h, std::size_t{100} << 20); },
       First::FailsOrAnswers},
      {"huge block header",
       [](const std::string& h) { return fault::padded_reply(h, "#9999999999", std::size_t{16} << 20); },
       First::Fails},
      {"short block", [](const std::string& h) { return fault::raw_reply(h, "#210abc\n"); }, First::Fails},
  };
}

class FaultMatrix : public ::testing::TestWithParam<int> {};

TEST_P(FaultMatrix, EveryCallFailsDescribedOrAnswersItsOwnReplyAndTheNextTwoGetTheirs) {
  ASSERT_EQ(RegisterVisaComClasses(), S_OK);
  // Paths() returns a temporary vector, so the entry is copied out; a reference to it would dangle
  // after this statement.
  const Path path = Paths()[static_cast<size_t>(GetParam())];
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    // Every kind gets its own emulator and session, so a fault or a broken connection cannot carry
    // over into the next kind.
    vatolbo::test::RunningEmulator emulator;
    path.setUp(emulator.control());
    CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
    QuietPoller poller;
    TableEnumFormatter formatter;
    // Declared after the reporter, poller and formatter it is given pointers to, so it is
    // destroyed before them.
    CVisaComSession session;
    session.AttachErrorReporter(&reporter);
    ASSERT_EQ(session.Open(emulator.resource(), &poller, &reporter, &formatter), S_OK);
    // The formatted query passes no timeout of its own, so its time limit comes from this setting.
    ASSERT_EQ(session.SetTimeout(kTimeoutMs), S_OK);

    const auto call = [&](int channel) {
      // Clears the thread's error object, so a description found after a failure was set by this
      // call and not left by an earlier one.
      SetErrorInfo(0, nullptr);
      Outcome outcome;
      const auto start = steady_clock::now();
      outcome.hr = path.ask(session, channel, &outcome.value);
      outcome.took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
      if (FAILED(outcome.hr)) outcome.description = TakeErrorDescription();
      return outcome;
    };
    // A failure carries a description; no call runs past three timeouts.
    const auto expectDescribedFailure = [&](const Outcome& o) {
      EXPECT_TRUE(FAILED(o.hr)) << std::hex << o.hr << " " << o.value;
      EXPECT_FALSE(o.description.empty()) << std::hex << o.hr;
    };
    // The limit is 1500 ms, less than the 2500 ms of the longest delay, so a call that sat waiting
    // for the late reply would fail here.
    const auto expectInTime = [&](const Outcome& o) { EXPECT_LT(o.took, 3 * T) << std::hex << o.hr; };

    size_t sent = 0;
    // The rule goes in before anything is sent, because the stalled reader is set off by the
    // "*WAI" written next.
    emulator->add_fault(kind.rule(path.header));
    if (kind.before != nullptr) {
      ASSERT_EQ(session.WriteStringNoPoll(std::string(kind.before), true, -2), S_OK);
      ++sent;
    }
    const Outcome first = call(1);
    ++sent;
    expectInTime(first);
    switch (kind.first) {
      case First::Fails: expectDescribedFailure(first); break;
      case First::Answers: EXPECT_EQ(first.hr, S_OK) << first.description; break;
      case First::FailsOrAnswers: break;
    }
    if (SUCCEEDED(first.hr)) {
      // An answer is the call's own reply, never another's.
      if (kind.first == First::FailsOrAnswers) {
        // A reply without its end may be delivered incomplete or with more behind it, so its exact
        // text is not fixed; it only must not be the value of a channel asked later.
        for (int other = 2; other <= 3; ++other) EXPECT_NE(first.value, path.answer(other));
      } else {
        EXPECT_EQ(first.value, path.answer(1));
      }
    } else {
      EXPECT_FALSE(first.description.empty()) << std::hex << first.hr;
    }

    // What the fault made the instrument send has gone out (a stream may
    // wait for the next command to take it in).
    emulator->wait_for_received(sent, vatolbo::test::kEventLimit);
    // 6 * T is 3000 ms, longer than the 2500 ms delay, so a late reply has time to go out and can
    // lie in wait for the next query, which must not take it as its own.
    emulator->wait_for_quiet(6 * T);

    // Two queries are made because replies that slipped by one place could still look right on the
    // first; different channels make such a slip visible.
    for (int channel = 2; channel <= 3; ++channel) {
      SCOPED_TRACE("next query on channel " + std::to_string(channel));
      const Outcome next = call(channel);
      expectInTime(next);
      // A lost connection is made again for the next command.
      EXPECT_EQ(next.hr, S_OK) << next.description;
      EXPECT_EQ(next.value, path.answer(channel));
    }
    session.Close();
  }
}

// The range is half open, giving 0, 1 and 2, one for each path. The path's name becomes part of
// the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Paths, FaultMatrix, ::testing::Range(0, 3), [](const auto& info) {
  return std::string(Paths()[static_cast<size_t>(info.param)].name);
});

}  // namespace
