/* What the C test programs share. Include after the feature macros. */
#ifndef VATOLBO_TESTS_IVIC_TEST_PROGRAM_H
#define VATOLBO_TESTS_IVIC_TEST_PROGRAM_H

#include <stdio.h>
#include <time.h>

/* Says on stderr what failed in which program; 1, the status of a failure. */
static inline int FailIn(const char* program, const char* what) {
  fprintf(stderr, "%s: %s\n", program, what);
  return 1;
}

static inline void SleepMs(int ms) {
  struct timespec delay;
  delay.tv_sec = ms / 1000;
  delay.tv_nsec = (long)(ms % 1000) * 1000000L;
  nanosleep(&delay, NULL);
}

#endif
