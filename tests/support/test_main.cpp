// The main of every test program: gtest's, with the watchdog.
#include <gtest/gtest.h>

#include "tests/support/test_watchdog.h"

int main(int argc, char** argv) {
  vatolbo::test::WatchThisProcess(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
