// Locale-independent number text against the C library it stands in for:
// "%.15g" formatting against snprintf and number reading against strtod.
// Prints each pair's ratio after the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/cpu_pin.h"
#include "platform/number_text.h"

namespace {

// Both tables hold eight entries because every loop below picks one with i++ % 8; a shorter table
// would be read past its end.
const double kValues[] = {0.1, 123.456, -7.25e-12, 1e21, 42.0, 3.141592653589793, 230.0, 0.001};
// The same eight numbers in the same order, with a leading plus and a capital E among the
// spellings.
const char* const kTexts[] = {"0.1", "123.456", "-7.25e-12", "1e21", "42", "3.141592653589793", "+230.0", "1E-3"};

void BM_FormatG(benchmark::State& state) {
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    char* end = number_text::FormatDouble(buf, buf + sizeof buf, kValues[i++ % 8], 'g', 15);
    benchmark::DoNotOptimize(end);
  }
}
BENCHMARK(BM_FormatG);

void BM_Snprintf(benchmark::State& state) {
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    // Without a field width the 0 flag changes nothing, nor does l before g, so this formats as
    // "%.15g", matching the 'g' and 15 given to FormatDouble.
    int n = std::snprintf(buf, sizeof buf, "%0.15lg", kValues[i++ % 8]);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_Snprintf);

void BM_ParseDouble(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const char* text = kTexts[i++ % 8];
    auto r = number_text::StrToD(text, nullptr);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ParseDouble);

void BM_Strtod(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    double v = std::strtod(kTexts[i++ % 8], nullptr);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_Strtod);

class TimeCollector : public benchmark::ConsoleReporter {
 public:
  // Aggregate rows such as means are skipped; under repetitions the last iteration run of a name
  // overwrites the earlier ones.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  bench::PinByDefault();
  benchmark::Initialize(&argc, argv);
  TimeCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Baseline time over our time: 200 ns against 50 ns prints 4.0x. The count checks come first
  // because operator[] would insert a zero for a benchmark that a filter left out.
  auto ratio = [&](const char* ours, const char* baseline) {
    if (reporter.times.count(ours) && reporter.times.count(baseline) && reporter.times[ours] > 0)
      std::printf("%s is %.1fx as fast as %s\n", ours, reporter.times[baseline] / reporter.times[ours], baseline);
  };
  ratio("BM_FormatG", "BM_Snprintf");
  ratio("BM_ParseDouble", "BM_Strtod");
  benchmark::Shutdown();
  return 0;
}
