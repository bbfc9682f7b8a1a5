/* A C program over libvatolbo.so that forks while a thread of the library
 * is inside the C library's local-time code, and held there: TZ names a
 * FIFO, which that code reads the first time a local time is taken.
 *
 *   fork_in_local_time <fifo> <folder>
 *     A thread opens a simulated traced session (trace <folder>/parent),
 *     whose first record takes the local time and waits on the FIFO. 300 ms
 *     later another thread is started that opens the FIFO for writing
 *     500 ms on, which lets the first go; the main thread forks at once.
 *     The child opens a traced session of its own (<folder>/child), sets a
 *     voltage and closes it; the parent waits for it until it ends or has
 *     not run for VATOLBO_HANG_SECONDS.
 *
 * Exit status 0 when the child's calls all succeeded; 3 when the child
 * hung (it is killed), 4 when its calls failed, 5 when the first thread
 * was not held (the run proves nothing), 1 on other failures. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "test_program.h"
#include "tests/support/process_tree.h"
#include "vatolbo.h"

static const char* g_fifo;
static const char* g_folder;
static volatile sig_atomic_t g_firstDone = 0;

static int Fail(const char* what) { return FailIn("fork_in_local_time", what); }

/* 0 when a traced session named <folder>/<name> opened, set and closed. */
static int TracedCalls(const char* name) {
  char options[1200];
  ViSession vi = VI_NULL;
  snprintf(options, sizeof options, "Simulate=true, DriverSetup=Trace=true, TraceName=%s/%s", g_folder, name);
  if (vatolbo_InitWithOptions((ViRsrc) "GPIB0::1::INSTR", VI_FALSE, VI_FALSE, options, &vi) != VI_SUCCESS)
    return 1;
  if (vatolbo_ConfigureVoltageLevel(vi, "OutputPhase1", 120.0) != VI_SUCCESS) return 1;
  return vatolbo_close(vi) == VI_SUCCESS ? 0 : 1;
}

static void* First(void* argument) {
  (void)argument;
  TracedCalls("parent");
  g_firstDone = 1;
  return NULL;
}

static void* LetGo(void* argument) {
  int fd;
  (void)argument;
  SleepMs(500);
  fd = open(g_fifo, O_WRONLY);
  if (fd >= 0) close(fd);
  return NULL;
}

int main(int argc, char** argv) {
  pthread_t first;
  pthread_t letGo;
  pid_t child;
  int status = 0;
  int waited;
  int ended;
  IdleWatch idle;
  if (argc != 3) return Fail("usage: fork_in_local_time <fifo> <folder>");
  g_fifo = argv[1];
  g_folder = argv[2];
  {
    char zone[1100];
    snprintf(zone, sizeof zone, ":%s", g_fifo);
    if (setenv("TZ", zone, 1) != 0) return Fail("setenv");
  }
  if (pthread_create(&first, NULL, First, NULL) != 0) return Fail("pthread_create");
  SleepMs(300);
  if (g_firstDone) return 5;
  if (pthread_create(&letGo, NULL, LetGo, NULL) != 0) return Fail("pthread_create");
  child = fork();
  if (child < 0) return Fail("fork");
  if (child == 0) _exit(TracedCalls("child") == 0 ? 0 : 4);
  StartIdleWatch(&idle, child);
  for (waited = 0; !(ended = waitpid(child, &status, WNOHANG) == child); waited += 10) {
    if (waited % 1000 == 990 && SecondsIdle(&idle) >= VATOLBO_HANG_SECONDS) break;
    SleepMs(10);
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return 3;
  }
  pthread_join(first, NULL);
  pthread_join(letGo, NULL);
  if (!WIFEXITED(status)) return Fail("the child ended by a signal");
  return WEXITSTATUS(status);
}
