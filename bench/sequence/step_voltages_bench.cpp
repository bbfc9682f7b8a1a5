// All 600 step voltages of a sequence set against the emulator in its own
// process, each run ending in one "*OPC?" round trip, in turns: the member
// IVarndelTolboStep::EditVolt on every step item of a driver, then the
// query written and read through the system interface (WriteString,
// ReadString); vatolbo_EditVolt on "Step0" to "Step599" through
// libvatolbo.so.1, then vatolbo_viWrite and vatolbo_viRead; the same 600
// command lines and the query over a raw socket, one send per line (the
// anchor); and the same from the raw client that first drops whatever
// input is ready, as the driver does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/c_session.h"
#include "bench/initialized_driver.h"
#include "bench/interleave.h"
#include "bench/raw_socket.h"
#include "bench/sequence/emulator_peer.h"
#include "bench/table_row.h"
#include "include/vatolbo.h"
#include "platform/bstr.h"
#include "sequence/interfaces.h"
#include "status/system_interfaces.h"

namespace {

constexpr int kSteps = 600;
enum SideIndex : size_t { kDriver, kCApi, kRaw, kCleanRaw };

double Volt(int step) { return 100.0 + 0.25 * step; }

// The lines, one send each, then "*OPC?" and its reply.
bool RawSteps(int fd, const std::vector<std::string>& lines, bool dropFirst) {
  for (const std::string& line : lines) {
    if (dropFirst) bench::DropReady(fd);
    if (!bench::SendWhole(fd, line.data(), line.size())) return false;
  }
  double done = 0;
  return (dropFirst ? bench::CleanRawQuery(fd, "*OPC?\n", done) : bench::RawQuery(fd, "*OPC?\n", done)) &&
         done == 1;
}

// "*OPC?" written and its reply read through the system interface.
bool SystemOpc(IVarndelTolboSystem* system) {
  static const BStr query = BStr::FromUtf8("*OPC?\n");
  BStr reply;
  return SUCCEEDED(system->WriteString(query)) && SUCCEEDED(system->ReadString(reply.Receive())) &&
         reply.ToUtf8().starts_with("1");
}

// "*OPC?" through vatolbo_viWrite and vatolbo_viRead.
bool COpc(ViSession vi) {
  ViByte query[] = {'*', 'O', 'P', 'C', '?', '\n'};
  ViByte reply[16];
  ViInt64 count = 0;
  return vatolbo_viWrite(vi, sizeof query, query, &count) == VI_SUCCESS && count == sizeof query &&
         vatolbo_viRead(vi, sizeof reply, reply, &count) == VI_SUCCESS && count == 2 && reply[0] == '1';
}

void StepRow(benchmark::State& state, bool pinned) {
  bench::PinningScope pinning(pinned);
  bench::PeerProcess& peer = sequence_bench::EmulatorPeer();
  bench::InitializedDriver driver(peer.resource());
  const ComPtr<IVarndelTolboSystem> system = driver.Root<IVarndelTolboSystem>();
  std::vector<ComPtr<IVarndelTolboStep>> steps;
  std::vector<std::string> names;
  bool found = static_cast<bool>(system);
  for (int step = 0; step < kSteps; ++step) {
    names.push_back("Step" + std::to_string(step));
    steps.push_back(driver.Step(names.back()));
    found = found && steps.back();
  }
  const bench::CSession c(peer.resource());
  bench::RawConnection raw(peer.port()), cleanRaw(peer.port());
  if (!found || c.vi() == VI_NULL || raw.fd() < 0 || cleanRaw.fd() < 0) return state.SkipWithError("no connection");
  std::vector<std::string> lines;
  for (int step = 0; step < kSteps; ++step) {
    char line[64];
    std::snprintf(line, sizeof line, "PROG:EDIT:VOLT %d,%.15g,(@1)\n", step, Volt(step));
    lines.emplace_back(line);
  }
  bench::Interleaving turns(
      {
          {"driver", bench::Timed([&](int runs) {
             for (int run = 0; run < runs; ++run) {
               for (int step = 0; step < kSteps; ++step)
                 if (FAILED(steps[static_cast<size_t>(step)]->EditVolt(Volt(step), VarndelTolboPhaseU)))
                   return false;
               if (!SystemOpc(system.Get())) return false;
             }
             return true;
           })},
          {"c_api", bench::Timed([&](int runs) {
             for (int run = 0; run < runs; ++run) {
               for (int step = 0; step < kSteps; ++step)
                 if (vatolbo_EditVolt(c.vi(), names[static_cast<size_t>(step)].c_str(), Volt(step),
                                      VATOLBO_VAL_PHASE_U) != VI_SUCCESS)
                   return false;
               if (!COpc(c.vi())) return false;
             }
             return true;
           })},
          {"raw", bench::Timed([&](int runs) {
             for (int run = 0; run < runs; ++run)
               if (!RawSteps(raw.fd(), lines, false)) return false;
             return true;
           })},
          {"clean_raw", bench::Timed([&](int runs) {
             for (int run = 0; run < runs; ++run)
               if (!RawSteps(cleanRaw.fd(), lines, true)) return false;
             return true;
           })},
      },
      1);
  if (!bench::RunRounds(state, turns)) return;
  using bench_table::SetRatio;
  using bench_table::Times;
  SetRatio("600 step voltages (EditVolt per step) and *OPC? against the emulator",
           "raw socket, one send per line", "<= 1.5x", pinned, Times(turns.WallRatio(kDriver, kRaw)));
  SetRatio("600 step voltages through the C API (vatolbo_EditVolt on \"Step0\" to \"Step599\") and *OPC?",
           "raw socket, one send per line", "<= 1.5x", pinned, Times(turns.WallRatio(kCApi, kRaw)));
  SetRatio("600 step voltages and *OPC?, beside the raw client that drops pending input",
           "raw socket, a drop and one send per line", "-", pinned,
           Times(turns.WallRatio(kDriver, kCleanRaw)));
}
BENCHMARK_CAPTURE(StepRow, pinned, true)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StepRow, unpinned, false)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The peer first, before any thread exists.
  if (sequence_bench::EmulatorPeer().port() == 0) {
    std::fprintf(stderr, "the emulator did not start\n");
    return 1;
  }
  return bench::RunBenchmarks(argc, argv);
}
