// Threads calling members of different phases (and of the root) at once
// against the emulator: every reply reaches its own caller.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/outputphase/phase_fixture.h"
#include "tests/outputphase/phase_threads.h"
#include "tests/support/running_emulator.h"

namespace {

constexpr int kRounds = 150;

TEST(PhaseThreads, EachPhaseReadsBackWhatItWroteWhileOthersRun) {
  vatolbo::test::RunningEmulator emulator;
  phase_test::Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  // Drops the commands sent by Initialize, which would otherwise add to the count checked at the
  // end.
  emulator->clear_received();

  phase_test::ThreadRun run;
  for (int phase = 1; phase <= 3; ++phase) {
    ComPtr<IVarndelTolboOutputPhase> item = driver.Get<IVarndelTolboOutputPhase>(phase);
    ComPtr<IVarndelTolboOutputPhaseStatusOperation> status =
        driver.Get<IVarndelTolboOutputPhaseStatusOperation>(phase);
    // The loop's own variables are copied because they end with each pass while the thread runs
    // on; run is shared by reference and must outlive the join.
    run.threads.emplace_back([&, phase, item, status] {
      for (int i = 0; i < kRounds; ++i) {
        // Levels never overlap between phases: phase 2 in round 10 writes 2010.5, and phase 1 ends
        // at 1149.5. A reply delivered to another phase's thread therefore counts as a mismatch.
        const double level = phase * 1000 + i + 0.5;
        const SHORT enable = static_cast<SHORT>(phase * 100 + i);
        double readLevel = 0;
        SHORT readEnable = 0;
        // The first failure skips the rest of the round. The unread values stay 0, so that round
        // can count as a mismatch too.
        if (item->put_VoltageLevel(level) != S_OK || item->get_VoltageLevel(&readLevel) != S_OK ||
            status->put_Enable(enable) != S_OK || status->get_Enable(&readEnable) != S_OK)
          ++run.failures;
        if (readLevel != level || readEnable != enable) ++run.mismatches;
      }
    });
  }
  run.AddRootRiseTimes(driver, kRounds);
  run.JoinAndExpectClean();
  // One command per call: three phase threads make 4 calls a round and the root thread 2, so 14 *
  // 150 = 2100.
  EXPECT_EQ(emulator.commands().size(), (3u * 4 + 2) * kRounds);
}

}  // namespace
