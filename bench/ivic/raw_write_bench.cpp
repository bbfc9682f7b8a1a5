// A raw write of 16 MiB through the C API of libvatolbo.so.1
// (vatolbo_viWrite) to a peer in its own process that reads all it gets, in
// turns with the anchor: a raw socket's send of the same bytes to the same
// peer. The bytes are program messages of 64 KiB of digits and commas, no
// query among them, so that the peer answers nothing and reads both sides
// alike; the write follows every message that goes out, as a raw write
// does, and takes the caller's bytes as they are.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/c_session.h"
#include "bench/cpu_pin.h"
#include "bench/interleave.h"
#include "bench/peer_process.h"
#include "bench/raw_socket.h"
#include "bench/table_row.h"
#include "include/vatolbo.h"

namespace {

constexpr std::size_t kWriteBytes = std::size_t{16} << 20;
constexpr std::size_t kMessageBytes = std::size_t{64} << 10;

std::vector<ViByte> WriteData() {
  std::vector<ViByte> data(kWriteBytes);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = (i + 1) % kMessageBytes == 0 ? '\n' : static_cast<ViByte>("0123456789,"[i % 11]);
  return data;
}

bench::PeerProcess& ReadingPeer() {
  static bench::PeerProcess peer([](const std::function<void(uint16_t)>& report) {
    bench::MinimalAnswers answers;
    answers.other = "0\n";
    answers.byPrefix.emplace_back("*IDN?", "Varndel,TOL1000BO,0,1.0\n");
    bench::ServeMinimal(report, answers);
  });
  return peer;
}

void RawWriteRow(benchmark::State& state, bool pinned) {
  bench::PinningScope pinning(pinned);
  bench::PeerProcess& peer = ReadingPeer();
  if (peer.port() == 0) return state.SkipWithError("no peer");
  const bench::CSession c(peer.resource());
  const bench::RawConnection raw(peer.port());
  if (c.vi() == VI_NULL || raw.fd() < 0) return state.SkipWithError("no connection");
  std::vector<ViByte> data = WriteData();
  const ViSession vi = c.vi();
  std::vector<bench::Side> sides;
  sides.push_back({"c_viWrite", bench::Timed([&](int n) {
                     for (int i = 0; i < n; ++i) {
                       ViInt64 sent = 0;
                       if (vatolbo_viWrite(vi, static_cast<ViInt64>(data.size()), data.data(), &sent) !=
                               VI_SUCCESS ||
                           sent != static_cast<ViInt64>(data.size()))
                         return false;
                     }
                     return true;
                   })});
  sides.push_back(
      {"raw_send", bench::Timed([&](int n) {
         for (int i = 0; i < n; ++i)
           if (!bench::SendWhole(raw.fd(), reinterpret_cast<const char*>(data.data()), data.size()))
             return false;
         return true;
       })});
  bench::Interleaving turns(std::move(sides), 2);
  if (!bench::RunRounds(state, turns, 3)) return;
  bench_table::SetRatio("C raw write of 16 MiB (vatolbo_viWrite) to a peer that reads", "raw socket send",
                        "<= 1.3x", pinned, bench_table::Times(turns.WallRatio(0, 1)));
}
BENCHMARK_CAPTURE(RawWriteRow, pinned, true)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RawWriteRow, unpinned, false)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
