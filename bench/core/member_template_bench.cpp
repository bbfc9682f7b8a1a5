// A simulated output-phase voltage put and get through the whole member
// template (trace off) on a real output-phase item, in turns with the
// natural anchor, a std::unordered_map<std::string, double> put and get;
// and Initialize + Close in simulation with the peak of heap memory it
// takes (every C allocation counted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "bench/core/heap_counter.h"
#include "bench/initialized_driver.h"
#include "bench/interleave.h"
#include "bench/table_row.h"
#include "driver/varndeltolbo.h"
#include "outputphase/interfaces.h"
#include "platform/bstr.h"

namespace {

constexpr int kBatch = 1000;

// Two values in range, in turns.
double Value(int i) { return i % 2 ? 120.0 : 121.0; }

// Both strings are built inside the call, so their memory counts towards the peak that
// BM_InitializeCloseSimulated measures.
HRESULT InitializeSimulated(IIviDriver& driver) {
  const BStr resource = BStr::FromUtf8("GPIB0::1::INSTR");
  const BStr options = BStr::FromUtf8("Simulate=true");
  return driver.Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options);
}

void SimulatedPutGetRow(benchmark::State& state) {
  // Declared before phase, so that phase is released before this destructor calls Close.
  bench::InitializedDriver driver("GPIB0::1::INSTR", "Simulate=true");
  const ComPtr<IVarndelTolboOutputPhase> phase = driver.OutputPhase("OutputPhase1");
  // Also null when Initialize failed, since Root() then has no object to query: one check covers
  // both cases.
  if (!phase) return state.SkipWithError("no simulated output phase");
  std::unordered_map<std::string, double> map;
  const std::string key = "IVarndelTolboOutputPhase.VoltageLevel";
  bench::Interleaving turns(
      {
          {"member", bench::Timed([&](int count) {
             double read = 0;
             // The level alternates, 121 at i = 0 and 120 at i = 1, so a put that left the old
             // level in place would show in the read. A double holds both values exactly, which
             // lets != compare them.
             for (int i = 0; i < count; ++i)
               if (FAILED(phase->put_VoltageLevel(Value(i))) || FAILED(phase->get_VoltageLevel(&read)) ||
                   read != Value(i))
                 return false;
             return true;
           })},
          {"map", bench::Timed([&](int count) {
             for (int i = 0; i < count; ++i) {
               // Only the first assignment inserts an entry, later ones overwrite its value. The
               // key string is built once, outside the timed calls.
               map[key] = Value(i);
               benchmark::DoNotOptimize(map.find(key)->second);
             }
             return true;
           })},
      },
      kBatch);
  if (!bench::RunRounds(state, turns)) return;
  bench_table::SetRatio("simulated put+get of an output-phase voltage, trace off", "unordered_map put+get",
                        "<= 3x", true, bench_table::Times(turns.WallRatio(0, 1)));
}
BENCHMARK(SimulatedPutGetRow)->Iterations(400)->Unit(benchmark::kMillisecond);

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
    // PeakDuring counts from the bytes live at its start, so root, created before the loop, is
    // left out. It resets the one process-wide peak, so calls to it must not nest.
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
  // Decimal megabytes: a peak of 1500000 bytes prints as "1.50 MB".
  std::snprintf(measured, sizeof measured, "%.2f MB (all C allocations)", static_cast<double>(peak) / 1e6);
  bench_table::SetRow("Initialize+Close in simulation, heap peak", measured, "< 2 MB");
}
BENCHMARK(BM_InitializeCloseSimulated)->Unit(benchmark::kMillisecond);

}  // namespace
