// One query ("VOLT? (@1)" and its number) over loopback against the
// minimal server in its own process, in batches that take turns: the
// member get_VoltageLevel on the item OutputPhase1 of a driver, the
// session's Queryf "%lf", a plain raw client (send, recv, from_chars), the
// raw client that first drops whatever input is ready (as the driver
// does, so that no late reply answers the query: the anchor), and pyvisa
// with its pure-Python backend. Wall and CPU time per query of each batch,
// pinned and unpinned. Besides, the emulator's answer time through the raw
// client, which must stay well under 1 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_main.h"
#include "bench/initialized_driver.h"
#include "bench/interleave.h"
#include "bench/raw_socket.h"
#include "bench/session/first_read.h"
#include "bench/session/pyvisa_client.h"
#include "bench/session/session_peers.h"
#include "bench/session/standalone_session.h"
#include "bench/table_row.h"

namespace {

using session_bench::kVoltQuery;
constexpr int kBatch = 100;
enum SideIndex : size_t { kMember, kSession, kRaw, kCleanRaw, kPyvisa };

// Started once, on the first use: the interpreter takes a while.
bench::PyvisaClient& Pyvisa() {
  static bench::PyvisaClient client(session_bench::MinimalPeer().resource(), kVoltQuery);
  return client;
}

void QueryRow(benchmark::State& state, bool pinned) {
  bench::PinningScope pinning(pinned);
  bench::PeerProcess& peer = session_bench::MinimalPeer();
  bench::InitializedDriver driver(peer.resource());
  const ComPtr<IVarndelTolboOutputPhase> phase = driver.OutputPhase("OutputPhase1");
  session_bench::StandaloneSession session(peer.resource());
  bench::RawConnection raw(peer.port()), cleanRaw(peer.port());
  if (!phase || !session.ok() || raw.fd() < 0 || cleanRaw.fd() < 0)
    return state.SkipWithError("no connection");
  const std::string command = std::string(kVoltQuery) + "\n";
  std::vector<bench::Side> sides{
      {"member", bench::Timed([&](int count) {
         double volts = 0;
         for (int i = 0; i < count; ++i)
           if (FAILED(phase->get_VoltageLevel(&volts))) return false;
         return volts == 230.5;
       })},
      {"session", bench::Timed([&](int count) {
         double volts = 0;
         for (int i = 0; i < count; ++i)
           if (FAILED(session->Queryf(kVoltQuery, "%lf", &volts))) return false;
         return volts == 230.5;
       })},
      {"raw", bench::Timed([&](int count) {
         double volts = 0;
         for (int i = 0; i < count; ++i)
           if (!bench::RawQuery(raw.fd(), command, volts)) return false;
         return true;
       })},
      {"clean_raw", bench::Timed([&](int count) {
         double volts = 0;
         for (int i = 0; i < count; ++i)
           if (!bench::CleanRawQuery(cleanRaw.fd(), command, volts)) return false;
         return true;
       })},
  };
  const bool pyvisa = Pyvisa().ready();
  if (pyvisa) sides.push_back({"pyvisa", Pyvisa().AsBatch()});
  bench::Interleaving turns(std::move(sides), kBatch);
  if (!bench::RunRounds(state, turns)) return;

  const char* target = "<= 1.05x wall, <= 1.10x CPU";
  const char* cleanAnchor = "of the raw client that drops pending input";
  using bench_table::SetRatio;
  using bench_table::WallAndCpu;
  SetRatio("one query through a member (get_VoltageLevel on OutputPhase1)", cleanAnchor, target, pinned,
           WallAndCpu(turns.WallRatio(kMember, kCleanRaw), turns.CpuRatio(kMember, kCleanRaw)));
  SetRatio("one query through a member, beside the plain raw client", "of the raw client (send, recv)", "-",
           pinned, WallAndCpu(turns.WallRatio(kMember, kRaw), turns.CpuRatio(kMember, kRaw)));
  SetRatio("one query through the session (Queryf \"%lf\")", cleanAnchor, target, pinned,
           WallAndCpu(turns.WallRatio(kSession, kCleanRaw), turns.CpuRatio(kSession, kCleanRaw)));
  const char* pyvisaPath = "one query through a member, beside pyvisa-py";
  if (pyvisa)
    SetRatio(pyvisaPath, "of pyvisa with its pure-Python backend (same peer)", "-", pinned,
             WallAndCpu(turns.WallRatio(kMember, kPyvisa), turns.CpuRatio(kMember, kPyvisa)));
  else
    bench_table::SetRow(
        pyvisaPath,
        "not measured: pyvisa-py did not start for /usr/bin/python3 (scripts/bench-deps.sh installs it)",
        "-");
}
BENCHMARK_CAPTURE(QueryRow, pinned, true)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QueryRow, unpinned, false)->Iterations(150)->Unit(benchmark::kMillisecond);

// The emulator's answer time: one raw query per iteration.
void EmulatorAnswer(benchmark::State& state) {
  bench::RawConnection raw(session_bench::EmulatorPeer().port());
  const std::string command = std::string(kVoltQuery) + "\n";
  double volts = 0;
  const double start = bench::WallSeconds();
  for (auto _ : state)
    if (!bench::RawQuery(raw.fd(), command, volts)) return state.SkipWithError("no answer");
  char measured[64];
  std::snprintf(measured, sizeof measured, "%.1f us per raw query",
                (bench::WallSeconds() - start) * 1e6 / static_cast<double>(state.iterations()));
  bench_table::SetRow("emulator answer time", measured, "well under 1000 us");
}
BENCHMARK(EmulatorAnswer)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (session_bench::IsOneRead(argc, argv)) return session_bench::RunOneRead(argv);
  // The peers first, before any thread exists.
  if (session_bench::MinimalPeer().port() == 0 || session_bench::EndlessPeer().port() == 0 ||
      session_bench::EmulatorPeer().port() == 0) {
    std::fprintf(stderr, "a peer did not start\n");
    return 1;
  }
  return bench::RunBenchmarks(argc, argv);
}
