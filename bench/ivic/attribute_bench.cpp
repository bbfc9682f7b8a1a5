// Simulated driver attributes set and read back through the C API, in turns
// with the same puts and gets called on the COM members of a simulated
// driver: the phase voltage on "OutputPhase1", the same voltage set on the
// range "OutputPhase1-OutputPhase3" (three puts; a range cannot be read),
// and the soft-start rise time on the root with a VI_NULL selector.
#include <benchmark/benchmark.h>

#include <string>
#include <type_traits>

#include "bench/bench_main.h"
#include "bench/initialized_driver.h"
#include "bench/interleave.h"
#include "bench/table_row.h"
#include "include/vatolbo.h"
#include "outputphase/interfaces.h"

namespace {

constexpr int kBatch = 1000;
constexpr char kResource[] = "GPIB0::1::INSTR";
constexpr char kOptions[] = "Simulate=true";
enum SideIndex : size_t { kCPhase, kMemberPhase, kCRange, kMemberRange, kCRoot, kMemberRoot };

// Two values in every range, in turns.
double Value(int i) { return i % 2 ? 120.0 : 121.0; }

void AttributeRows(benchmark::State& state) {
  ViSession vi = VI_NULL;
  if (vatolbo_InitWithOptions(kResource, VI_FALSE, VI_FALSE, kOptions, &vi) != VI_SUCCESS)
    return state.SkipWithError("no simulated session");
  bench::InitializedDriver driver(kResource, kOptions);
  ComPtr<IVarndelTolboOutputPhase> phases[3] = {driver.OutputPhase("OutputPhase1"),
                                                driver.OutputPhase("OutputPhase2"),
                                                driver.OutputPhase("OutputPhase3")};
  const ComPtr<IVarndelTolboOutputPhasesSoftStart> softStart =
      driver.Root<IVarndelTolboOutputPhasesSoftStart>();
  if (!phases[0] || !phases[1] || !phases[2] || !softStart) {
    vatolbo_close(vi);
    return state.SkipWithError("no simulated driver");
  }
  // A C pair on a selector, a put (and a get unless on a range) per item.
  const auto cPairs = [vi](const char* selector, ViAttr attribute, bool get) {
    return [=](int count) {
      ViReal64 read = 0;
      for (int i = 0; i < count; ++i)
        if (vatolbo_SetAttributeViReal64(vi, selector, attribute, Value(i)) != VI_SUCCESS ||
            (get && (vatolbo_GetAttributeViReal64(vi, selector, attribute, &read) != VI_SUCCESS ||
                     read != Value(i))))
          return false;
      return true;
    };
  };
  // A member pair per value; a put alone where get is null.
  const auto memberPairs = [](auto put, auto get, int count) {
    double read = 0;
    for (int i = 0; i < count; ++i) {
      if (FAILED(put(Value(i)))) return false;
      if constexpr (!std::is_null_pointer_v<decltype(get)>)
        if (FAILED(get(&read)) || read != Value(i)) return false;
    }
    return true;
  };
  IVarndelTolboOutputPhase* phase = phases[0].Get();
  bench::Interleaving turns(
      {
          {"c_phase", bench::Timed(cPairs("OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, true))},
          {"member_phase", bench::Timed([&](int count) {
             return memberPairs([&](double v) { return phase->put_VoltageLevel(v); },
                                [&](double* v) { return phase->get_VoltageLevel(v); }, count);
           })},
          {"c_range", bench::Timed(cPairs("OutputPhase1-OutputPhase3", VATOLBO_ATTR_VOLTAGE_LEVEL, false))},
          {"member_range", bench::Timed([&](int count) {
             return memberPairs(
                 [&](double v) {
                   HRESULT hr = S_OK;
                   for (auto& each : phases)
                     if (FAILED(hr = each->put_VoltageLevel(v))) break;
                   return hr;
                 },
                 nullptr, count);
           })},
          {"c_root", bench::Timed(cPairs(VI_NULL, VATOLBO_ATTR_RISE_TIME, true))},
          {"member_root", bench::Timed([&](int count) {
             return memberPairs([&](double v) { return softStart->put_RiseTime(v); },
                                [&](double* v) { return softStart->get_RiseTime(v); }, count);
           })},
      },
      kBatch);
  const bool ran = bench::RunRounds(state, turns);
  vatolbo_close(vi);
  if (!ran) return;

  using bench_table::SetRatio;
  using bench_table::Times;
  SetRatio("C set+get of a phase attribute (VOLTAGE_LEVEL on \"OutputPhase1\"), simulated",
           "put_VoltageLevel+get_VoltageLevel on the item", "<= 2x", true,
           Times(turns.WallRatio(kCPhase, kMemberPhase)));
  SetRatio("C set of a phase attribute on \"OutputPhase1-OutputPhase3\", simulated",
           "put_VoltageLevel on each of the three items", "<= 2x", true,
           Times(turns.WallRatio(kCRange, kMemberRange)));
  SetRatio("C set+get of a root attribute (RISE_TIME, VI_NULL selector), simulated",
           "put_RiseTime+get_RiseTime", "<= 1.5x", true, Times(turns.WallRatio(kCRoot, kMemberRoot)));
}
BENCHMARK(AttributeRows)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
