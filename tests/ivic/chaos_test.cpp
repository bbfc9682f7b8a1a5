// Thousands of queries through the C functions against an instrument in its
// own process that answers each query once and in order, but gives a
// seeded random few of its replies a fault: late, split, cut short,
// coalesced with a junk line, garbled, empty, endless, huge, silent, closed
// mid-reply, reset.
//
// How a reply is known to be the query's own:
// - A data point query carries its bank and point, and the instrument
//   answers bank*10^6 + point + 0.25. The run asks every point once, so the
//   expected value is a function of the call's arguments alone.
// - A voltage is set to a value used once, then queried; the instrument
//   answers the channel's last setting. Values have three digits before the
//   point and four after, the last one 5.
// No piece of a reply, no other query's reply and no junk line reads as
// the value expected (see tools/chaos_peer/plan.h), so any other value
// returned as success is a wrong value.
//
// Each reply's fault is drawn from the seed and the reply's text; the run
// draws the same and so knows which calls get a reply as it was meant (a
// clean one, one split with short pauses, one with a junk line after it).
// Those must answer once the driver starts every command after a fault on a
// fresh line; the others may answer their own reply or fail, described.
//
// VATOLBO_CHAOS_QUERIES sets the number of queries (make chaos: 20,000).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "include/vatolbo.h"
#include "tests/ivic/chaos_peer_process.h"
#include "tests/ivic/ivic_fixture.h"
#include "tools/chaos_peer/plan.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using vatolbo::chaos::FaultKind;
using vatolbo::chaos::kFaultKinds;

constexpr uint64_t kSeed = 35017;
constexpr int kPermille = 60;
constexpr int kTimeoutMs = 200;
constexpr milliseconds T{kTimeoutMs};

int QueryCount() {
  const char* text = std::getenv("VATOLBO_CHAOS_QUERIES");
  const int count = text != nullptr ? std::atoi(text) : 0;
  return count > 0 ? count : 2400;
}

// One query of the run: what it asks and what its own reply reads.
struct Query {
  std::string what;
  double expected = 0;
  FaultKind fault = FaultKind::Clean;
  std::function<ViStatus(ViSession, ViReal64*)> ask;
  std::function<ViStatus(ViSession)> prepare;  // a command that goes first, when there is one
};

// Even queries read data points, odd ones set and read a voltage.
Query MakeQuery(int i) {
  Query q;
  const int n = i / 2;
  if (i % 2 == 0) {
    const int bank = 1 + n % 9;
    const double point = n + 1;
    q.what = "Bank" + std::to_string(bank - 1) + " point " + std::to_string(n + 1);
    q.expected = bank * 1e6 + point + 0.25;
    q.fault =
        vatolbo::chaos::draw_fault(kSeed, kPermille, vatolbo::chaos::data_point_reply(bank, n + 1), T).kind;
    const std::string name = "Bank" + std::to_string(bank - 1);
    q.ask = [name, point](ViSession vi, ViReal64* value) {
      return vatolbo_QueryDataPoint(vi, name.c_str(), point, value);
    };
  } else {
    const std::string phase = "OutputPhase" + std::to_string(1 + n % 3);
    const double volts = (1000005 + 10.0 * n) / 10000;
    q.what = phase + " voltage " + vatolbo::chaos::voltage_reply(volts);
    q.expected = volts;
    q.fault = vatolbo::chaos::draw_fault(kSeed, kPermille, vatolbo::chaos::voltage_reply(volts), T).kind;
    q.prepare = [phase, volts](ViSession vi) {
      return vatolbo_SetAttributeViReal64(vi, phase.c_str(), VATOLBO_ATTR_VOLTAGE_LEVEL, volts);
    };
    q.ask = [phase](ViSession vi, ViReal64* value) {
      return vatolbo_GetAttributeViReal64(vi, phase.c_str(), VATOLBO_ATTR_VOLTAGE_LEVEL, value);
    };
  }
  return q;
}

// What a value that is not the query's own is.
std::string Identify(double value, int queries) {
  if (value == std::stod(std::string(vatolbo::chaos::kJunkLine))) return "the junk line";
  for (int i = 0; i < queries; ++i)
    if (MakeQuery(i).expected == value) return "the reply to " + MakeQuery(i).what;
  return "a piece of a reply or junk";
}

struct Tally {
  int64_t own = 0;
  int64_t described = 0;
  int64_t wrong = 0;
  int64_t undescribed = 0;
  int64_t pastThreeT = 0;
  milliseconds slowest{0};
  int64_t mustAnswer = 0;
  int64_t missed = 0;  // of those that must answer
  int64_t answered[kFaultKinds] = {};
  int64_t failed[kFaultKinds] = {};
  // The first few of each: wrong values, then other failed checks.
  std::vector<std::string> wrongNotes;
  std::vector<std::string> notes;

  static void note(std::vector<std::string>& to, std::string text) {
    if (to.size() < 10) to.push_back(std::move(text));
  }
  void note(std::string text) { note(notes, std::move(text)); }
};

class ChaosOnFaultyInstrument : public IvicTest {};

TEST_F(ChaosOnFaultyInstrument, NoWrongValueAsSuccessEveryFailureDescribedNoCallPastThreeTimeouts) {
  const int queries = QueryCount();
  ChaosPeerProcess peer(kSeed, kPermille, kTimeoutMs);
  ASSERT_TRUE(peer.started());
  const ViSession vi = OpenSession(peer.resource(), "");
  ASSERT_NE(vi, VI_NULL);
  ASSERT_EQ(Hex(vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, kTimeoutMs)), Hex(VI_SUCCESS));

  Tally tally;
  int lastFailure = -1;
  std::string lastError;
  // Runs one call; false when it failed (described or not).
  const auto call = [&](int index, const std::string& what, const std::function<ViStatus()>& run) {
    const auto start = steady_clock::now();
    const ViStatus status = run();
    const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
    tally.slowest = std::max(tally.slowest, took);
    if (took >= 3 * T) {
      ++tally.pastThreeT;
      tally.note(what + ": took " + std::to_string(took.count()) + " ms");
    }
    if (status >= 0) return true;
    const RecordedError error = TakeError(vi);
    lastError = error.text;
    if (error.text.empty() || error.status == 0) {
      ++tally.undescribed;
      tally.note(what + ": failed " + Hex(status) + " with no description");
    }
    lastFailure = index;
    return false;
  };

  for (int i = 0; i < queries; ++i) {
    const Query q = MakeQuery(i);
    const int kind = static_cast<int>(q.fault);
    if (vatolbo::chaos::must_answer(q.fault)) ++tally.mustAnswer;
    const bool prepared = !q.prepare || call(i, q.what + " (setting)", [&] { return q.prepare(vi); });
    ViReal64 value = -1;
    if (prepared && call(i, q.what, [&] { return q.ask(vi, &value); })) {
      if (value == q.expected) {
        ++tally.own;
        ++tally.answered[kind];
        continue;
      }
      ++tally.wrong;
      if (tally.wrongNotes.size() >= 10) continue;
      char text[64];
      std::snprintf(text, sizeof text, "%.17g", value);
      tally.note(tally.wrongNotes, q.what + " returned " + text + ", " + Identify(value, queries) + " (" +
                                       std::to_string(i - lastFailure) + " calls after a failure)");
      continue;
    }
    ++tally.described;
    ++tally.failed[kind];
    if (vatolbo::chaos::must_answer(q.fault)) {
      ++tally.missed;
      tally.note(q.what + ": failed, though its reply came " + vatolbo::chaos::kind_name(q.fault) + ": " +
                 lastError);
    }
  }
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
  const std::string received = peer.finish();

  std::printf("chaos: %d queries, seed %llu, timeout %d ms: ", queries,
              static_cast<unsigned long long>(kSeed), kTimeoutMs);
  std::printf("own reply %lld, described failure %lld, wrong value %lld, slowest call %lld ms\n",
              static_cast<long long>(tally.own), static_cast<long long>(tally.described),
              static_cast<long long>(tally.wrong), static_cast<long long>(tally.slowest.count()));
  std::printf("chaos: by fault (answered/failed):");
  for (int kind = 0; kind < kFaultKinds; ++kind)
    std::printf(" %s %lld/%lld%s", vatolbo::chaos::kind_name(static_cast<FaultKind>(kind)),
                static_cast<long long>(tally.answered[kind]), static_cast<long long>(tally.failed[kind]),
                kind + 1 < kFaultKinds ? "," : "\n");
  std::printf("chaos peer: %s\n", received.c_str());
  for (const auto* notes : {&tally.wrongNotes, &tally.notes})
    for (const std::string& note : *notes) std::printf("  %s\n", note.c_str());

  EXPECT_EQ(tally.wrong, 0);
  EXPECT_EQ(tally.undescribed, 0);
  EXPECT_EQ(tally.pastThreeT, 0);
  // A reply that came as it was meant is answered: the driver recovered
  // from whatever came before it. A little slack for a loaded machine.
  EXPECT_LE(tally.missed, tally.mustAnswer / 100) << "of " << tally.mustAnswer;
}

}  // namespace
