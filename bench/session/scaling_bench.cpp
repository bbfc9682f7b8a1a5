// Queries per second from 1, 2, 4 and 8 threads, each query "VOLT? (@1)"
// through the member get_VoltageLevel on OutputPhase1, against the minimal
// server in its own process, in turns: every thread on its own driver
// beside every thread on its own raw socket; all threads on one shared
// driver, and all threads on one C session of libvatolbo.so.1 (the same
// query through vatolbo_GetAttributeViReal64, every call taking the
// session lock), beside all threads on one raw socket behind a std::mutex.
// The raw clients drop pending input before each query, as the driver does.
#include <benchmark/benchmark.h>

#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/c_session.h"
#include "bench/initialized_driver.h"
#include "bench/interleave.h"
#include "bench/raw_socket.h"
#include "bench/session/session_peers.h"
#include "bench/table_row.h"
#include "include/vatolbo.h"

namespace {

constexpr int kQueriesPerBatch = 400;
enum SideIndex : size_t { kOwnDrivers, kOwnSockets, kSharedDriver, kSharedCSession, kLockedSocket };

// A batch of `threads` threads, each running work(thread, count) once they
// have all started; the wall time from their start to the last one's end.
bench::Batch OnThreads(int threads, std::function<bool(int thread, int count)> work) {
  return [threads, work = std::move(work)](int count, bench::BatchTimes& times) {
    std::latch started(threads + 1);
    std::vector<char> ok(static_cast<size_t>(threads), 0);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
      running.emplace_back([&, t] {
        started.arrive_and_wait();
        ok[static_cast<size_t>(t)] = work(t, count / threads);
      });
    started.arrive_and_wait();
    const double start = bench::WallSeconds();
    for (std::thread& thread : running) thread.join();
    times.wall = bench::WallSeconds() - start;
    for (const char each : ok)
      if (!each) return false;
    return true;
  };
}

bool MemberQueries(IVarndelTolboOutputPhase* phase, int count) {
  double volts = 0;
  for (int i = 0; i < count; ++i)
    if (FAILED(phase->get_VoltageLevel(&volts))) return false;
  return true;
}

bool CQueries(ViSession vi, int count) {
  ViReal64 volts = 0;
  for (int i = 0; i < count; ++i)
    if (vatolbo_GetAttributeViReal64(vi, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &volts) != VI_SUCCESS)
      return false;
  return true;
}

bool RawQueries(int fd, std::mutex* lock, int count) {
  static const std::string command = std::string(session_bench::kVoltQuery) + "\n";
  double volts = 0;
  for (int i = 0; i < count; ++i) {
    std::unique_lock<std::mutex> held;
    if (lock != nullptr) held = std::unique_lock<std::mutex>(*lock);
    if (!bench::CleanRawQuery(fd, command, volts)) return false;
  }
  return true;
}

void ScalingRow(benchmark::State& state, bool pinned) {
  bench::PinningScope pinning(pinned);
  const int threads = static_cast<int>(state.range(0));
  bench::PeerProcess& peer = session_bench::MinimalPeer();
  std::vector<std::unique_ptr<bench::InitializedDriver>> drivers;
  std::vector<ComPtr<IVarndelTolboOutputPhase>> phases;
  std::vector<std::unique_ptr<bench::RawConnection>> sockets;
  for (int t = 0; t <= threads; ++t) {  // the last ones are shared
    drivers.push_back(std::make_unique<bench::InitializedDriver>(peer.resource()));
    phases.push_back(drivers.back()->OutputPhase("OutputPhase1"));
    sockets.push_back(std::make_unique<bench::RawConnection>(peer.port()));
    if (!phases.back() || sockets.back()->fd() < 0) return state.SkipWithError("no connection");
  }
  const auto shared = static_cast<size_t>(threads);
  const bench::CSession c(peer.resource());
  const ViSession vi = c.vi();
  if (vi == VI_NULL) return state.SkipWithError("no C session");
  std::mutex socketLock;
  bench::Interleaving turns(
      {
          {"own_drivers",
           OnThreads(threads, [&](int t, int n) { return MemberQueries(phases[size_t(t)].Get(), n); })},
          {"own_sockets",
           OnThreads(threads,
                     [&](int t, int n) { return RawQueries(sockets[size_t(t)]->fd(), nullptr, n); })},
          {"shared_driver",
           OnThreads(threads, [&](int, int n) { return MemberQueries(phases[shared].Get(), n); })},
          {"shared_c_session", OnThreads(threads, [&](int, int n) { return CQueries(vi, n); })},
          {"locked_socket",
           OnThreads(threads, [&](int, int n) { return RawQueries(sockets[shared]->fd(), &socketLock, n); })},
      },
      kQueriesPerBatch);
  if (!bench::RunRounds(state, turns)) return;
  for (size_t i = 0; i < turns.size(); ++i) state.counters[turns.name(i) + "_qps"] = 1 / turns.Wall(i);

  // Queries per second, ours/anchor: the anchor's time over ours.
  const std::string count = std::to_string(threads);
  using bench_table::SetRatio;
  using bench_table::Times;
  SetRatio("queries per second, " + count +
               (threads == 1 ? " thread on its own driver" : " threads on their own drivers"),
           threads == 1 ? "of a raw socket" : "of as many raw sockets", ">= 0.9x", pinned,
           Times(turns.WallRatio(kOwnSockets, kOwnDrivers)));
  SetRatio("queries per second, " + count + (threads == 1 ? " thread" : " threads") + " on one shared driver",
           "of one raw socket behind a std::mutex", ">= 0.9x", pinned,
           Times(turns.WallRatio(kLockedSocket, kSharedDriver)));
  SetRatio("queries per second, " + count + (threads == 1 ? " thread" : " threads") +
               " on one C session (vatolbo_GetAttributeViReal64)",
           "of one raw socket behind a std::mutex", ">= 0.9x", pinned,
           Times(turns.WallRatio(kLockedSocket, kSharedCSession)));
}
BENCHMARK_CAPTURE(ScalingRow, pinned, true)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScalingRow, unpinned, false)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace
