// Threads that call members at once and count what went wrong.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "outputphase/interfaces.h"
#include "tests/outputphase/phase_fixture.h"

namespace phase_test {

struct ThreadRun {
  std::atomic<int> mismatches{0};  // calls that read back another value
  std::atomic<int> failures{0};    // calls that failed
  std::vector<std::thread> threads;

  // A thread on the root writing and reading back the soft-start rise time.
  void AddRootRiseTimes(Driver& driver, int rounds) {
    ComPtr<IVarndelTolboOutputPhasesSoftStart> softStart = driver.Get<IVarndelTolboOutputPhasesSoftStart>(0);
    threads.emplace_back([this, softStart, rounds] {
      for (int i = 0; i < rounds; ++i) {
        const double time = i * 0.25;
        double readTime = -1;
        if (softStart->put_RiseTime(time) != S_OK || softStart->get_RiseTime(&readTime) != S_OK) ++failures;
        if (readTime != time) ++mismatches;
      }
    });
  }

  // Joins every thread and expects no failure and no mismatch.
  void JoinAndExpectClean() {
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
  }
};

}  // namespace phase_test
