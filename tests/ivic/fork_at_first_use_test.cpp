// A child forked while the parent's threads make their first calls of the
// library: what those calls would build once (the C++ runtime guards it
// with a lock the child would find taken for good) is built as the library
// loads, so the child's calls go through.
#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace {

using vatolbo::test::ChildEnd;
using vatolbo::test::RunProgram;

// Every guard variable of the library's statics is done once it is loaded,
// before any call: nothing is left to a first call.
TEST(ForkAtFirstUse, EveryOneTimeInitializationRanAsTheLibraryLoaded) {
  const ChildEnd end = RunProgram({VATOLBO_GUARDS_DONE_AT_LOAD, VATOLBO_SHARED_LIBRARY});
  EXPECT_TRUE(end.ExitedWith(0)) << end.Describe() << " (1: guards not done, their symbols on the program's output)";
}

// Each run is a fresh process whose threads make their first calls of many
// members as others fork.
TEST(ForkAtFirstUse, ChildrenForkedWhileThreadsMakeTheirFirstCallsEnd) {
  if (!vatolbo::test::SanitizerWaitsRecognised())
    GTEST_SKIP() << "a child left waiting by the sanitizer's runtime would count as hung";
  constexpr int kRuns = 10;
  for (int run = 0; run < kRuns; ++run) {
    const ChildEnd end = RunProgram({VATOLBO_FORK_AT_FIRST_CALLS});
    ASSERT_TRUE(end.ExitedWith(0)) << "run " << run << ": " << end.Describe()
                                   << " (3: a child hung; 4: a child's calls failed; 5: too few children "
                                      "counted; 2: the parent's own calls failed)";
  }
}

}  // namespace
