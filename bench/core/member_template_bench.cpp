// A simulated property put and get through the whole member template (trace
// off) beside the natural baseline, a std::unordered_map<std::string, double>
// put and get; and Initialize + Close in simulation with the peak of heap
// memory it takes. The member benchmark reports its ratio to the map pair,
// timed side by side, as the counter ratio_to_map (target: at most 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>

#include "core/member_mixin.h"
#include "driver/varndeltolbo.h"
#include "platform/bstr.h"

// Heap use of the process, for the peak of one Initialize + Close.
namespace {
std::atomic<int64_t> gLiveBytes{0};
std::atomic<int64_t> gPeakBytes{0};

void* Allocate(size_t bytes) {
  void* p = std::malloc(bytes + 16);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<size_t*>(p) = bytes;
  const int64_t live = gLiveBytes += static_cast<int64_t>(bytes);
  int64_t peak = gPeakBytes.load();
  while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(p) + 16;
}

void Free(void* p) {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - 16;
  gLiveBytes -= static_cast<int64_t>(*static_cast<size_t*>(block));
  std::free(block);
}
}  // namespace

void* operator new(size_t bytes) { return Allocate(bytes); }
void* operator new[](size_t bytes) { return Allocate(bytes); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }

// clang-format off
#define ILevel_MEMBERS(X, I)                                  \
  X(I, PUT, Level, double, Send("VOLT %0.15lg").Kept())       \
  X(I, GET, Level, double, Query("VOLT?", "%lf").Kept())
// clang-format on
VATOLBO_INTERFACE(ILevel, IUnknown, "{0E3C51A2-7D44-4B0E-8C61-3A9F2B7D5E10}");
VATOLBO_MEMBER_MIXIN(LevelMembers, ILevel);

namespace {

class BenchRoot : public VarndelTolbo, public LevelMembers<BenchRoot> {
 public:
  using Interfaces = InterfaceList<RootIviDriver<VarndelTolbo>, ISupportErrorInfo,
                                   RootIviInherentInterfaces<VarndelTolbo>, ILevel>;
};

// The baseline: the value put under the member key and read back.
void MapPutGet(std::unordered_map<std::string, double>& map, double& value) {
  static const std::string key = "ILevel.Level";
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
  ComPtr<ComObject<BenchRoot>> root;
  if (FAILED(CreateComObject<BenchRoot>(&root)) || FAILED(InitializeSimulated(root->AsIviDriver()))) {
    state.SkipWithError("Initialize failed");
    return;
  }
  ILevel& level = *root.Get();
  double value = 1.0, read = 0;
  auto memberPair = [&] {
    benchmark::DoNotOptimize(level.put_Level(value));
    benchmark::DoNotOptimize(level.get_Level(&read));
    value += 1.0;
  };
  for (auto _ : state) memberPair();

  // The ratio to the baseline, timed side by side over as many pairs.
  std::unordered_map<std::string, double> map;
  auto mapPair = [&] { MapPutGet(map, value); };
  const int64_t pairs = std::max<int64_t>(state.iterations(), 100000);
  state.counters["ratio_to_map"] = Seconds(memberPair, pairs) / Seconds(mapPair, pairs);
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
    const int64_t before = gLiveBytes.load();
    gPeakBytes = before;
    if (FAILED(InitializeSimulated(driver)) || FAILED(driver.Close())) {
      state.SkipWithError("Initialize or Close failed");
      return;
    }
    peak = std::max(peak, gPeakBytes.load() - before);
  }
  state.counters["peak_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_InitializeCloseSimulated)->Unit(benchmark::kMillisecond);

}  // namespace
