// Every test's own time limit. ctest ends a test at its timeout and prints
// nothing of where it was; the watchdog ends it kStacksTime earlier, once
// it has printed the stacks of every thread of the test's process and of
// the processes under it. The timeout comes from VATOLBO_TEST_TIMEOUT
// (seconds), which the build sets beside ctest's own for each test, whose
// process runs that one test; without it a process runs unwatched.
#pragma once

#include <chrono>

namespace vatolbo::test {

// What printing the stacks may take, at most.
constexpr std::chrono::seconds kStacksTime{60};

// Starts the watchdog of this process; the test main calls it first. Its
// thread does nothing but sleep until the limit: a child the tests fork
// meanwhile finds no lock of it taken.
void WatchThisProcess(int argc, char** argv);

}  // namespace vatolbo::test
