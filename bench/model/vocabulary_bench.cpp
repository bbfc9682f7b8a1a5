// The cost of one enum conversion as a member makes it: find the converter
// by type name and member key, then the token for the value. The baseline is
// one lookup of the same token in a plain hash map. Prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>

#include "bench/cpu_pin.h"
#include "model/enum_tables.h"
#include "model/model_vocabulary.h"

namespace {

// The last key the boolean table compares: the slowest choice it makes.
constexpr const char* kLastBoolKey = "IIviACPwrExternalSync.Locked";

void BM_VocabularyLastBoolKey(benchmark::State& state) {
  std::string command;
  for (auto _ : state) {
    IEnumCommandConverter* converter = GetEnumCommandConverter("VARIANT_BOOL", kLastBoolKey);
    converter->GetCommand("TOL1000BO", -1, command);
    benchmark::DoNotOptimize(command.data());
  }
}
BENCHMARK(BM_VocabularyLastBoolKey);

void BM_VocabularyMeasItem(benchmark::State& state) {
  std::string command;
  for (auto _ : state) {
    IEnumCommandConverter* converter = GetEnumCommandConverter("VarndelTolboMeasItemEnum", "IVarndelTolboOutputPhase.Measure");
    converter->GetCommand("TOL1000BO", VarndelTolboMeasItemVoltageHarmonicTHD, command);
    benchmark::DoNotOptimize(command.data());
  }
}
BENCHMARK(BM_VocabularyMeasItem);

void BM_BaselineHashMapLookup(benchmark::State& state) {
  const std::unordered_map<int, std::string> tokens = {{1, "EXT"}, {-1, "EXT"}, {0, "LINE"}};
  std::string command;
  int value = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    command = tokens.at(value);
    benchmark::DoNotOptimize(command.data());
  }
}
BENCHMARK(BM_BaselineHashMapLookup);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const auto baseline = times_.find("BM_BaselineHashMapLookup");
    if (baseline == times_.end() || baseline->second <= 0) return;
    for (const char* name : {"BM_VocabularyLastBoolKey", "BM_VocabularyMeasItem"}) {
      const auto found = times_.find(name);
      if (found != times_.end())
        std::printf("%s / BM_BaselineHashMapLookup  %.2f\n", name, found->second / baseline->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  bench::PinByDefault();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
