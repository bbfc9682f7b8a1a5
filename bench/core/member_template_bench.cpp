// A simulated output-phase voltage put and get through the whole member
// template (trace off) on a real output-phase item beside the natural
// baseline, a std::unordered_map<std::string, double> put and get; and
// Initialize + Close in simulation with the peak of heap memory it takes
// (every C allocation counted). The member benchmark reports its ratio to
// the map pair, timed side by side, as the counter ratio_to_map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "driver/varndeltolbo.h"
#include "outputphase/interfaces.h"
#include "platform/bstr.h"

#include "bench/core/heap_counter.h"
#include "bench/table_row.h"

namespace {

// The baseline: the value put under the member key and read back.
void MapPutGet(std::unordered_map<std::string, double>& map, double& value) {
  static const std::string key = "IVarndelTolboOutputPhase.VoltageLevel";
  map[key] = value;
  benchmark::DoNotOptimize(map.find(key)->second);
  value += 1.0;
}

template <class F>
double Seconds(F&& body, int64_t times) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < times; ++i) body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

HRESULT InitializeSimulated(IIviDriver& driver) {
  const BStr resource = BStr::FromUtf8("GPIB0::1::INSTR");
  const BStr options = BStr::FromUtf8("Simulate=true");
  return driver.Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options);
}

void BM_SimulatedPropertyPutGet(benchmark::State& state) {
  ComPtr<ComObject<VarndelTolbo>> root;
  ComPtr<IVarndelTolboOutputPhases> phases;
  ComPtr<IVarndelTolboOutputPhase> phase;
  const BStr name = BStr::FromUtf8("OutputPhase1");
  if (FAILED(CreateComObject<VarndelTolbo>(&root)) || FAILED(InitializeSimulated(root->AsIviDriver())) ||
      FAILED(root->QueryInterface(IidOf<IVarndelTolboOutputPhases>, phases.ReleaseAndGetVoidAddressOf())) ||
      FAILED(phases->get_Item(name, phase.ReleaseAndGetAddressOf()))) {
    state.SkipWithError("no simulated output phase");
    return;
  }
  double value = 1.0, read = 0;
  auto memberPair = [&] {
    benchmark::DoNotOptimize(phase->put_VoltageLevel(value));
    benchmark::DoNotOptimize(phase->get_VoltageLevel(&read));
    value += 1.0;
  };
  for (auto _ : state) memberPair();

  // The ratio to the baseline, timed side by side over as many pairs.
  std::unordered_map<std::string, double> map;
  auto mapPair = [&] { MapPutGet(map, value); };
  const int64_t pairs = std::max<int64_t>(state.iterations(), 100000);
  const double ratio = Seconds(memberPair, pairs) / Seconds(mapPair, pairs);
  state.counters["ratio_to_map"] = ratio;
  bench_table::SetRow("simulated put+get of an output-phase voltage, trace off",
                      bench_table::Ratio(ratio, "unordered_map put+get"), "<= 3x");
  phase.Reset();
  phases.Reset();
  root->AsIviDriver().Close();
}
BENCHMARK(BM_SimulatedPropertyPutGet);

void BM_UnorderedMapPutGet(benchmark::State& state) {
  std::unordered_map<std::string, double> map;
  double value = 1.0;
  for (auto _ : state) MapPutGet(map, value);
}
BENCHMARK(BM_UnorderedMapPutGet);

void BM_InitializeCloseSimulated(benchmark::State& state) {
  ComPtr<ComObject<VarndelTolbo>> root;
  if (FAILED(CreateComObject<VarndelTolbo>(&root))) {
    state.SkipWithError("no driver");
    return;
  }
  IIviDriver& driver = root->AsIviDriver();
  int64_t peak = 0;
  for (auto _ : state) {
    bool ok = true;
    peak = std::max(peak, heap_counter::PeakDuring([&] {
                      ok = SUCCEEDED(InitializeSimulated(driver)) && SUCCEEDED(driver.Close());
                    }));
    if (!ok) {
      state.SkipWithError("Initialize or Close failed");
      return;
    }
  }
  state.counters["peak_bytes"] = static_cast<double>(peak);
  char measured[64];
  std::snprintf(measured, sizeof measured, "%.2f MB (all C allocations)", static_cast<double>(peak) / 1e6);
  bench_table::SetRow("Initialize+Close in simulation, heap peak", measured, "< 2 MB");
}
BENCHMARK(BM_InitializeCloseSimulated)->Unit(benchmark::kMillisecond);

}  // namespace
