// A definite-length block of 16 MiB of big-endian int16 values (line
// feeds among the data) read with "%$Shb" from the minimal server in its
// own process, in turns: through the member QueryUserData of a waveform
// bank of a driver, through the session's WriteStringNoPoll and
// ReadBinaryBlockNoPoll, and through the anchor, a raw client that
// receives into a new array and swaps what lands as it lands
// (bench/raw_block.h); and the anchor with its receives cut to 256 KiB on
// the same sockets, a figure of its own (raw_256k_us). Every side gets a
// fresh array for each read and frees it before the next, as the driver
// hands one out, so that no side holds memory the others' reads find or
// miss; the page faults per read of every side are counted and printed.
// One untimed read of each first, whose values must agree.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/fresh_reads.h"
#include "bench/interleave.h"
#include "bench/raw_block.h"
#include "bench/session/peer_clients.h"
#include "bench/table_row.h"
#include "platform/safearray.h"
#include "sequence/waveform_bank_interfaces.h"

namespace {

enum SideIndex : size_t { kMember, kSession, kRaw, kRawPieces };

// The array's elements equal the anchor's.
bool SameValues(SAFEARRAY* array, const bench::Int16Block& block) {
  void* data = nullptr;
  if (SafeArrayElementCount(array) != block.count || FAILED(SafeArrayAccessData(array, &data))) return false;
  const bool same = std::memcmp(data, block.values.get(), 2 * block.count) == 0;
  SafeArrayUnaccessData(array);
  return same;
}

constexpr int kSets = 3;

void BlockRow(benchmark::State& state, bool pinned) {
  bench::PinningScope pinning(pinned);
  const auto sets = session_bench::ClientSets(kSets);
  if (sets.empty()) return state.SkipWithError("no connection");
  std::vector<ComPtr<IVarndelTolboWaveformBank>> banks;
  for (const auto& set : sets) {
    banks.push_back(set->driver.WaveformBank(session_bench::kBlockBank));
    if (!banks.back()) return state.SkipWithError("no waveform bank");
  }
  const std::string query = session_bench::kBlockQuery;
  const std::string command = query + "\n";
  const auto count = static_cast<ULONGLONG>(session_bench::kBlockBytes / 2);

  // The i-th read of a batch goes through set i, into `array` (empty before).
  const auto member = [&](int i, SafeArray& array) {
    return SUCCEEDED(banks[size_t(i % kSets)]->QueryUserData(array.Receive())) &&
           SafeArrayElementCount(array) == count;
  };
  const auto noPoll = [&](int i, SafeArray& array) {
    session_bench::StandaloneSession& session = sets[size_t(i % kSets)]->session;
    return SUCCEEDED(session->WriteStringNoPoll(query, true, 10000)) &&
           SUCCEEDED(session->ReadBinaryBlockNoPoll(array.Receive(), IoElementInt16, false, true, 10000)) &&
           SafeArrayElementCount(array) == count;
  };
  const auto raw = [&](int i, bench::Int16Block& block, size_t piece) {
    return bench::RawBlockQuery(sets[size_t(i % kSets)]->raw.fd(), command, block, piece) && block.count == count;
  };
  {
    SafeArray fromMember, fromSession;
    bench::Int16Block fromRaw;
    if (!member(0, fromMember) || !noPoll(0, fromSession) || !raw(0, fromRaw, SIZE_MAX) ||
        !SameValues(fromMember, fromRaw) || !SameValues(fromSession, fromRaw))
      return state.SkipWithError("the first reads failed or differ");
  }

  bench::Interleaving turns(
      {
          {"member", bench::FreshReads<SafeArray>(member)},
          {"session", bench::FreshReads<SafeArray>(noPoll)},
          {"raw", bench::FreshReads<bench::Int16Block>(
                      [&](int i, bench::Int16Block& b) { return raw(i, b, SIZE_MAX); })},
          {"raw_256k", bench::FreshReads<bench::Int16Block>(
                           [&](int i, bench::Int16Block& b) { return raw(i, b, size_t{256} << 10); })},
      },
      kSets);
  // Every connection's receive window grows on its first 32 MiB.
  if (!bench::RunRounds(state, turns, 2)) return;
  state.SetBytesProcessed(state.iterations() * kSets * session_bench::kBlockBytes);
  state.counters["raw_256k/raw"] = turns.WallRatio(kRawPieces, kRaw);

  const char* anchor = "raw recv into a fresh array + vectorised swap as it lands";
  const auto figure = [&](SideIndex ours) {
    return bench_table::TimesAndFaults(turns.WallRatio(ours, kRaw), turns.Faults(ours), turns.Faults(kRaw), "read");
  };
  bench_table::SetRatio("int16 block \"%$Shb\" of 16 MiB through the member QueryUserData", anchor, "<= 1.1x",
                        pinned, figure(kMember));
  bench_table::SetRatio(
      "int16 block \"%$Shb\" of 16 MiB through the session (WriteStringNoPoll + ReadBinaryBlockNoPoll)", anchor,
      "<= 1.1x", pinned, figure(kSession));
}
BENCHMARK_CAPTURE(BlockRow, pinned, true)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlockRow, unpinned, false)->Iterations(12)->Unit(benchmark::kMillisecond);

}  // namespace
