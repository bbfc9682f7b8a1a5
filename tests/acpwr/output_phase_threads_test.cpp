// Threads fetching measurements on the three phases through the class
// interface while root members run: every fetch gets its own phase's reply.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/outputphase/phase_threads.h"
#include "tests/support/running_emulator.h"

namespace {

constexpr int kRounds = 100;

// Gives 100.25, 200.25 and 300.25. A quarter is exact in binary, so the value survives the text
// reply and can be compared with != below.
double PhaseValue(int phase) { return 100 * phase + 0.25; }

TEST(ClassOutputPhaseThreads, EachPhaseFetchesItsOwnValueWhileOthersRun) {
  vatolbo::test::RunningEmulator emulator;
  phase_test::Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  for (int phase = 1; phase <= 3; ++phase)
    emulator->set_canned("FETC:VOLT:AC", "", phase, {std::to_string(PhaseValue(phase)), false});
  // The message count at the end must not include what Initialize sent.
  emulator->clear_received();

  phase_test::ThreadRun run;
  for (int phase = 1; phase <= 3; ++phase) {
    ComPtr<IIviACPwrOutputPhase> item = driver.Get<IIviACPwrOutputPhase>(phase);
    // phase and item are copied because both end with the loop pass; the rest is captured by
    // reference and outlives the threads, which are joined below.
    run.threads.emplace_back([&, phase, item] {
      for (int i = 0; i < kRounds; ++i) {
        // Phase 2 in round 3 writes 2003.5. The phases' values do not overlap, so a level read
        // from another phase or an earlier round shows as a mismatch.
        const double level = phase * 1000 + i + 0.5;
        double measured = 0, readLevel = 0;
        SAFEARRAY* harmonics = nullptr;
        if (item->FetchMeasurement(static_cast<IviACPwrMeasurementTypeEnum>(0), &measured) != S_OK ||
            item->put_VoltageLevel(level) != S_OK || item->get_VoltageLevel(&readLevel) != S_OK ||
            item->FetchMeasurementArray(static_cast<IviACPwrMeasurementTypeArrayEnum>(4), &harmonics) != S_OK)
          ++run.failures;
        if (measured != PhaseValue(phase) || readLevel != level || harmonics == nullptr) ++run.mismatches;
        SafeArrayDestroy(harmonics);
      }
    });
  }
  run.AddRootRiseTimes(driver, kRounds);
  run.JoinAndExpectClean();
  // Each phase sends four messages a round (two fetches, one write, one read) and the root thread
  // two: 14 * 100 = 1400. The count is final only after the join.
  EXPECT_EQ(emulator.commands().size(), (3u * 4 + 2) * kRounds);
}

}  // namespace
