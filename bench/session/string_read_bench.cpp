// Replies read as strings, the bytes widened to UTF-16 on the way.
//
// A text reply of 64 MiB of printable ASCII and its line feed, sent at once
// by the minimal server in its own process, read back to back in turns:
// through the system interface's WriteString and ReadString, through the
// session's WriteStringNoPoll and ReadStringNoPoll into a BSTR (which
// leaves the line feed out), and through the anchor, a raw client that
// widens each piece it receives into a fresh string whose memory is plain
// or on huge pages (bench/session/raw_text_read.h), the faster of the two.
// Each side's string is fresh and freed before the next read, over several
// connections in turns; page faults are counted. Every side reads a unit
// of each page of what it got, as a caller reads it: a cost the storage
// leaves for its first use counts. The first read of a fresh process is
// bench/session/first_read_bench.cpp.
//
// The endless reply: 2^29 bytes of a reply that never ends, read by count
// through the IO object of the direct I/O members as a string (ReadString)
// and, the anchor, as bytes (Read), in turns, unpinned: pinned, the peer's
// sending shares the client's CPU. The timeout is 10 s, so that a loaded
// machine still brings the bytes within it; a read ends by its count
// either way. Both read a byte of each page of what they got.
//
// The deadline: the same reads of Count 2^29 at a timeout of 20 ms and of
// 100 ms, which they meet, the peer sending without end: how long past its
// deadline the string read ends, against the byte read. The query is sent
// (on a new connection: a read that timed out leaves its line suspect)
// before the read's clock starts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/fresh_reads.h"
#include "bench/interleave.h"
#include "bench/session/direct_io.h"
#include "bench/session/peer_clients.h"
#include "bench/session/raw_text_read.h"
#include "bench/table_row.h"
#include "platform/bstr.h"
#include "platform/safearray.h"
#include "platform/visa/visa_constants.h"
#include "status/system_interfaces.h"

namespace {

using session_bench::FreshUnits;
using session_bench::kTextBytes;
using session_bench::ReadEachPage;
using session_bench::UnitMemory;
constexpr auto kReplyBytes = static_cast<size_t>(kTextBytes) + 1;
enum SideIndex : size_t { kSystem, kSession, kRawPlain, kRawHuge };
constexpr int kSets = 3;

void TextReplyRow(benchmark::State& state, bool pinned) {
  bench::PinningScope pinning(pinned);
  const auto sets = session_bench::ClientSets(kSets);
  if (sets.empty()) return state.SkipWithError("no connection");
  std::vector<ComPtr<IVarndelTolboSystem>> systems;
  for (const auto& set : sets) {
    systems.push_back(set->driver.Root<IVarndelTolboSystem>());
    if (!systems.back()) return state.SkipWithError("no system interface");
  }
  const std::string query = session_bench::kTextQuery;
  const std::string command = query + "\n";
  const BStr commandText = BStr::FromUtf8(command);

  // The i-th read of a batch goes through set i.
  const auto system = [&](int i, BStr& text) {
    IVarndelTolboSystem* io = systems[size_t(i % kSets)].Get();
    return SUCCEEDED(io->WriteString(commandText)) && SUCCEEDED(io->ReadString(text.Receive())) &&
           text.Length() == kReplyBytes;
  };
  const auto noPoll = [&](int i, BStr& text) {
    session_bench::StandaloneSession& session = sets[size_t(i % kSets)]->session;
    return SUCCEEDED(session->WriteStringNoPoll(query, true, 10000)) &&
           SUCCEEDED(session->ReadStringNoPoll(text.Receive(), 10000)) && text.Length() == kTextBytes;
  };
  std::vector<char> piece(64 << 10);
  const auto raw = [&](UnitMemory memory) {
    return [&, memory](int i, FreshUnits& text) {
      return session_bench::RawTextRead(sets[size_t(i % kSets)]->raw.fd(), command, kReplyBytes, piece, memory,
                                        text);
    };
  };
  {
    BStr fromSystem, fromSession;
    FreshUnits fromRaw;
    if (!system(0, fromSystem) || !noPoll(0, fromSession) || !raw(UnitMemory::kPlain)(0, fromRaw) ||
        fromSystem.View() != std::u16string_view(&fromRaw[0], kReplyBytes) ||
        fromSession.View() != fromSystem.View().substr(0, kTextBytes))
      return state.SkipWithError("the first reads failed or differ");
  }

  // Each page of a string read once, as a caller reads it.
  size_t sum = 0;
  const auto readPages = [&sum](size_t units) {
    return [&sum, units](auto& text) { sum += ReadEachPage(&text[0], units * sizeof(char16_t)); };
  };
  bench::Interleaving turns(
      {
          {"system", bench::FreshReads<BStr>(system, readPages(kReplyBytes))},
          {"session", bench::FreshReads<BStr>(noPoll, readPages(kTextBytes))},
          {"raw_plain", bench::FreshReads<FreshUnits>(raw(UnitMemory::kPlain), readPages(kReplyBytes))},
          {"raw_huge", bench::FreshReads<FreshUnits>(raw(UnitMemory::kHuge), readPages(kReplyBytes))},
      },
      kSets);
  if (!bench::RunRounds(state, turns, 2)) return;
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(state.iterations() * kSets * kTextBytes);

  const session_bench::FasterAnchor faster = session_bench::Faster(turns, kRawPlain, kRawHuge);
  const std::string anchor =
      std::string("raw client widening each piece into a fresh string, ") + faster.memory + " (the faster)";
  const auto figure = [&](SideIndex ours) {
    char other[64];
    const size_t slower = faster.side == kRawPlain ? kRawHuge : kRawPlain;
    std::snprintf(other, sizeof other, "; against %s %.2fx", slower == kRawPlain ? "plain memory" : "huge pages",
                  turns.WallRatio(ours, slower));
    return bench_table::TimesAndFaults(turns.WallRatio(ours, faster.side), turns.Faults(ours),
                                       turns.Faults(faster.side), "read") +
           other;
  };
  bench_table::SetRatio(
      "text reply of 64 MiB, ASCII, read as a string through the system interface (ReadString)", anchor,
      "<= 1.3x", pinned, figure(kSystem));
  bench_table::SetRatio(
      "text reply of 64 MiB, ASCII, read as a string through the session (WriteStringNoPoll + "
      "ReadStringNoPoll)",
      anchor, "<= 1.3x", pinned, figure(kSession));
}
BENCHMARK_CAPTURE(TextReplyRow, pinned, true)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextReplyRow, unpinned, false)->Iterations(8)->Unit(benchmark::kMillisecond);

constexpr LONG kEndlessCount = LONG{1} << 29;

// A driver on the endless peer, its IO object at a timeout, and the query
// that starts the reply.
class EndlessIo {
 public:
  explicit EndlessIo(LONG timeoutMs)
      : driver_(session_bench::EndlessPeer().resource()),
        io_(driver_.ok() ? session_bench::DirectIoOf(driver_, timeoutMs) : nullptr) {}
  IMessage* io() const { return io_.Get(); }
  bool Ask() const {
    LONG written = 0;
    return SUCCEEDED(io_->WriteString(command_, &written));
  }

 private:
  bench::InitializedDriver driver_;
  ComPtr<IMessage> io_;
  BStr command_ = BStr::FromUtf8(std::string(session_bench::kEndlessQuery) + "\n");
};

void EndlessReplyRow(benchmark::State& state, bool pinned) {
  bench::PinningScope pinning(pinned);
  const EndlessIo endless(10000);
  IMessage* const io = endless.io();
  if (!io) return state.SkipWithError("no IO object");
  const auto ask = [&] { return endless.Ask(); };
  size_t sum = 0;
  std::vector<bench::Side> sides{
      {"read_string", bench::Timed([&](int n) {
         for (int i = 0; i < n; ++i) {
           BStr text;
           if (!ask() || io->ReadString(kEndlessCount, text.Receive()) != VISA_S_MAX_CNT ||
               text.Length() != static_cast<UINT>(kEndlessCount))
             return false;
           sum += ReadEachPage(text.Get(), SysStringByteLen(text));
         }
         return true;
       })},
      {"read", bench::Timed([&](int n) {
         for (int i = 0; i < n; ++i) {
           SafeArray bytes;
           if (!ask() || io->Read(kEndlessCount, bytes.Receive()) != VISA_S_MAX_CNT ||
               SafeArrayElementCount(bytes) != static_cast<ULONGLONG>(kEndlessCount))
             return false;
           sum += ReadEachPage(bytes.Get()->pvData, static_cast<size_t>(kEndlessCount));
         }
         return true;
       })},
  };
  bench::Interleaving turns(std::move(sides), 1);
  if (!bench::RunRounds(state, turns, 1)) return;
  benchmark::DoNotOptimize(sum);
  char figure[128];
  std::snprintf(figure, sizeof figure, "%s [s: %.2f ours, %.2f anchor]",
                bench_table::Times(turns.WallRatio(0, 1)).c_str(), turns.Wall(0), turns.Wall(1));
  bench_table::SetRatio(
      "2^29 bytes of an endless reply read by count as a string (ReadString of the IO object, "
      "timeout 10 s), ASCII",
      "Read of the same bytes", "<= 1.5x and <= 2.5 s", pinned, figure);
}
BENCHMARK_CAPTURE(EndlessReplyRow, unpinned, false)->Iterations(3)->Unit(benchmark::kMillisecond);

// A batch of reads that each meet their deadline: the query is sent
// untimed, then `read()` is timed and must time out.
bench::Batch ReadsToTheDeadline(const std::function<bool()>& ask, const std::function<HRESULT()>& read) {
  return [=](int count, bench::BatchTimes& times) {
    times.wall = 0;
    for (int i = 0; i < count; ++i) {
      if (!ask()) return false;
      const double start = bench::WallSeconds();
      const HRESULT hr = read();
      times.wall += bench::WallSeconds() - start;
      if (hr != VISA_E_TMO) return false;
    }
    return true;
  };
}

void DeadlineRow(benchmark::State& state, LONG timeoutMs) {
  bench::PinningScope pinning(false);
  const EndlessIo endless(timeoutMs);
  IMessage* const io = endless.io();
  if (!io) return state.SkipWithError("no IO object");
  const auto ask = [&] { return endless.Ask(); };
  bench::Interleaving turns({{"read_string", ReadsToTheDeadline(ask,
                                                                [&] {
                                                                  BStr text;
                                                                  return io->ReadString(kEndlessCount,
                                                                                        text.Receive());
                                                                })},
                             {"read", ReadsToTheDeadline(ask,
                                                         [&] {
                                                           SafeArray bytes;
                                                           return io->Read(kEndlessCount, bytes.Receive());
                                                         })}},
                            1);
  if (!bench::RunRounds(state, turns, 1)) return;
  const double deadline = timeoutMs * 1e-3;
  char figure[128];
  std::snprintf(figure, sizeof figure, "%s [ms past the deadline: %.1f ours, %.1f anchor]",
                bench_table::Times(turns.WallRatio(0, 1)).c_str(), (turns.Wall(0) - deadline) * 1e3,
                (turns.Wall(1) - deadline) * 1e3);
  bench_table::SetRatio("string read that fails at its deadline of " + std::to_string(timeoutMs) +
                            " ms, a reply without end (ReadString of the IO object, Count 2^29), ASCII",
                        "Read of the same reply", "within 3 ms past the deadline of the anchor's", false, figure);
}
BENCHMARK_CAPTURE(DeadlineRow, unpinned_20ms, 20)->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DeadlineRow, unpinned_100ms, 100)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
