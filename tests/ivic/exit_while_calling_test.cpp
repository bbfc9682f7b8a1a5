// A process that calls exit while eight threads call the C API ends with
// its own exit status: nothing a call can reach is destroyed at exit. And
// the library registers nothing to run at exit but the trace files'
// handler. Each run is a program of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/running_emulator.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::ChildEnd;
using vatolbo::test::RunningEmulator;
using vatolbo::test::RunProgram;

// Fewer under the sanitizers, whose programs start slowly.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRuns = 30;
#else
constexpr int kRuns = 50;
#endif
constexpr int kLongestDelayMs = 20;

struct ExitMix {
  const char* name;
  bool withInstrument;
};
void PrintTo(const ExitMix& mix, std::ostream* os) { *os << mix.name; }

class ExitWhileCalling : public testing::TestWithParam<ExitMix> {};

TEST_P(ExitWhileCalling, EveryRunEndsWithItsOwnExitStatus) {
  std::optional<RunningEmulator> emulator;
  if (GetParam().withInstrument) emulator.emplace();
  // A run takes well under a second; one that fails may hang instead, so
  // the runs stop at the third failure.
  std::vector<std::string> failures;
  int runs = 0;
  for (; runs < kRuns && failures.size() < 3; ++runs) {
    // Exit 0 to 20 ms after every thread has made its first round.
    std::vector<std::string> argv = {VATOLBO_EXIT_WHILE_CALLING, "calls",
                                     std::to_string(runs % (kLongestDelayMs + 1))};
    if (emulator) argv.push_back(emulator->resource());
    const ChildEnd end = RunProgram(argv);
    if (!end.ExitedWith(0)) failures.push_back("run " + std::to_string(runs) + ": " + end.Describe());
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << runs
                                << " runs failed; the first: " << failures[0];
}

INSTANTIATE_TEST_SUITE_P(Mixes, ExitWhileCalling,
                         testing::Values(ExitMix{"Simulated", false}, ExitMix{"WithInstrumentQueries", true}),
                         [](const testing::TestParamInfo<ExitMix>& info) {
                           return std::string(info.param.name);
                         });

TEST(ExitRegistrations, OnlyTheTraceFilesHandlerIsRegisteredToRunAtExit) {
  const std::string traceName =
      (std::filesystem::temp_directory_path() / ("exit-registrations-" + std::to_string(::getpid())))
          .string();
  const ChildEnd end = RunProgram({VATOLBO_EXIT_WHILE_CALLING, "registrations", traceName});
  EXPECT_TRUE(end.ExitedWith(0)) << end.Describe();
}

}  // namespace
