// Thousands of queries through the C functions against an instrument in its
// own process that answers each query once and in order, but gives a
// seeded random few of its replies a fault: late, split, cut short,
// coalesced with a junk line, garbled, empty, endless, huge, silent, closed
// mid-reply, reset, refused with its rest late.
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
// Several threads share the session. Every fourth data point is asked raw:
// vatolbo_viWrite of the query, then vatolbo_viRead until the line feed,
// the exchange held with vatolbo_LockSession, as a client of its own would
// do beside the driver's calls; every second of those is only written, its
// reply left unread, which must answer no later query; of the others, half
// are written twice in one write and read once (the second reply is owed
// and must answer no later query), and half go out in two writes (one
// message). A third of the replies read are read on after a timeout,
// keeping each read's bytes, and a third at a timeout of 0. The other data points are asked without
// the lock: each call is one unit by itself. A voltage's setting and query
// hold the lock, as the value set is the one read back. Where a query holds
// the lock, it holds it for the reading of its errors too, so that a
// recorded error is its own and must describe its failure, and the call
// takes no more than three timeouts; an error read without the lock may be
// another thread's, and a call without it may first wait for another
// thread's unit.
//
// VATOLBO_CHAOS_QUERIES sets the number of queries (make chaos: 20,000).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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
constexpr int kThreads = 4;
// A raw reply is read in pieces of this size, up to the largest reply the
// peer sends.
constexpr ViInt32 kRawPiece = 64 << 10;
constexpr size_t kRawReplyAtMost = size_t{8} << 20;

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
  std::string raw;                             // the command of a raw exchange, when it is one
  bool leftUnread = false;                      // the raw query is written and its reply not read
  bool twice = false;                           // the raw query written twice in one write, one reply read
  bool split = false;                           // the raw query written in two pieces
  // How a raw reply is read: to its end; reading on after a timeout, each
  // read's bytes kept; or at a timeout of 0, reading on while it comes.
  enum class ReadMode { ToTheEnd, OnAfterTimeout, AtTimeoutZero } readMode = ReadMode::ToTheEnd;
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
    if (n % 4 == 3) {
      q.leftUnread = n % 8 == 7;
      q.twice = n % 16 == 3;
      q.split = n % 16 == 11;
      q.readMode = static_cast<Query::ReadMode>(n / 16 % 3);
      q.what += q.leftUnread ? " (raw, left unread)"
                : q.twice    ? " (raw, asked twice in one write, read once)"
                : q.split    ? " (raw, in two writes)"
                             : " (raw)";
      if (!q.leftUnread && q.readMode == Query::ReadMode::OnAfterTimeout) q.what += " (read on after a timeout)";
      if (!q.leftUnread && q.readMode == Query::ReadMode::AtTimeoutZero) q.what += " (read at timeout 0)";
      q.raw = "WAVE:DATA:POIN? " + std::to_string(bank) + "," + std::to_string(n + 1) + "\n";
    }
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

// A raw reply as a number: digits and a point, then the line feed; false
// for anything else.
bool ParseRawReply(const std::string& reply, double* value) {
  if (reply.size() < 2 || reply.back() != '\n') return false;
  const std::string text = reply.substr(0, reply.size() - 1);
  if (text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

struct Tally {
  int64_t own = 0;
  int64_t described = 0;
  int64_t wrong = 0;
  int64_t undescribed = 0;
  int64_t pastThreeT = 0;
  milliseconds slowest{0};
  int64_t leftUnread = 0;  // raw queries written and not read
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
  std::mutex tallyMutex;
  std::atomic<int> lastFailure{-1};
  // Runs one call; false when it failed (described or not). The caller
  // holds the session lock, so the error read is the call's own.
  const auto call = [&](int index, const std::string& what, const std::function<ViStatus()>& run,
                        std::string* error, bool locked = true) {
    const auto start = steady_clock::now();
    const ViStatus status = run();
    const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
    const RecordedError recorded = status < 0 ? TakeError(vi) : RecordedError{};
    const std::lock_guard lock(tallyMutex);
    // A call without the lock may first wait for another thread's unit.
    if (locked) tally.slowest = std::max(tally.slowest, took);
    if (locked && took >= 3 * T) {
      ++tally.pastThreeT;
      tally.note(what + ": took " + std::to_string(took.count()) + " ms");
    }
    if (status >= 0) return true;
    *error = recorded.text;
    if (locked && (recorded.text.empty() || recorded.status == 0)) {
      ++tally.undescribed;
      tally.note(what + ": failed " + Hex(status) + " with no description");
    }
    lastFailure = index;
    return false;
  };
  // A raw reply read to the line feed. A message that is no number is not
  // the reply: the client reads the next one, as the driver, which refuses
  // such a reply, reads the next command's on a fresh line. Until a read
  // fails (the timeout), or, reading on, a few timeouts later: a read that
  // times out hands over nothing, and the bytes it took come with the next.
  const auto readReply = [&](int index, const Query& q, ViReal64* value, std::string* error) {
    const bool zero = q.readMode == Query::ReadMode::AtTimeoutZero;
    int timeoutsLeft = zero ? 3 * kTimeoutMs / 5 : q.readMode == Query::ReadMode::OnAfterTimeout ? 2 : 0;
    std::vector<ViByte> piece(kRawPiece);
    ViInt64 count = 0;
    for (int message = 0; message < 4; ++message) {
      std::string reply;
      ViStatus status = VI_SUCCESS_MAX_CNT;
      while (status == VI_SUCCESS_MAX_CNT && reply.size() < kRawReplyAtMost) {
        count = 0;
        if (!call(index, q.what + " (read)", [&] {
              return status = vatolbo_viRead(vi, kRawPiece, piece.data(), &count);
            }, error)) {
          if (status != VATOLBO_ERROR_IO_TIMEOUT || timeoutsLeft-- <= 0) return false;
          EXPECT_EQ(count, 0) << q.what << ": a read that timed out handed bytes over";
          if (zero) std::this_thread::sleep_for(milliseconds(5));
          status = VI_SUCCESS_MAX_CNT;
          continue;
        }
        reply.append(piece.begin(), piece.begin() + count);
      }
      if (ParseRawReply(reply, value)) return true;
      *error = "a raw reply that is no number: " + reply.substr(0, 40);
    }
    return false;
  };
  // The raw exchange: the query written, its reply read to the line feed.
  const auto rawExchange = [&](int index, const Query& q, ViReal64* value, std::string* error) {
    ViInt64 count = 0;
    const std::string text = q.twice ? q.raw + q.raw : q.raw;
    const size_t cut = q.split ? text.size() / 2 : text.size();
    for (const std::string& part : {text.substr(0, cut), text.substr(cut)}) {
      if (part.empty()) continue;
      std::vector<ViByte> command(part.begin(), part.end());
      if (!call(index, q.what + " (write)", [&] {
            return vatolbo_viWrite(vi, static_cast<ViInt64>(command.size()), command.data(), &count);
          }, error))
        return false;
    }
    if (q.leftUnread) return true;
    const bool zero = q.readMode == Query::ReadMode::AtTimeoutZero;
    if (zero) vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, 0);
    const bool read = readReply(index, q, value, error);
    if (zero) vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, kTimeoutMs);
    return read;
  };

  std::atomic<int> next{0};
  const auto worker = [&] {
    for (int i = next++; i < queries; i = next++) {
      const Query q = MakeQuery(i);
      const int kind = static_cast<int>(q.fault);
      ViReal64 value = -1;
      std::string error;
      const bool locked = q.prepare || !q.raw.empty();
      ViBoolean held = VI_FALSE;
      if (locked) {
        ASSERT_EQ(vatolbo_LockSession(vi, &held), VI_SUCCESS);
      }
      const bool prepared = !q.prepare || call(i, q.what + " (setting)", [&] { return q.prepare(vi); }, &error);
      const bool answered =
          prepared && (q.raw.empty() ? call(i, q.what, [&] { return q.ask(vi, &value); }, &error, locked)
                                     : rawExchange(i, q, &value, &error));
      if (locked) {
        ASSERT_EQ(vatolbo_UnlockSession(vi, &held), VI_SUCCESS);
      }
      const std::lock_guard lock(tallyMutex);
      if (answered && q.leftUnread) {
        ++tally.leftUnread;
        continue;
      }
      if (vatolbo::chaos::must_answer(q.fault)) ++tally.mustAnswer;
      if (answered) {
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
                                         std::to_string(i - lastFailure) + " queries after a failure)");
        continue;
      }
      ++tally.described;
      ++tally.failed[kind];
      if (vatolbo::chaos::must_answer(q.fault)) {
        ++tally.missed;
        tally.note(q.what + ": failed, though its reply came " + vatolbo::chaos::kind_name(q.fault) + ": " + error);
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
  const std::string received = peer.finish();

  std::printf("chaos: %d queries (every fourth data point raw: half of those left unread, a quarter asked twice in one write and read once, a quarter written in two pieces; of those read, a third read on after a timeout, a third at timeout 0), %d threads, seed %llu, timeout %d ms: ", queries,
              kThreads, static_cast<unsigned long long>(kSeed), kTimeoutMs);
  std::printf("own reply %lld, described failure %lld, wrong value %lld, raw queries left unread %lld, "
              "slowest call %lld ms\n",
              static_cast<long long>(tally.own), static_cast<long long>(tally.described),
              static_cast<long long>(tally.wrong), static_cast<long long>(tally.leftUnread),
              static_cast<long long>(tally.slowest.count()));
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
