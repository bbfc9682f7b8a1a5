// Text across the COM-style boundary: 16 MiB of UTF-8 made a BSTR
// (SysAllocStringUtf8), and the same text as UTF-16 made UTF-8 again
// (Utf16ToUtf8, as BstrToUtf8 does), each freed after it, in turns with the
// anchor: a new block of the same size and a plain loop that widens (or
// narrows) every byte, which the compiler vectorises. Two texts: printable
// ASCII, and text where one character in ten is outside ASCII, which the
// anchor widens byte for byte all the same (bench/text_samples.h). The
// allocator keeps blocks of these sizes on its heap, so that neither side
// pays for fresh pages: the rows time the conversion. Prints ours/anchor
// and the nanoseconds a byte of UTF-8 of both.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "bench/table_row.h"
#include "bench/text_samples.h"
#include "platform/bstr.h"
#include "platform/text_codec.h"

namespace {

constexpr std::size_t kBytes = std::size_t{16} << 20;

// Blocks up to 256 MiB from the heap, which keeps them when they are freed.
void KeepBlocksOnTheHeap() {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

struct Text {
  const char* name;
  std::string (*make)(std::size_t);
  const char* target;
};
const Text kTexts[] = {
    {"ASCII", bench::AsciiText, "<= 1.5x"},
    {"one character in ten outside ASCII", bench::MixedText, "-"},
};

// A conversion of the text: false when it failed, else a unit or byte of
// what it made added to `sink`, so that no side is work without an effect.
using Conversion = std::function<bool(std::size_t& sink)>;

// One row, `ours` and the anchor's `plain` in turns.
void ConversionRow(benchmark::State& state, const std::string& path, const char* anchor, const char* target,
                   std::size_t utf8Bytes, const Conversion& ours, const Conversion& plain) {
  std::size_t sink = 0;
  const auto batch = [&](const Conversion& convert) {
    return bench::Timed([&](int n) {
      for (int i = 0; i < n; ++i)
        if (!convert(sink)) return false;
      return true;
    });
  };
  bench::Interleaving turns({{"ours", batch(ours)}, {"anchor", batch(plain)}}, 4);
  if (!bench::RunRounds(state, turns, 1)) return;
  benchmark::DoNotOptimize(sink);
  bench_table::SetRatio(path, anchor, target, true,
                        bench_table::TimesAndNsAByte(turns.WallRatio(0, 1), turns.Wall(0), turns.Wall(1),
                                                     static_cast<double>(utf8Bytes)));
}

void Utf8ToBstrRow(benchmark::State& state, const Text& text) {
  KeepBlocksOnTheHeap();
  const std::string utf8 = text.make(kBytes);
  ConversionRow(
      state, std::string("UTF-8 to UTF-16 of 16 MiB, ") + text.name + ", as a BSTR (SysAllocStringUtf8)",
      "a new block and a plain widening loop", text.target, utf8.size(),
      [&](std::size_t& sink) {
        const BSTR bstr = SysAllocStringUtf8(utf8);
        if (bstr == nullptr) return false;
        sink += bstr[SysStringLen(bstr) / 2];
        SysFreeString(bstr);
        return true;
      },
      [&](std::size_t& sink) {
        const auto units = std::make_unique_for_overwrite<char16_t[]>(utf8.size() + 1);
        for (std::size_t k = 0; k < utf8.size(); ++k) units[k] = static_cast<unsigned char>(utf8[k]);
        units[utf8.size()] = 0;
        sink += units[utf8.size() / 2];
        return true;
      });
}

void Utf16ToUtf8Row(benchmark::State& state, const Text& text) {
  KeepBlocksOnTheHeap();
  const std::string utf8 = text.make(kBytes);
  const std::u16string utf16 = Utf8ToUtf16(utf8);
  ConversionRow(
      state, std::string("UTF-16 to UTF-8 of 16 MiB, ") + text.name + " (Utf16ToUtf8)",
      "a new block and a plain narrowing loop", text.target, utf8.size(),
      [&](std::size_t& sink) {
        const std::string back = Utf16ToUtf8(utf16);
        sink += static_cast<unsigned char>(back[back.size() / 2]);
        return back.size() == utf8.size();
      },
      [&](std::size_t& sink) {
        const auto bytes = std::make_unique_for_overwrite<char[]>(utf16.size() + 1);
        for (std::size_t k = 0; k < utf16.size(); ++k) bytes[k] = static_cast<char>(utf16[k]);
        bytes[utf16.size()] = 0;
        sink += static_cast<unsigned char>(bytes[utf16.size() / 2]);
        return true;
      });
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Text& text : kTexts) {
    benchmark::RegisterBenchmark((std::string("Utf8ToBstr/") + text.name).c_str(), Utf8ToBstrRow, text)
        ->Iterations(15)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Utf16ToUtf8/") + text.name).c_str(), Utf16ToUtf8Row, text)
        ->Iterations(15)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
