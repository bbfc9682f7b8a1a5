// Command composition and block writes of the format engine beside their
// natural baselines (snprintf; memcpy with byte swap), with the ratios; the
// composition of a command and snprintf take turns for the table rows: one
// format, and the members' own formats in turns, more of them than a
// thread keeps plans for.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/format/bench_ratios.h"
#include "bench/interleave.h"
#include "bench/table_row.h"
#include "format/formatted_io.h"
#include "platform/safearray.h"

namespace {

// Writes any nonzero value as "1" and zero as "0", whatever the enum name. ComposeEnum and
// SnprintfEnum both use it, so the token costs them the same work. Parsing is refused because
// these benchmarks only write.
class BoolTokens : public IEnumFormatter {
 public:
  HRESULT FormatEnumValue(std::string_view, int32_t value, std::string* token) override {
    token->assign(1, value ? '1' : '0');  // not `= "1"`: GCC 12 at -O2 warns of a false overlap there
    return S_OK;
  }
  HRESULT ParseEnumValue(std::string_view, std::string_view, int32_t*) override { return E_NOTIMPL; }
  int32_t GetMaxEnumCommandLength(std::string_view) override { return 1; }
};

// The string writer asking for swapped block elements, as the instrument
// buffer does.
class SwappingStringWriter final : public CFormattedIo::CCStringWriter {
 public:
  using CCStringWriter::CCStringWriter;
  bool GetByteSwapEnabled() override { return true; }
};

// Member formats by the arguments they take.
enum class Takes { DoubleInt, IntDouble, Double };
// takes must agree with the conversions in text, in type and order: the arguments reach snprintf
// unchecked, and a mismatch there is undefined behaviour.
struct MemberFormat {
  const char* text;
  Takes takes;
};
constexpr MemberFormat kVolt[] = {{"VOLT %0.15lg, (@%d)", Takes::DoubleInt}};
// The row title in ComposeRows gives the number of these formats, 16, as plain text, so it must be
// changed along with the list.
constexpr MemberFormat kMemberFormats[] = {
    {"VOLT %0.15lg, (@%d)", Takes::DoubleInt},       {"CURR %0.15lg, (@%d)", Takes::DoubleInt},
    {"CURR:PEAK %0.15lg,(@%d)", Takes::DoubleInt},   {"CURR:PEAK:LOW %0.15lg,(@%d)", Takes::DoubleInt},
    {"OUTP:IMP:REAC %0.15lg, (@%d)", Takes::DoubleInt}, {"OUTP:IMP:REAL %0.15lg, (@%d)", Takes::DoubleInt},
    {"VOLT:OFFS %0.15lg,(@%d)", Takes::DoubleInt},   {"VOLT:TRIG %0.15lg, (@%d)", Takes::DoubleInt},
    {"WAVE:DATA:CLIP %d,%0.15lg", Takes::IntDouble}, {"WAVE:DATA:IECP %d,%0.15lg", Takes::IntDouble},
    {"FREQ %0.15lg", Takes::Double},                 {"VOLT:RANG %0.15lg", Takes::Double},
    {"OUTP:SST:TIME %0.15lg", Takes::Double},        {"SIM:T1:TIME %0.15lg", Takes::Double},
    {"SENS:VOLT:HOLD:TIME %0.15lg", Takes::Double},  {"VOLT:PROT:UPP %0.15lg", Takes::Double},
};

// Each call the next of `formats` with a value and an item number, the way
// `write(format, ...)` writes it.
template <size_t N, class Write>
bench::Batch ComposeInTurns(const MemberFormat (&formats)[N], Write write) {
  // next lives in the closure, so a later call goes on with the format after the last one used.
  // formats is held by reference, which the namespace-scope arrays outlive.
  return bench::Timed([&formats, write, next = size_t{0}](int count) mutable {
    for (int i = 0; i < count; ++i) {
      const MemberFormat& format = formats[next];
      next = (next + 1) % N;
      // Steps of 0.25 are exact in a double and print short. At i = 5 the value is 101.75 and the
      // item 3, so the VOLT format gives "VOLT 101.75, (@3)".
      const double value = 100.5 + 0.25 * (i % 64);
      const int item = 1 + i % 3;
      switch (format.takes) {
        case Takes::DoubleInt:
          write(format.text, value, item);
          break;
        case Takes::IntDouble:
          write(format.text, item, value);
          break;
        case Takes::Double:
          write(format.text, value);
          break;
      }
    }
    return true;
  });
}

// The rows: composition and snprintf of the same commands, in turns.
void ComposeRows(benchmark::State& state) {
  // out and buffer are captured by reference in the batches, so they are declared before turns and
  // outlive it.
  std::string out;
  char buffer[64];
  const auto compose = [&](const char* format, auto... args) {
    out.clear();
    CFormattedIo::FormatToString(&out, nullptr, format, args...);
    benchmark::DoNotOptimize(out.data());
  };
  const auto print = [&](const char* format, auto... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format is a run-time parameter here, hence the silenced warning. The longest command has
    // 26 characters, such as "SENS:VOLT:HOLD:TIME 116.25", well within the buffer.
    std::snprintf(buffer, sizeof buffer, format, args...);
#pragma GCC diagnostic pop
    benchmark::DoNotOptimize(buffer);
  };
  // With a strict rotation through more formats than are kept, a format's plan cannot simply be
  // waiting from its last turn. The 8 is written by hand and does not follow a change in the
  // engine.
  static_assert(std::size(kMemberFormats) > 8, "more formats than a thread keeps plans for");
  // WallRatio takes its sides by position, 0 over 1 and 2 over 3, so the order of these entries
  // matters.
  bench::Interleaving turns(
      {
          {"compose", ComposeInTurns(kVolt, compose)},
          {"snprintf", ComposeInTurns(kVolt, print)},
          {"compose_formats", ComposeInTurns(kMemberFormats, compose)},
          {"snprintf_formats", ComposeInTurns(kMemberFormats, print)},
      },
      2000);
  if (!bench::RunRounds(state, turns)) return;
  bench_table::SetRatio("compose \"VOLT %0.15lg, (@%d)\"", "snprintf", "<= 0.5x", true,
                        bench_table::Times(turns.WallRatio(0, 1)));
  bench_table::SetRatio("compose 16 member formats in turns (\"VOLT %0.15lg, (@%d)\", \"FREQ %0.15lg\", ...)",
                        "snprintf", "<= 0.5x", true, bench_table::Times(turns.WallRatio(2, 3)));
}
// Repetitions(1) overrides the five repetitions that main asks for, as the sides already take
// turns within one run.
BENCHMARK(ComposeRows)->Iterations(300)->Repetitions(1)->Unit(benchmark::kMillisecond);

void ComposeEnum(benchmark::State& state) {
  BoolTokens enums;
  std::string out;
  VARIANT_BOOL on = VARIANT_TRUE;
  for (auto _ : state) {
    out.clear();
    CFormattedIo::FormatToString(&out, &enums, "OUTP %{VARIANT_BOOL}s", on);
    benchmark::DoNotOptimize(out.data());
    // VARIANT_TRUE is -1, all bits set, so ~ switches between it and VARIANT_FALSE; ! would yield
    // 1 instead. The commands alternate between "OUTP 1" and "OUTP 0".
    on = static_cast<VARIANT_BOOL>(~on);
  }
}
BENCHMARK(ComposeEnum);

void SnprintfEnum(benchmark::State& state) {
  BoolTokens enums;
  char buffer[64];
  std::string token;
  VARIANT_BOOL on = VARIANT_TRUE;
  for (auto _ : state) {
    enums.FormatEnumValue("VARIANT_BOOL", on, &token);
    std::snprintf(buffer, sizeof buffer, "OUTP %s", token.c_str());
    benchmark::DoNotOptimize(buffer);
    on = static_cast<VARIANT_BOOL>(~on);
  }
}
BENCHMARK(SnprintfEnum);

// 4096 elements of two bytes make 8192 bytes, the length spelled out in the "#48192" header of
// MemcpySwapBlock; change both together.
constexpr int kBlockElements = 4096;

// Built at the first call and shared by both block benchmarks, so callers must neither change nor
// destroy it.
SAFEARRAY* Waveform() {
  static SAFEARRAY* array = [] {
    SAFEARRAY* a = SafeArrayCreateVector(VT_I2, 0, kBlockElements);
    int16_t* data = nullptr;
    SafeArrayAccessData(a, reinterpret_cast<void**>(&data));
    // The largest value is 4095 * 7 = 28665, which still fits in an int16_t.
    for (int i = 0; i < kBlockElements; ++i) data[i] = static_cast<int16_t>(i * 7);
    SafeArrayUnaccessData(a);
    return a;
  }();
  return array;
}

void WriteBlockSwapped(benchmark::State& state) {
  std::string bytes;
  SwappingStringWriter sink(&bytes);
  SAFEARRAY* array = Waveform();
  for (auto _ : state) {
    bytes.clear();
    CFormattedIo::Write(&sink, nullptr, "%$Shb", array);
    benchmark::DoNotOptimize(bytes.data());
  }
  // Only the 8192 data bytes count, not the header, here and in MemcpySwapBlock, so the two rates
  // compare.
  state.SetBytesProcessed(state.iterations() * kBlockElements * 2);
}
BENCHMARK(WriteBlockSwapped);

// The header, then each element copied with its bytes swapped.
void MemcpySwapBlock(benchmark::State& state) {
  // The six header bytes fill exactly three uint16_t, so the elements start at index 3, properly
  // aligned.
  std::vector<uint16_t> bytes(3 + kBlockElements);
  SAFEARRAY* array = Waveform();
  for (auto _ : state) {
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::memcpy(bytes.data(), "#48192", 6);
    const uint16_t* from = static_cast<const uint16_t*>(data);
    uint16_t* to = bytes.data() + 3;
    for (int i = 0; i < kBlockElements; ++i) to[i] = __builtin_bswap16(from[i]);
    SafeArrayUnaccessData(array);
    benchmark::DoNotOptimize(bytes.data());
    // Makes the compiler treat the stored bytes as read, so it cannot drop the copy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBlockElements * 2);
}
BENCHMARK(MemcpySwapBlock);

// ComposeRows is absent here because it reports its own ratios, from wall time, as table rows.
const bool kRatios = RegisterRatioPrinter([](const BenchTimes& times) {
  std::printf("\nWrite engine against its baseline (time ratio):\n");
  PrintRatio(times, "ComposeEnum", "SnprintfEnum");
  PrintRatio(times, "WriteBlockSwapped", "MemcpySwapBlock");
  std::printf("    (targets at most 2.0)\n");
});

}  // namespace
