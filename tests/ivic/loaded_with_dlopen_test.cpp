// libvatolbo.so.1 in a program that loads it with dlopen: a thread that
// used it ends after dlclose, loading it again takes no keys, and a program
// that left it no thread-specific key still reads its errors on VI_NULL.
// Each case runs in a program of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using vatolbo::test::RunProgram;

TEST(LoadedWithDlopen, AThreadThatUsedItEndsAfterDlcloseAndReloadingTakesNoKeys) {
  const auto end = RunProgram({VATOLBO_DLOPEN_USER, "unload", VATOLBO_SHARED_LIBRARY, "200"});
  EXPECT_TRUE(end.ExitedWith(0)) << end.Describe();
}

TEST(LoadedWithDlopen, AnErrorOnVINullIsKeptWhenNoThreadKeyIsLeft) {
  const auto end = RunProgram({VATOLBO_DLOPEN_USER, "no-keys", VATOLBO_SHARED_LIBRARY});
  EXPECT_TRUE(end.ExitedWith(0)) << end.Describe();
}

}  // namespace
