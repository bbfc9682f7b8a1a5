// All 600 step voltages of a sequence set against the emulator, each run
// ending in one "*OPC?" round trip: (a) the same 600 command lines and the
// query over a raw socket, (b) IVarndelTolboStep::EditVolt on every step
// item of the driver and the query through the driver's session. Prints the
// medians and the ratio b/a (target: at most 1.5).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/raw_socket.h"
#include "bench/sequence/emulated_driver.h"
#include "bench/sequence/user_data_bench.h"
#include "core/ivi_interfaces.h"
#include "driver/varndeltolbo.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "sequence/interfaces.h"
#include "tests/support/running_emulator.h"

namespace {

constexpr int kSteps = 600;
constexpr char kRaw[] = "RawSocket600Lines";
constexpr char kDriver[] = "DriverEditVolt600Steps";

double Volt(int step) { return 100.0 + 0.25 * step; }

using bench::ConnectRaw;
using sequence_bench::ClearLog;
using sequence_bench::DriverOnEmulator;
using sequence_bench::Emulator;

void RawSocketLines(benchmark::State& state) {
  const int fd = ConnectRaw(Emulator().port());
  if (fd < 0) return state.SkipWithError("no connection");
  std::vector<std::string> lines;
  for (int step = 0; step < kSteps; ++step) {
    char line[64];
    std::snprintf(line, sizeof line, "PROG:EDIT:VOLT %d,%.15g,(@1)\n", step, Volt(step));
    lines.emplace_back(line);
  }
  const std::string opc = "*OPC?\n";
  char reply[64];
  for (auto _ : state) {
    for (const std::string& line : lines) ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    ::send(fd, opc.data(), opc.size(), MSG_NOSIGNAL);
    size_t got = 0;
    while (got == 0 || reply[got - 1] != '\n') {
      const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
      if (n <= 0) return ::close(fd), state.SkipWithError("connection lost");
      got += static_cast<size_t>(n);
    }
    ClearLog(state);
  }
  ::close(fd);
}

void DriverEditVolt(benchmark::State& state) {
  ComPtr<ComObject<VarndelTolbo>> root = DriverOnEmulator(state);
  if (!root) return;
  IIviDriver* driver = &root->AsIviDriver();
  std::vector<ComPtr<IVarndelTolboStep>> steps;
  for (CNode* item : *root->FindChildren("VarndelTolboStep")) {
    ComPtr<IVarndelTolboStep> step;
    item->QueryInterface(IidOf<IVarndelTolboStep>, step.ReleaseAndGetVoidAddressOf());
    steps.push_back(step);
  }
  IIoSession* session = root->GetIoSession();
  for (auto _ : state) {
    for (int step = 0; step < kSteps; ++step)
      if (FAILED(steps[static_cast<size_t>(step)]->EditVolt(Volt(step), VarndelTolboPhaseU)))
        return state.SkipWithError("EditVolt failed");
    int32_t done = 0;
    if (FAILED(session->QueryfNoPoll("*OPC?", "%d", &done)) || done != 1)
      return state.SkipWithError("*OPC? failed");
    ClearLog(state);
  }
  steps.clear();
  driver->Close();
}

BENCHMARK(RawSocketLines)->Name(kRaw)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(DriverEditVolt)->Name(kDriver)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Keeps the median real and CPU time per iteration of every benchmark.
class MedianCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        cpuMedians[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
  std::map<std::string, double> cpuMedians;  // of the calling thread
};

}  // namespace

int main(int argc, char** argv) {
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
  const double b = collector.medians.count(kDriver) ? collector.medians[kDriver] : -1;
  std::printf("\nMedian time per run of %d step voltages and one *OPC? round trip:\n", kSteps);
  std::printf("  (a) %-28s %9.1f us (%.1f us CPU)\n", "raw socket, same lines", a,
              collector.cpuMedians[kRaw]);
  std::printf("  (b) %-28s %9.1f us (%.1f us CPU)\n", "driver, EditVolt per step", b,
              collector.cpuMedians[kDriver]);
  if (a > 0 && b > 0) std::printf("  b/a %6.2f (target at most 1.5)\n", b / a);
  PrintUserDataSummary(collector.medians);
  std::printf("\n");
  if (a > 0 && b > 0)
    std::printf("table: 600 step voltages (EditVolt per step) and *OPC? against the emulator | %.2fx raw socket | <= 1.5x\n",
                b / a);
  return 0;
}
