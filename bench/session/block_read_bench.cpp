// A definite-length block of big-endian int16 values (line feeds among the
// data) read with "%$Shb" from the minimal server in its own process, in
// turns: through the member QueryUserData of a waveform bank of a driver,
// through the session's WriteStringNoPoll and ReadBinaryBlockNoPoll, and
// through the anchor, a raw client that receives into a new array and
// swaps what lands as it lands (bench/raw_block.h); and the anchor with
// its receives cut to 256 KiB, a figure of its own (raw_256k_us). One
// untimed read of each first, whose values must agree.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/initialized_driver.h"
#include "bench/interleave.h"
#include "bench/raw_block.h"
#include "bench/session/session_peers.h"
#include "bench/session/standalone_session.h"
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

void BlockRow(benchmark::State& state, int64_t bytes, bool pinned) {
  bench::PinningScope pinning(pinned);
  bench::PeerProcess& peer = session_bench::MinimalPeer();
  bench::InitializedDriver driver(peer.resource());
  ComPtr<IVarndelTolboWaveformBank> bank;
  if (const auto banks = driver.Root<IVarndelTolboWaveformBanks>())
    banks->get_Item(BStr::FromUtf8(session_bench::BlockBank(bytes)), bank.ReleaseAndGetAddressOf());
  session_bench::StandaloneSession session(peer.resource());
  bench::RawConnection raw(peer.port()), rawPieces(peer.port());
  if (!bank || !session.ok() || raw.fd() < 0 || rawPieces.fd() < 0) return state.SkipWithError("no connection");
  const std::string query = session_bench::BlockQuery(bytes);
  const std::string command = query + "\n";
  const auto count = static_cast<ULONGLONG>(bytes / 2);

  const auto member = [&](SafeArray& array) {
    return SUCCEEDED(bank->QueryUserData(array.Receive())) && SafeArrayElementCount(array) == count;
  };
  const auto noPoll = [&](SafeArray& array) {
    return SUCCEEDED(session->WriteStringNoPoll(query, true, 10000)) &&
           SUCCEEDED(session->ReadBinaryBlockNoPoll(array.Receive(), IoElementInt16, false, true, 10000)) &&
           SafeArrayElementCount(array) == count;
  };
  SafeArray fromMember, fromSession;
  bench::Int16Block fromRaw;
  if (!member(fromMember) || !noPoll(fromSession) || !bench::RawBlockQuery(raw.fd(), command, fromRaw) ||
      !SameValues(fromMember, fromRaw) || !SameValues(fromSession, fromRaw))
    return state.SkipWithError("the first reads failed or differ");

  const int batch = bytes >= session_bench::kLargeBlockBytes ? 1 : 8;
  bench::Interleaving turns(
      {
          {"member", bench::Timed([&](int n) {
             for (int i = 0; i < n; ++i)
               if (!member(fromMember)) return false;
             return true;
           })},
          {"session", bench::Timed([&](int n) {
             for (int i = 0; i < n; ++i)
               if (!noPoll(fromSession)) return false;
             return true;
           })},
          {"raw", bench::Timed([&](int n) {
             for (int i = 0; i < n; ++i)
               if (!bench::RawBlockQuery(raw.fd(), command, fromRaw)) return false;
             return true;
           })},
          {"raw_256k", bench::Timed([&](int n) {
             for (int i = 0; i < n; ++i)
               if (!bench::RawBlockQuery(rawPieces.fd(), command, fromRaw, size_t{256} << 10)) return false;
             return true;
           })},
      },
      batch);
  if (!bench::RunRounds(state, turns)) return;
  state.SetBytesProcessed(state.iterations() * batch * bytes);
  state.counters["raw_256k/raw"] = turns.WallRatio(kRawPieces, kRaw);

  const std::string size = std::to_string(bytes >> 20) + " MiB";
  const char* anchor = "raw recv into place + vectorised swap as it lands";
  using bench_table::SetRatio;
  using bench_table::Times;
  SetRatio("int16 block \"%$Shb\" of " + size + " through the member QueryUserData", anchor, "<= 1.1x", pinned,
           Times(turns.WallRatio(kMember, kRaw)));
  SetRatio("int16 block \"%$Shb\" of " + size + " through the session (WriteStringNoPoll + ReadBinaryBlockNoPoll)",
           anchor, "<= 1.1x", pinned, Times(turns.WallRatio(kSession, kRaw)));
}
BENCHMARK_CAPTURE(BlockRow, large_pinned, session_bench::kLargeBlockBytes, true)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlockRow, large_unpinned, session_bench::kLargeBlockBytes, false)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlockRow, small_pinned, session_bench::kSmallBlockBytes, true)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
