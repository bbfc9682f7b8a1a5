/* A C program over libvatolbo.so that exits while traced sessions are in
 * use; the tests read its trace files back.
 *
 *   exit_with_traces waiting <resource> <trace name> <exit time file>
 *     Opens a traced session on <resource>, an instrument that answers the
 *     identification and nothing else; a thread reads a voltage there and
 *     waits on the reply (I/O timeout 20 s). 300 ms later the main thread
 *     writes the CLOCK_MONOTONIC time in nanoseconds to <exit time file>
 *     and calls exit(0).
 *
 *   exit_with_traces churn <threads> <delay ms> <folder> [signal]
 *     Each thread opens a simulated traced session (named
 *     <folder>/t<thread>-<round % 2>: names are reused), sets a voltage and
 *     closes it, in a loop. Once each has made a round, the main thread
 *     waits <delay ms> and calls exit(0); with "signal" it sends the process
 *     SIGUSR1 instead, whose handler, run on one of the calling threads
 *     wherever it is, calls exit(0).
 *
 * Exit status 0 when all went as it should. */
#define _GNU_SOURCE
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "test_program.h"
#include "vatolbo.h"

enum { kMaxThreads = 64 };

static int Fail(const char* what) { return FailIn("exit_with_traces", what); }

static ViStatus OpenTraced(const char* resource, const char* simulate, const char* traceName, ViSession* vi) {
  char options[1200];
  snprintf(options, sizeof options, "%sDriverSetup=Trace=true, TraceName=%s", simulate, traceName);
  return vatolbo_InitWithOptions((ViRsrc)resource, VI_FALSE, VI_FALSE, options, vi);
}

/* ---- waiting ---- */

static void* ReadVoltage(void* argument) {
  ViReal64 value = 0;
  vatolbo_GetAttributeViReal64(*(ViSession*)argument, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &value);
  return NULL;
}

static int ExitWhileWaiting(const char* resource, const char* traceName, const char* exitTimeFile) {
  static ViSession vi = VI_NULL;
  pthread_t thread;
  struct timespec now;
  FILE* out;
  if (OpenTraced(resource, "", traceName, &vi) != VI_SUCCESS) return Fail("init");
  if (vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, 20000) != VI_SUCCESS)
    return Fail("timeout");
  if (pthread_create(&thread, NULL, ReadVoltage, &vi) != 0) return Fail("pthread_create");
  SleepMs(300);
  out = fopen(exitTimeFile, "w");
  if (out == NULL) return Fail("exit time file");
  clock_gettime(CLOCK_MONOTONIC, &now);
  fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  fclose(out);
  exit(0);
}

/* ---- churn ---- */

typedef struct {
  const char* folder;
  int index;
  pthread_mutex_t* lock;
  pthread_cond_t* changed;
  int* roundsMade;
} Churner;

static void* Churn(void* argument) {
  const Churner* churner = (const Churner*)argument;
  char name[1100];
  int round;
  for (round = 0;; ++round) {
    ViSession vi = VI_NULL;
    snprintf(name, sizeof name, "%s/t%d-%d", churner->folder, churner->index, round % 2);
    if (OpenTraced("TCPIP0::192.0.2.1::5025::SOCKET", "Simulate=true, ", name, &vi) == VI_SUCCESS) {
      vatolbo_ConfigureVoltageLevel(vi, "OutputPhase1", 100.0 + round % 50);
      vatolbo_close(vi);
    }
    if (round == 0) {
      pthread_mutex_lock(churner->lock);
      ++*churner->roundsMade;
      pthread_cond_broadcast(churner->changed);
      pthread_mutex_unlock(churner->lock);
    }
  }
  return NULL;
}

static void ExitOnSignal(int signal) {
  (void)signal;
  exit(0);
}

static int ExitWhileChurning(int threads, int delayMs, const char* folder, int bySignal) {
  static Churner churners[kMaxThreads];
  static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
  static int roundsMade = 0;
  pthread_t thread;
  sigset_t usr1;
  int i;
  if (threads < 1 || threads > kMaxThreads) return Fail("thread count");
  if (bySignal) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = ExitOnSignal;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGUSR1, &action, NULL) != 0) return Fail("sigaction");
  }
  for (i = 0; i < threads; ++i) {
    churners[i].folder = folder;
    churners[i].index = i;
    churners[i].lock = &lock;
    churners[i].changed = &changed;
    churners[i].roundsMade = &roundsMade;
    if (pthread_create(&thread, NULL, Churn, &churners[i]) != 0) return Fail("pthread_create");
  }
  pthread_mutex_lock(&lock);
  while (roundsMade < threads) pthread_cond_wait(&changed, &lock);
  pthread_mutex_unlock(&lock);
  SleepMs(delayMs);
  if (!bySignal) exit(0);
  /* The signal goes to a calling thread, whatever it is doing. */
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &usr1, NULL);
  kill(getpid(), SIGUSR1);
  for (;;) pause();
}

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "waiting") == 0) return ExitWhileWaiting(argv[2], argv[3], argv[4]);
  if ((argc == 5 || argc == 6) && strcmp(argv[1], "churn") == 0)
    return ExitWhileChurning(atoi(argv[2]), atoi(argv[3]), argv[4],
                             argc == 6 && strcmp(argv[5], "signal") == 0);
  return Fail(
      "usage: exit_with_traces waiting <resource> <trace name> <exit time file> | churn <threads> <delay ms> "
      "<folder> [signal]");
}
