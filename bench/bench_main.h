// The main of a benchmark binary: pinned by default (bench/cpu_pin.h),
// then the library's run; the table rows print when the program ends.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/cpu_pin.h"

namespace bench {

inline int RunBenchmarks(int argc, char** argv) {
  PinByDefault();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
