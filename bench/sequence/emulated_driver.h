// What the sequence benchmarks share: one emulator for the folder, its
// message log emptied outside the timing, and a driver initialized on it.
#pragma once

#include <benchmark/benchmark.h>

#include "core/ivi_interfaces.h"
#include "driver/varndeltolbo.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "tests/support/running_emulator.h"

namespace sequence_bench {

inline vatolbo::test::RunningEmulator& Emulator() {
  static vatolbo::test::RunningEmulator emulator;
  return emulator;
}

// The emulator keeps a log of every message: emptied between runs, outside
// the timing.
inline void ClearLog(benchmark::State& state) {
  state.PauseTiming();
  Emulator()->clear_received();
  state.ResumeTiming();
}

// A driver initialized on the emulator; null, with the state told why, when
// that fails.
inline ComPtr<ComObject<VarndelTolbo>> DriverOnEmulator(benchmark::State& state) {
  ComPtr<ComObject<VarndelTolbo>> root;
  if (FAILED(CreateComObject<VarndelTolbo>(&root))) {
    state.SkipWithError("no driver");
    return nullptr;
  }
  const BStr name = BStr::FromUtf8(Emulator().resource());
  const BStr options = BStr::FromUtf8("");
  if (FAILED(root->AsIviDriver().Initialize(name, VARIANT_FALSE, VARIANT_FALSE, options))) {
    state.SkipWithError("Initialize failed");
    return nullptr;
  }
  return root;
}

}  // namespace sequence_bench
