// One query ("VOLT? (@1)") against the emulator in one process run:
// (a) raw socket send and receive, (b) the session's Queryf with "%lf",
// (c) pyvisa with its pure-Python backend. Prints the medians and the
// ratios b/a (target: at most 1.05 in time, 1.15 in CPU) and c/b. (a) is also the emulator's
// answer time, which must stay well under 1 ms: the emulator adds no pause
// unless a fault asks for one.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/raw_socket.h"
#include "core/error_reporter.h"
#include "platform/visa/resource_manager.h"
#include "session/instr_error_poller.h"
#include "session/visa_com_session.h"
#include "tests/support/running_emulator.h"
#include "tests/support/table_enum_formatter.h"

namespace {

constexpr char kQuery[] = "VOLT? (@1)";
constexpr char kRaw[] = "Raw socket send+recv";
constexpr char kSession[] = "IIoSession::Queryf %lf";

vatolbo::test::RunningEmulator& Emulator() {
  static vatolbo::test::RunningEmulator emulator;
  return emulator;
}

class QuietPoller : public IInstrErrorPoller {
 public:
  HRESULT PollInstrumentErrors() override { return S_OK; }
};

using bench::ConnectRaw;

void RawSocketQuery(benchmark::State& state) {
  const int fd = ConnectRaw(Emulator().port());
  if (fd < 0) return state.SkipWithError("no connection");
  const std::string command = std::string(kQuery) + "\n";
  char reply[256];
  for (auto _ : state) {
    ::send(fd, command.data(), command.size(), MSG_NOSIGNAL);
    size_t got = 0;
    while (got == 0 || reply[got - 1] != '\n') {
      const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
      if (n <= 0) return ::close(fd), state.SkipWithError("connection lost");
      got += static_cast<size_t>(n);
    }
    benchmark::DoNotOptimize(std::strtod(reply, nullptr));
  }
  ::close(fd);
}

void SessionQueryf(benchmark::State& state) {
  RegisterVisaComClasses();
  CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
  QuietPoller poller;
  TableEnumFormatter formatter;
  CVisaComSession session;
  if (FAILED(session.Open(Emulator().resource(), &poller, &reporter, &formatter)))
    return state.SkipWithError("open failed");
  double volts = 0;
  for (auto _ : state) {
    if (FAILED(session.Queryf(kQuery, "%lf", &volts))) return state.SkipWithError("query failed");
    benchmark::DoNotOptimize(volts);
  }
}

BENCHMARK(RawSocketQuery)->Name(kRaw)->UseRealTime();
BENCHMARK(SessionQueryf)->Name(kSession)->UseRealTime();

// Keeps the median real time per iteration of every benchmark.
class MedianCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime() * 1e-9;  // ns to s
        cpuMedians[run.run_name.function_name] = run.GetAdjustedCPUTime() * 1e-9;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
  std::map<std::string, double> cpuMedians;  // of the calling thread
};

// Median seconds per pyvisa query, or a negative value when pyvisa is absent.
double PyvisaMedian(int count) {
  const auto script = std::filesystem::path(__FILE__).parent_path() / "pyvisa_query.py";
  const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + Emulator().resource() + "' '" +
                              kQuery + "' " + std::to_string(count) + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return -1;
  char line[128] = {};
  if (std::fgets(line, sizeof line, pipe.get()) == nullptr) return -1;
  char* end = nullptr;
  const double seconds = std::strtod(line, &end);
  return end != line ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  Emulator().control().set_setting("VOLT", 1, "230.5");
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
  args.push_back(repetitions);
  args.push_back(aggregatesOnly);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  MedianCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  const double a = collector.medians.count(kRaw) ? collector.medians[kRaw] : -1;
  const double b = collector.medians.count(kSession) ? collector.medians[kSession] : -1;
  const double c = PyvisaMedian(2000);
  std::printf("\nMedian time per query \"%s\":\n", kQuery);
  std::printf("  (a) %-28s %9.2f us (%.2f us CPU)\n", kRaw, a * 1e6, collector.cpuMedians[kRaw] * 1e6);
  std::printf("  (b) %-28s %9.2f us (%.2f us CPU)\n", kSession, b * 1e6, collector.cpuMedians[kSession] * 1e6);
  if (c > 0)
    std::printf("  (c) %-28s %9.2f us\n", "pyvisa (pure-Python backend)", c * 1e6);
  else
    std::printf("  (c) pyvisa with its pure-Python backend is not installed (scripts/bench-deps.sh)\n");
  if (a > 0) std::printf("  emulator answer (a) %6.1f us (target well under 1000 us)\n", a * 1e6);
  if (a > 0 && b > 0) std::printf("  b/a %6.2f (target at most 1.05)\n", b / a);
  const double aCpu = collector.cpuMedians[kRaw], bCpu = collector.cpuMedians[kSession];
  if (aCpu > 0 && bCpu > 0) std::printf("  b/a CPU %6.2f (target at most 1.15)\n", bCpu / aCpu);
  if (b > 0 && c > 0) std::printf("  c/b %6.2f\n", c / b);
  return 0;
}
