/* A C program over libvatolbo.so whose threads call with asynchronous
 * cancellation and are cancelled at any instant of a call.
 *
 *   cancel_storm <plan> <caller> <seed> [<resource>]
 *
 * <plan>: "storm", 3000 rounds, each caller cancelled 0 to 200 us after it
 * started, at random; "spaced", 8 rounds, cancelled 1 to 20 ms after it
 * started. <caller>: one of the callers of cancel_storm_callers.h, by name.
 * The session is a simulated one, or one on <resource>.
 *
 * Each round starts a caller on the session, cancels it and checks that
 * it ended cancelled, that the session's lock is free and that the
 * session answers; after the last round, that the heap did not grow and
 * that the session closes. The exit status says what failed first:
 *   2 bad arguments or no session, 10 no thread, 11 not cancelled,
 *   12 lock held, 13 no answer, 14 no close, 15 the heap grew,
 *   16 the cancelled thread never ended.
 * A step that makes no progress for kStallSeconds ends the program with
 * that step's status: a lock that a cancelled thread left held (the
 * session's, or one of the C library's) shows as a hang. */
#define _GNU_SOURCE
#include <errno.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include "include/vatolbo.h"
#include "tests/ivic/cancel_storm/cancel_storm_callers.h"

enum {
  kStallSeconds = 30,
  /* Rounds before the heap is first counted: the C library's unwinder is
     loaded at the first cancellation, and the allocator's caches fill. */
  kWarmUpRounds = 8,
  /* Far less than a small piece a round. */
  kAllowedHeapGrowth = 4096
};

enum Status {
  kUsage = 2,
  kNoThread = 10,
  kNotCancelled = 11,
  kLockHeld = 12,
  kNoAnswer = 13,
  kNoClose = 14,
  kHeapGrew = 15,
  kNeverEnded = 16
};

static const struct {
  const char* name;
  void* (*caller)(void*);
} kCallers[] = {
    {"set", storm_set},
    {"get", storm_get},
    {"get_timeout", storm_get_timeout},
    {"lock_unlock", storm_lock_unlock},
    {"refused_get_error", storm_refused_get_error},
    {"error_message", storm_error_message},
    {"init_close", storm_init_close},
};

/* ---- the watchdog ---- */

static int g_step;               /* the status a hang here ends with */
static unsigned long g_progress; /* counts every step taken */
static int g_round;

static void Step(int status) {
  __atomic_store_n(&g_step, status, __ATOMIC_RELAXED);
  __atomic_add_fetch(&g_progress, 1, __ATOMIC_RELEASE);
}

static void* Watch(void* unused) {
  unsigned long seen = (unsigned long)-1;
  int still = 0;
  (void)unused;
  for (;;) {
    const struct timespec tenth = {0, 100000000L};
    const unsigned long now = __atomic_load_n(&g_progress, __ATOMIC_ACQUIRE);
    still = now == seen ? still + 1 : 0;
    seen = now;
    if (still == kStallSeconds * 10) {
      const int status = __atomic_load_n(&g_step, __ATOMIC_RELAXED);
      fprintf(stderr, "no progress for %d s in round %d: exit %d\n", kStallSeconds,
              __atomic_load_n(&g_round, __ATOMIC_RELAXED), status);
      _exit(status);
    }
    nanosleep(&tenth, NULL);
  }
  return NULL;
}

/* ---- the rounds ---- */

static long long Nanoseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static long long HeapInUse(void) {
  const struct mallinfo2 info = mallinfo2();
  return (long long)(info.uordblks + info.hblkhd);
}

/* xorshift64: the same delays for a seed. */
static unsigned long long Next(unsigned long long* state) {
  *state ^= *state << 13;
  *state ^= *state >> 7;
  *state ^= *state << 17;
  return *state;
}

static const struct timespec kStartLook = {0, 10000L};

static int Round(ViSession vi, void* (*caller)(void*), long long delayNs) {
  struct storm_caller c;
  pthread_t thread;
  void* result = NULL;
  ViBoolean hasLock = VI_FALSE;
  ViReal64 value = 0;
  long long until;
  struct timespec at;
  c.vi = vi;
  c.started = 0;
  Step(kNoThread);
  if (pthread_create(&thread, NULL, caller, &c) != 0) return kNoThread;
  /* Asleep, not spinning: on a busy machine the caller may share this
     thread's CPU. */
  while (__atomic_load_n(&c.started, __ATOMIC_ACQUIRE) == 0) nanosleep(&kStartLook, NULL);
  until = Nanoseconds() + delayNs;
  at.tv_sec = (time_t)(until / 1000000000LL);
  at.tv_nsec = (long)(until % 1000000000LL);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) == EINTR) {
  }
  Step(kNeverEnded);
  pthread_cancel(thread);
  if (pthread_join(thread, &result) != 0 || result != PTHREAD_CANCELED) return kNotCancelled;
  Step(kLockHeld);
  if (vatolbo_LockSession(vi, &hasLock) != VI_SUCCESS || hasLock != VI_TRUE) return kLockHeld;
  if (vatolbo_UnlockSession(vi, &hasLock) != VI_SUCCESS) return kLockHeld;
  Step(kNoAnswer);
  if (vatolbo_GetAttributeViReal64(vi, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &value) != VI_SUCCESS)
    return kNoAnswer;
  return 0;
}

int main(int argc, char** argv) {
  void* (*caller)(void*) = NULL;
  const char* resource = argc > 4 ? argv[4] : "GPIB0::1::INSTR";
  const char* options = argc > 4 ? "Cache=false" : "Simulate=true";
  int storm;
  int rounds;
  int round;
  int status = 0;
  unsigned long long random;
  long long heapBefore = 0;
  long long heapGrowth;
  long long start;
  ViSession vi = VI_NULL;
  pthread_t watchdog;
  size_t i;

  /* Ends with the test that started it; sleeps end when they are due. */
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  prctl(PR_SET_TIMERSLACK, 1UL);
  if (argc < 4 || argc > 5) {
    fprintf(stderr, "usage: cancel_storm storm|spaced <caller> <seed> [<resource>]\n");
    return kUsage;
  }
  storm = strcmp(argv[1], "storm") == 0;
  if (!storm && strcmp(argv[1], "spaced") != 0) return kUsage;
  for (i = 0; i < sizeof kCallers / sizeof kCallers[0]; ++i)
    if (strcmp(argv[2], kCallers[i].name) == 0) caller = kCallers[i].caller;
  if (caller == NULL) return kUsage;
  random = strtoull(argv[3], NULL, 10) * 0x9E3779B97F4A7C15ULL + 1;
  rounds = storm ? 3000 : 8;

  if (pthread_create(&watchdog, NULL, Watch, NULL) != 0) return kNoThread;
  if (vatolbo_InitWithOptions(resource, VI_FALSE, VI_FALSE, options, &vi) != VI_SUCCESS) return kUsage;
  start = Nanoseconds();
  for (round = 0; round < rounds && status == 0; ++round) {
    const long long delayNs =
        storm ? (long long)(Next(&random) % 200001) : (1 + round * 19 / (rounds - 1)) * 1000000LL;
    __atomic_store_n(&g_round, round, __ATOMIC_RELAXED);
    if (round == kWarmUpRounds) heapBefore = HeapInUse();
    status = Round(vi, caller, delayNs);
  }
  if (status != 0) {
    fprintf(stderr, "%s %s: round %d of %d: exit %d\n", argv[1], argv[2], round - 1, rounds, status);
    return status;
  }
  heapGrowth = rounds > kWarmUpRounds ? HeapInUse() - heapBefore : 0;
  Step(kNoClose);
  if (vatolbo_close(vi) != VI_SUCCESS) return kNoClose;
  printf("%s %s: %d rounds in %.2f s, the heap %+lld bytes\n", argv[1], argv[2], rounds,
         (double)(Nanoseconds() - start) / 1e9, heapGrowth);
  return heapGrowth > kAllowedHeapGrowth ? kHeapGrew : 0;
}
