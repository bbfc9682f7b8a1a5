/*
 * Runs the registered benchmarks on one CPU and hands their times to the printers that other files
 * registered. Registration happens in static initializers, before main begins. main pins the
 * process, adds default repetition flags and runs everything through a console reporter that also
 * records times by name. Only after the run are the times merged and passed to each printer.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/cpu_pin.h"
#include "bench/format/bench_ratios.h"

namespace {

// A function-local static exists from its first use, whichever file's initializer registers first;
// a global vector might not be constructed yet.
std::vector<RatioPrinter>& Printers() {
  static std::vector<RatioPrinter> printers;
  return printers;
}

// Keeps the median of the repetitions of each benchmark (the run itself
// when it was not repeated): the machine may be shared, and the median
// resists the runs that another process slowed down.
class TimeCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        // The time is in the benchmark's own unit, so PrintRatio is meaningful only for two
        // benchmarks registered with the same unit.
        medians_[name] = run.GetAdjustedCPUTime();
      } else if (run.run_type == Run::RT_Iteration) {
        single_[name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  BenchTimes Times() const {
    BenchTimes times = single_;
    for (const auto& [name, time] : medians_) times[name] = time;
    return times;
  }

 private:
  BenchTimes single_, medians_;
};

}  // namespace

bool RegisterRatioPrinter(RatioPrinter printer) {
  Printers().push_back(std::move(printer));
  return true;
}

void PrintRatio(const BenchTimes& times, const std::string& engine, const std::string& baseline) {
  auto e = times.find(engine), b = times.find(baseline);
  // A benchmark left out by a filter has no entry, and its ratio is then not printed.
  if (e == times.end() || b == times.end() || b->second <= 0) return;
  std::printf("  %-24s / %-20s %6.2f\n", engine.c_str(), baseline.c_str(), e->second / b->second);
}

int main(int argc, char** argv) {
  bench::PinByDefault();
  // Five repetitions unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  bool repetitionsGiven = false;
  for (char* arg : args) repetitionsGiven |= std::strncmp(arg, "--benchmark_repetitions", 23) == 0;
  // Writable arrays, because args holds char*; they live until main returns.
  char repetitions[] = "--benchmark_repetitions=5";
  char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
  if (!repetitionsGiven) {
    args.push_back(repetitions);
    args.push_back(aggregatesOnly);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  TimeCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  BenchTimes times = collector.Times();
  for (const auto& printer : Printers()) printer(times);
  benchmark::Shutdown();
  return 0;
}
