/* A C program over libvatolbo.so that closes a traced session right after
 * a fork, while the child lives on, and opens the next session on the same
 * trace file at once, round after round.
 *
 *   trace_free_after_fork <folder> <rounds> [fork]
 *     Each round opens a simulated session tracing to <folder>/trace, sets
 *     a voltage, forks a child that waits on a pipe, closes the session and
 *     opens it again. Even rounds fork with fork(), whose child runs the
 *     library's fork step whenever it is scheduled; odd rounds with the bare
 *     system call, whose child never runs it; with "fork", every round
 *     forks with fork(). The children end when the round does.
 *
 * Prints how many reopenings were refused of each kind; exit status 0
 * when none was, 2 when some were, 1 on other failures. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_program.h"
#include "vatolbo.h"

static char g_options[1200];

static int Fail(const char* what) { return FailIn("trace_free_after_fork", what); }

static ViStatus Open(ViSession* vi) {
  return vatolbo_InitWithOptions((ViRsrc) "GPIB0::1::INSTR", VI_FALSE, VI_FALSE, g_options, vi);
}

/* A child that keeps the descriptors of the fork until `line` ends. */
static pid_t ForkLivingOn(int bare, const int line[2]) {
  const pid_t pid = bare ? (pid_t)syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0) : fork();
  if (pid == 0) {
    char none;
    syscall(SYS_close, line[1]);
    syscall(SYS_read, line[0], &none, 1);
    syscall(SYS_exit_group, 0);
  }
  return pid;
}

int main(int argc, char** argv) {
  int rounds;
  int round;
  int bareRounds;
  int refused[2] = {0, 0}; /* after fork(), after the bare system call */
  if (argc != 3 && !(argc == 4 && strcmp(argv[3], "fork") == 0))
    return Fail("usage: trace_free_after_fork <folder> <rounds> [fork]");
  rounds = atoi(argv[2]);
  bareRounds = argc == 4 ? 0 : 1;
  snprintf(g_options, sizeof g_options, "Simulate=true, DriverSetup=Trace=true, TraceName=%s/trace", argv[1]);
  for (round = 0; round < rounds; ++round) {
    ViSession vi = VI_NULL;
    int line[2];
    pid_t child;
    if (Open(&vi) != VI_SUCCESS) return Fail("the first session of a round did not open");
    if (vatolbo_ConfigureVoltageLevel(vi, "OutputPhase1", 100.0 + round % 100) != VI_SUCCESS) return Fail("set");
    if (pipe2(line, O_CLOEXEC) != 0) return Fail("pipe2");
    child = ForkLivingOn(bareRounds && round % 2, line);
    if (child < 0) return Fail("fork");
    if (vatolbo_close(vi) != VI_SUCCESS) return Fail("close");
    vi = VI_NULL;
    if (Open(&vi) != VI_SUCCESS)
      ++refused[bareRounds && round % 2];
    else if (vatolbo_close(vi) != VI_SUCCESS)
      return Fail("close of the next session");
    close(line[1]);
    close(line[0]);
    if (waitpid(child, NULL, 0) != child) return Fail("waitpid");
  }
  printf("refused %d of %d after fork(), %d of %d short of the fork step\n", refused[0],
         bareRounds ? (rounds + 1) / 2 : rounds, refused[1], bareRounds ? rounds / 2 : 0);
  return refused[0] + refused[1] == 0 ? 0 : 2;
}
