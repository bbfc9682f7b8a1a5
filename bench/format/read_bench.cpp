// Read engine against its natural baselines, in the same run: a list of
// doubles read with "%,$Slf" beside a std::from_chars loop into a vector,
// and a 1 MiB "%$Shb" block beside memcpy and a byte swap. The ratios and
// the growth of the cost per element are printed after the runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/double_list_text.h"
#include "bench/format/bench_ratios.h"
#include "format/formatted_io.h"
#include "platform/safearray.h"
#include "tests/support/scripted_io_buffer.h"

namespace {

using bench::DoubleListText;

// Each iteration rewinds to the same reply and gets a new array, so allocating and freeing it is
// part of the measured time, as the vector is in FromCharsList.
void ReadDoubleList(benchmark::State& state) {
  ScriptedIoBuffer buffer(DoubleListText(state.range(0)));
  for (auto _ : state) {
    buffer.Rewind();
    SAFEARRAY* values = nullptr;
    // The read must end exactly at the end of the reply; a plain success status counts as a
    // failure too. The element count is checked only after that.
    if (CFormattedIo::Read(&buffer, nullptr, "%,$Slf", &values) != IO_S_END_OF_REPLY ||
        SafeArrayElementCount(values) != static_cast<ULONGLONG>(state.range(0)))
      state.SkipWithError("read failed");
    SafeArrayDestroy(values);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FromCharsList(benchmark::State& state) {
  const std::string text = DoubleListText(state.range(0));
  for (auto _ : state) {
    std::vector<double> values;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      double v;
      const auto r = std::from_chars(p, end, v);
      values.push_back(v);
      // After the last number r.ptr equals end, so p becomes end + 1 and the loop stops.
      p = r.ptr + 1;  // the comma
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr size_t kBlockBytes = 1 << 20;

void ReadBlock(benchmark::State& state) {
  // A definite-length block: "#", the number of length digits, the length, the data. 1048576 has 7
  // digits, so the reply starts "#71048576"; a kBlockBytes with another digit count needs another
  // "#7".
  const std::string reply = "#7" + std::to_string(kBlockBytes) + std::string(kBlockBytes, '\x5A');
  ScriptedIoBuffer buffer(reply);
  for (auto _ : state) {
    buffer.Rewind();
    SAFEARRAY* values = nullptr;
    if (CFormattedIo::Read(&buffer, nullptr, "%$Shb", &values) != IO_S_END_OF_REPLY)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(values->pvData);
    SafeArrayDestroy(values);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockBytes));
}

// Like the read, this takes new storage each time. The vector is zero-filled first, then filled by
// memcpy, then swapped in a second pass.
void MemcpySwap(benchmark::State& state) {
  const std::string data(kBlockBytes, '\x5A');
  for (auto _ : state) {
    std::vector<int16_t> values(kBlockBytes / 2);
    std::memcpy(values.data(), data.data(), kBlockBytes);
    for (auto& v : values) v = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(v)));
    benchmark::DoNotOptimize(values.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockBytes));
}

// Each argument becomes part of the name, as in "ReadDoubleList/100", and kRatios looks the times
// up by these names, so both lists must change together.
BENCHMARK(ReadDoubleList)->Arg(100)->Arg(1000)->Arg(100000);
BENCHMARK(FromCharsList)->Arg(100)->Arg(1000)->Arg(100000);
BENCHMARK(ReadBlock);
BENCHMARK(MemcpySwap);

const bool kRatios = RegisterRatioPrinter([](const BenchTimes& times) {
  std::printf("\nRead engine / baseline (target at most 1.5):\n");
  for (const char* n : {"100", "1000", "100000"})
    PrintRatio(times, std::string("ReadDoubleList/") + n, std::string("FromCharsList/") + n);
  PrintRatio(times, "ReadBlock", "MemcpySwap");
  // An iteration reads a whole list, so its time is divided by the list length. With 60000 ns for
  // 1000 elements and 6600000 ns for 100000, that is 66 against 60 ns, printed as 1.10.
  const auto small = times.find("ReadDoubleList/1000"), large = times.find("ReadDoubleList/100000");
  if (small != times.end() && large != times.end() && small->second > 0)
    std::printf("  per element, 100000 against 1000: %.2f (target within 1.2)\n",
                (large->second / 100000) / (small->second / 1000));
});

}  // namespace
