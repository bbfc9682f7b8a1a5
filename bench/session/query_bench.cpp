// One query ("VOLT? (@1)") over loopback, against two peers each in its own
// process: the minimal server (the ratio rows) and the emulator. Each
// iteration runs a batch of queries through a raw socket client (send,
// recv, strtod) and a batch through the session's Queryf with "%lf", in
// turns, and takes wall time and the thread's CPU time (getrusage) of
// each batch. Prints the medians per query, the session/raw ratios
// (targets: at most 1.05 wall, 1.15 CPU) and pyvisa with its pure-Python
// backend against the same peers. The raw time against the emulator is also
// its answer time, which must stay well under 1 ms: the emulator adds no
// pause unless a fault asks for one.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/peer_process.h"
#include "bench/raw_socket.h"
#include "bench/session/session_peers.h"
#include "core/error_reporter.h"
#include "platform/visa/resource_manager.h"
#include "session/instr_error_poller.h"
#include "session/visa_com_session.h"
#include "tests/support/table_enum_formatter.h"

namespace {

using session_bench::kVoltQuery;
constexpr int kBatch = 100;

class QuietPoller : public IInstrErrorPoller {
 public:
  HRESULT PollInstrumentErrors() override { return S_OK; }
};

// Per-query figures of each batch, in seconds.
struct QuerySamples {
  std::vector<double> rawWall, rawCpu, sessionWall, sessionCpu, wallRatio, cpuRatio;
};

std::map<std::string, QuerySamples>& Samples() {
  static std::map<std::string, QuerySamples> samples;
  return samples;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

bool RawQuery(int fd, const std::string& command) {
  char reply[256];
  if (::send(fd, command.data(), command.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(command.size())) return false;
  size_t got = 0;
  while (got == 0 || reply[got - 1] != '\n') {
    const ssize_t n = ::recv(fd, reply + got, sizeof reply - got - 1, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  reply[got] = '\0';
  benchmark::DoNotOptimize(std::strtod(reply, nullptr));
  return true;
}

void QueryPair(benchmark::State& state, bench::PeerProcess& (*peer)(), const char* name) {
  const int fd = bench::ConnectRaw(peer().port());
  if (fd < 0) return state.SkipWithError("no connection");
  RegisterVisaComClasses();
  CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
  QuietPoller poller;
  TableEnumFormatter formatter;
  CVisaComSession session;
  if (FAILED(session.Open(peer().resource(), &poller, &reporter, &formatter))) {
    ::close(fd);
    return state.SkipWithError("open failed");
  }
  const std::string command = std::string(kVoltQuery) + "\n";
  QuerySamples& samples = Samples()[name];
  bool sessionFirst = false;
  for (auto _ : state) {
    double rawWall = 0, rawCpu = 0, sessionWall = 0, sessionCpu = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool sessionTurn = (turn == 0) == sessionFirst;
      const double w0 = Now(), c0 = bench::ThreadCpuSeconds();
      for (int i = 0; i < kBatch; ++i) {
        if (sessionTurn) {
          double volts = 0;
          if (FAILED(session.Queryf(kVoltQuery, "%lf", &volts))) return ::close(fd), state.SkipWithError("query failed");
          benchmark::DoNotOptimize(volts);
        } else if (!RawQuery(fd, command)) {
          return ::close(fd), state.SkipWithError("raw query failed");
        }
      }
      const double wall = (Now() - w0) / kBatch, cpu = (bench::ThreadCpuSeconds() - c0) / kBatch;
      (sessionTurn ? sessionWall : rawWall) = wall;
      (sessionTurn ? sessionCpu : rawCpu) = cpu;
    }
    sessionFirst = !sessionFirst;
    samples.rawWall.push_back(rawWall);
    samples.rawCpu.push_back(rawCpu);
    samples.sessionWall.push_back(sessionWall);
    samples.sessionCpu.push_back(sessionCpu);
    samples.wallRatio.push_back(sessionWall / rawWall);
    if (rawCpu > 0) samples.cpuRatio.push_back(sessionCpu / rawCpu);
  }
  state.counters["raw_us"] = Median(samples.rawWall) * 1e6;
  state.counters["session_us"] = Median(samples.sessionWall) * 1e6;
  state.counters["raw_cpu_us"] = Median(samples.rawCpu) * 1e6;
  state.counters["session_cpu_us"] = Median(samples.sessionCpu) * 1e6;
  ::close(fd);
}

BENCHMARK_CAPTURE(QueryPair, minimal_server, &session_bench::MinimalPeer, "minimal server")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(QueryPair, emulator, &session_bench::EmulatorPeer, "emulator")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// pyvisa's median wall and mean CPU seconds per query, negative without pyvisa.
struct PyvisaFigures {
  double wall = -1, cpu = -1;
};

PyvisaFigures Pyvisa(const std::string& resource, int count) {
  const auto script = std::filesystem::path(__FILE__).parent_path() / "pyvisa_query.py";
  const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + resource + "' '" + kVoltQuery +
                              "' " + std::to_string(count) + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  PyvisaFigures figures;
  char line[128] = {};
  if (!pipe || std::fgets(line, sizeof line, pipe.get()) == nullptr) return figures;
  if (std::sscanf(line, "%lf %lf", &figures.wall, &figures.cpu) < 1) figures.wall = -1;
  return figures;
}

void PrintQuerySummary() {
  std::printf("\nOne query \"%s\" over loopback, medians per query (batches of %d, in turns):\n", kVoltQuery, kBatch);
  for (const auto& [name, peer] : {std::pair{"minimal server", &session_bench::MinimalPeer},
                                   std::pair{"emulator", &session_bench::EmulatorPeer}}) {
    const auto found = Samples().find(name);
    if (found == Samples().end() || found->second.rawWall.empty()) continue;
    const QuerySamples& s = found->second;
    const PyvisaFigures py = Pyvisa(peer().resource(), 2000);
    std::printf("  peer: %s (own process)\n", name);
    std::printf("    (a) raw socket send+recv          %8.2f us wall %8.2f us CPU\n", Median(s.rawWall) * 1e6,
                Median(s.rawCpu) * 1e6);
    std::printf("    (b) IIoSession::Queryf %%lf        %8.2f us wall %8.2f us CPU\n", Median(s.sessionWall) * 1e6,
                Median(s.sessionCpu) * 1e6);
    if (py.wall > 0)
      std::printf("    (c) pyvisa, pure-Python backend   %8.2f us wall %8.2f us CPU\n", py.wall * 1e6,
                  py.cpu * 1e6);
    else
      std::printf("    (c) pyvisa with its pure-Python backend is not installed (scripts/bench-deps.sh)\n");
    if (std::string(name) == "emulator")
      std::printf("    emulator answer (a) %6.1f us (target well under 1000 us)\n", Median(s.rawWall) * 1e6);
    const double wall = Median(s.wallRatio), cpu = Median(s.cpuRatio);
    std::printf("    b/a wall %5.2f (target at most 1.05), b/a CPU %5.2f (target at most 1.15)\n", wall, cpu);
    if (py.wall > 0) std::printf("    c/b wall %5.2f, c/b CPU %5.2f\n", py.wall / Median(s.sessionWall),
                                 py.cpu / Median(s.sessionCpu));
    if (std::string(name) == "minimal server") {
      char row[256];
      std::snprintf(row, sizeof row, "table: one query over loopback, wall | %.2fx raw socket (minimal server) | <= 1.05x",
                    wall);
      session_bench::TableRows().push_back(row);
      std::snprintf(row, sizeof row,
                    "table: one query over loopback, CPU | %.2fx raw socket CPU (minimal server) | <= 1.15x", cpu);
      session_bench::TableRows().push_back(row);
      if (py.wall > 0) {
        std::snprintf(row, sizeof row, "table: one query over loopback, pyvisa-py wall | %.2fx Queryf | -",
                      py.wall / Median(s.sessionWall));
        session_bench::TableRows().push_back(row);
        std::snprintf(row, sizeof row, "table: one query over loopback, pyvisa-py CPU | %.2fx Queryf CPU | -",
                      py.cpu / Median(s.sessionCpu));
        session_bench::TableRows().push_back(row);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The peers first, before any thread exists.
  if (session_bench::MinimalPeer().port() == 0 || session_bench::EmulatorPeer().port() == 0) {
    std::fprintf(stderr, "a peer did not start\n");
    return 1;
  }
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
  args.push_back(repetitions);
  args.push_back(aggregatesOnly);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::ConsoleReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintQuerySummary();
  std::printf("\n");
  for (const std::string& row : session_bench::TableRows()) std::printf("%s\n", row.c_str());
  return 0;
}
