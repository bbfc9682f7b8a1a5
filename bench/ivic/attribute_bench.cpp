// A simulated driver attribute (the soft-start rise time) set and read back
// through the C API beside the same put and get called on the COM
// interface, on one simulated session. The C pair reports its ratio to the
// COM pair, timed side by side in the same run, as the counter ratio_to_com
// (target: at most 2), and the share of the C pair that fetching the driver
// object takes (session lock, data pointer, the interface and its
// reference: twice per pair) as fetch_share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "bench/table_row.h"
#include "include/vatolbo.h"
#include "ivic/driver_call.h"
#include "ivic/driver_link.h"
#include "outputphase/interfaces.h"
#include "platform/com_ptr.h"

namespace {

template <class F>
double Seconds(F&& body, int64_t times) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < times; ++i) body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CAttributeSetGet(benchmark::State& state) {
  ViSession vi = VI_NULL;
  if (vatolbo_InitWithOptions("GPIB0::1::INSTR", VI_FALSE, VI_FALSE, "Simulate=true", &vi) != VI_SUCCESS) {
    state.SkipWithError("no simulated session");
    return;
  }
  ComPtr<IUnknown> driver;
  ComPtr<IVarndelTolboOutputPhasesSoftStart> softStart;
  if (GetDriverFromSession(vi, driver.ReleaseAndGetAddressOf()) != VI_SUCCESS || FAILED(driver.As(&softStart))) {
    state.SkipWithError("no driver object");
    vatolbo_close(vi);
    return;
  }
  double value = 1.0;
  ViReal64 read = 0;
  auto cPair = [&] {
    benchmark::DoNotOptimize(vatolbo_SetAttributeViReal64(vi, VI_NULL, VATOLBO_ATTR_RISE_TIME, value));
    benchmark::DoNotOptimize(vatolbo_GetAttributeViReal64(vi, VI_NULL, VATOLBO_ATTR_RISE_TIME, &read));
    value += 1.0;
  };
  auto fetchPair = [&] {
    for (int i = 0; i < 2; ++i) {
      ComPtr<IVarndelTolboOutputPhasesSoftStart> fetched;
      benchmark::DoNotOptimize(FetchDriverInterface(vi, &fetched));
    }
  };
  auto comPair = [&] {
    benchmark::DoNotOptimize(softStart->put_RiseTime(value));
    benchmark::DoNotOptimize(softStart->get_RiseTime(&read));
    value += 1.0;
  };
  for (auto _ : state) cPair();

  const int64_t pairs = std::max<int64_t>(state.iterations(), 100000);
  const double c = Seconds(cPair, pairs);
  const double com = Seconds(comPair, pairs);
  const double fetch = Seconds(fetchPair, pairs);
  state.counters["ratio_to_com"] = c / com;
  state.counters["fetch_share"] = fetch / c;
  char measured[96];
  std::snprintf(measured, sizeof measured, "%.2fx COM put+get (fetching the driver: %.0f%%)", c / com,
                100 * fetch / c);
  bench_table::SetRow("C attribute set+get of a simulated driver attribute", measured, "<= 2x");
  softStart.Reset();
  driver.Reset();
  vatolbo_close(vi);
}
BENCHMARK(BM_CAttributeSetGet);

}  // namespace

BENCHMARK_MAIN();
