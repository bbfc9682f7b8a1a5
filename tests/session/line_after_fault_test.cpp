// After a fault, the queries that follow get their own replies or fail,
// described, never what the instrument still sends for an earlier one: a
// cut-short reply's tail, a late reply queued ahead of the next, a second
// message after a reply, or a stale reply read ahead of the call's own.
// Each case is a few queries in a row over a real socket, each on its own
// channel with its own value; the last one, once the instrument has
// finished sending, must answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "platform/visa/resource_manager.h"
#include "session/instr_error_poller.h"
#include "session/visa_com_session.h"
#include "tests/support/error_text.h"
#include "tests/support/event_wait.h"
#include "tests/support/quiet_poller.h"
#include "tests/support/running_emulator.h"
#include "tests/support/table_enum_formatter.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using vatolbo::emulator::FaultRule;
using vatolbo::test::kEventLimit;
using vatolbo::test::QuietPoller;
using vatolbo::test::TakeErrorDescription;
namespace fault = vatolbo::emulator::fault;

constexpr int32_t kTimeoutMs = 300;
constexpr milliseconds T{kTimeoutMs};

milliseconds Times(double t) { return milliseconds(static_cast<int64_t>(t * kTimeoutMs)); }

// Query n reads channel n, whose value is 100+n and a quarter.
std::string ChannelValue(int channel) { return std::to_string(100 + channel) + ".25"; }

struct Step {
  std::vector<FaultRule> faults;  // armed just before the query
  const char* reply = nullptr;    // what the instrument sends, when not the channel's value
};

struct Case {
  const char* name;
  std::vector<Step> steps;  // the last one is made once the instrument is quiet
};

std::vector<Case> Cases() {
  return {
      // The tail comes before the next reply, which takes the instrument a
      // while.
      {"CutShortReplyTailNeverAnswersTheNextQueries",
       {{{fault::split_at("VOLT?", 3, Times(1.5))}}, {{fault::delay("VOLT?", Times(0.3))}}, {}, {}}},
      {"TailOfAMessageAfterTheReplyNeverAnswersTheNextQuery",
       {{{fault::raw_reply("VOLT?", "9000102.5\n10"), fault::unsolicited("VOLT?", "2.25\n", 100ms)},
         "9000102.5"},
        {},
        {},
        {}}},
      // Two replies owed: the late one and, queued behind it, the next.
      {"LateReplyQueuedAheadOfASlowNextNeverAnswersIt",
       {{{fault::delay("VOLT?", Times(1.5))}}, {{fault::delay("VOLT?", Times(0.3))}}, {}, {}}},
      {"VeryLateReplyQueuedAheadOfTheNextNeverAnswersALaterQuery",
       {{{fault::delay("VOLT?", Times(2.3))}}, {{fault::delay("VOLT?", 10ms)}}, {}, {}}},
      {"NewerMessageNeverWinsOverTheReplyAfterATimeout",
       {{{fault::no_reply("VOLT?")}}, {{fault::raw_reply("VOLT?", "102.25\n9000102.5\n")}}, {}, {}}},
      {"StaleReplyNeverTakesTheStartOfTheCallsOwn",
       {{{fault::delay("VOLT?", Times(1.5))}},
        {{fault::delay("VOLT?", 5ms), fault::split_at("VOLT?", 3, Times(0.6))}},
        {},
        {}}},
  };
}

// One way of asking a channel for its voltage.
struct Path {
  const char* name;
  std::function<HRESULT(CVisaComSession&, int channel, double*)> ask;
};

std::vector<Path> Paths() {
  return {
      {"FormattedQuery", [](CVisaComSession& s, int channel,
                            double* volts) { return s.QueryfNoPoll("VOLT? (@%d)", "%lf", channel, volts); }},
      {"NumberQuery",
       [](CVisaComSession& s, int channel, double* volts) {
         return s.QueryNumberNoPoll("VOLT? (@" + std::to_string(channel) + ")", volts, true, -2);
       }},
  };
}

std::string Text(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

class LineAfterFault : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(LineAfterFault, EveryQueryAnswersItsOwnReplyOrFailsDescribed) {
  ASSERT_EQ(RegisterVisaComClasses(), S_OK);
  const Case c = Cases()[static_cast<size_t>(std::get<0>(GetParam()))];
  const Path path = Paths()[static_cast<size_t>(std::get<1>(GetParam()))];
  vatolbo::test::RunningEmulator emulator;
  for (int channel = 1; channel <= static_cast<int>(c.steps.size()); ++channel)
    emulator->set_setting("VOLT", channel, ChannelValue(channel));
  CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
  QuietPoller poller;
  TableEnumFormatter formatter;
  CVisaComSession session;
  session.AttachErrorReporter(&reporter);
  ASSERT_EQ(session.Open(emulator.resource(), &poller, &reporter, &formatter), S_OK);
  ASSERT_EQ(session.SetTimeout(kTimeoutMs), S_OK);

  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    const int channel = static_cast<int>(i) + 1;
    const std::string own = step.reply != nullptr ? step.reply : ChannelValue(channel);
    const bool last = i + 1 == c.steps.size();
    SCOPED_TRACE("query " + std::to_string(channel) + ", own reply " + own);
    if (last) {
      emulator->wait_for_received(i, kEventLimit);
      emulator->wait_for_quiet(kEventLimit);
    }
    for (const FaultRule& rule : step.faults) emulator->add_fault(rule);

    SetErrorInfo(0, nullptr);
    double value = -1;
    const auto start = steady_clock::now();
    const HRESULT hr = path.ask(session, channel, &value);
    const auto took = steady_clock::now() - start;
    EXPECT_LT(took, 3 * T);
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(Text(value), own);
    } else {
      EXPECT_FALSE(last) << "the line did not recover: " << std::hex << hr;
      EXPECT_FALSE(TakeErrorDescription().empty()) << std::hex << hr;
    }
  }
  session.Close();
}

INSTANTIATE_TEST_SUITE_P(Cases, LineAfterFault,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(Cases().size())),
                                            ::testing::Range(0, static_cast<int>(Paths().size()))),
                         [](const auto& info) {
                           return std::string(Cases()[static_cast<size_t>(std::get<0>(info.param))].name) +
                                  "_" + Paths()[static_cast<size_t>(std::get<1>(info.param))].name;
                         });

}  // namespace
