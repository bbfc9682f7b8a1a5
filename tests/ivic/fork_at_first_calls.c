/* A C program over libvatolbo.so that forks while its threads make their
 * first calls of the library's members, in a fresh process: a child forked
 * while another thread builds what a member builds on its first call must
 * not wait for that thread, which it does not have.
 *
 *   fork_at_first_calls
 *     Eight threads open a simulated session each and then, each from its
 *     own starting point, call method functions of the driver and of every
 *     kind of item, and read and write back every attribute of the public
 *     header by id through the C API (on the driver and on an item of each
 *     kind). Four threads fork ten times each once the sessions are open, 0
 *     to 2 ms apart. Each child makes the same calls on a session of its
 *     own; one that has not run at all for VATOLBO_HANG_SECONDS is hung and
 *     killed (the stacks of the first such are printed, when gdb is there).
 *
 * Exit status 0 when every child ended well; 3 when a child hung, 4 when a
 * child's calls failed, 5 when too few children counted (under a sanitizer,
 * a child left waiting on a lock of its runtime, which is not safe across
 * fork, is killed early and not counted), 2 when the parent's own calls
 * failed, 1 on other failures. What happened is said on stderr. */
#define _GNU_SOURCE
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "test_program.h"
#include "tests/support/process_tree.h"
#include "vatolbo.h"

enum { kCallers = 8, kForkers = 4, kForksEach = 10, kChildren = kForkers * kForksEach };

static int Fail(const char* what) { return FailIn("fork_at_first_calls", what); }

/* ---- The calls ---- */

/* The attribute ids of the public header, by range. */
typedef struct {
  ViAttr first;
  ViAttr last;
} IdRange;
static const IdRange kIdRanges[] = {
    {VATOLBO_ATTR_INHERENT_BASE + 2, VATOLBO_ATTR_INHERENT_BASE + 7},
    {VATOLBO_ATTR_INHERENT_BASE + 21, VATOLBO_ATTR_INHERENT_BASE + 21},
    {VATOLBO_ATTR_INHERENT_BASE + 302, VATOLBO_ATTR_INHERENT_BASE + 305},
    {VATOLBO_ATTR_INHERENT_BASE + 327, VATOLBO_ATTR_INHERENT_BASE + 327},
    {VATOLBO_ATTR_INHERENT_BASE + 401, VATOLBO_ATTR_INHERENT_BASE + 401},
    {VATOLBO_ATTR_INHERENT_BASE + 510, VATOLBO_ATTR_INHERENT_BASE + 516},
    {VATOLBO_ATTR_INHERENT_BASE + 551, VATOLBO_ATTR_INHERENT_BASE + 551},
    {VATOLBO_ATTR_SPECIFIC_BASE + 1, VATOLBO_ATTR_SPECIFIC_BASE + 123},
    {VATOLBO_ATTR_CLASS_BASE + 1, VATOLBO_ATTR_CLASS_BASE + 41},
};
static const char* const kItems[] = {"", "OutputPhase1", "Step0", "Bank0"};

static int IdCount(void) {
  int count = 0;
  size_t r;
  for (r = 0; r < sizeof kIdRanges / sizeof kIdRanges[0]; ++r)
    count += (int)(kIdRanges[r].last - kIdRanges[r].first + 1);
  return count;
}

static ViAttr IdAt(int at) {
  size_t r;
  for (r = 0; r < sizeof kIdRanges / sizeof kIdRanges[0]; ++r) {
    const int size = (int)(kIdRanges[r].last - kIdRanges[r].first + 1);
    if (at < size) return kIdRanges[r].first + (ViAttr)at;
    at -= size;
  }
  return 0;
}

/* Reads the attribute by the type that fits it and writes the value back
 * (refused for a read-only one, which does not matter); 1 when it read. */
static int ReadAndWriteBack(ViSession vi, const char* item, ViAttr id) {
  ViInt32 int32 = 0;
  ViReal64 real = 0;
  ViBoolean flag = VI_FALSE;
  ViChar text[VATOLBO_TEXT_BUFFER_SIZE];
  if (vatolbo_GetAttributeViInt32(vi, item, id, &int32) == VI_SUCCESS) {
    vatolbo_SetAttributeViInt32(vi, item, id, int32);
    return 1;
  }
  if (vatolbo_GetAttributeViReal64(vi, item, id, &real) == VI_SUCCESS) {
    vatolbo_SetAttributeViReal64(vi, item, id, real);
    return 1;
  }
  if (vatolbo_GetAttributeViBoolean(vi, item, id, &flag) == VI_SUCCESS) {
    vatolbo_SetAttributeViBoolean(vi, item, id, flag);
    return 1;
  }
  if (vatolbo_GetAttributeViString(vi, item, id, (ViInt32)sizeof text, text) == VI_SUCCESS) {
    vatolbo_SetAttributeViString(vi, item, id, text);
    return 1;
  }
  return 0;
}

/* Method functions of the driver and of each kind of item. */
static void CallMethod(ViSession vi, int which) {
  ViReal64 real = 0;
  ViReal64 reals[4];
  ViInt32 int32 = 0;
  ViInt16 int16 = 0;
  ViBoolean flag = VI_FALSE;
  ViChar text[VATOLBO_TEXT_BUFFER_SIZE];
  switch (which) {
    case 0: vatolbo_ConfigureVoltageLevel(vi, "OutputPhase1", 120.0); break;
    case 1: vatolbo_QueryVoltageLevelMinMax(vi, &real, &real); break;
    case 2: vatolbo_ConfigureCurrentProtection(vi, "OutputPhase1", VI_TRUE, 1.0, 1.0); break;
    case 3: vatolbo_QueryVoltageProtectionTripped(vi, "OutputPhase1", &flag); break;
    case 4: vatolbo_FetchMeasurement(vi, "OutputPhase1", 0, &real); break;
    case 5: vatolbo_MeasureArray(vi, "OutputPhase1", 0, 4, reals, &int32); break;
    case 6: vatolbo_ConfigureFrequency(vi, 50.0); break;
    case 7: vatolbo_QueryFrequencyRangeCapabilities(vi, 0, &real, &real); break;
    case 8: vatolbo_EditVolt(vi, "Step0", 1.0, 0); break;
    case 9: vatolbo_QueryEditImpReal(vi, "Step0", 0, &real); break;
    case 10: vatolbo_EditPhaseStart(vi, "Step0", VI_TRUE, 1.0, VI_TRUE); break;
    case 11: vatolbo_QueryExecutionState2(vi, &int32, &int32); break;
    case 12: vatolbo_ConfigurePeakClip(vi, "Bank0", 1.0); break;
    case 13: vatolbo_QueryUserData(vi, "Bank0", 1, &int16, &int32); break;
    case 14: vatolbo_GetWaveformBankName(vi, 1, (ViInt32)sizeof text, text); break;
    case 15: vatolbo_Initiate2(vi, 0); break;
    case 16: vatolbo_SendSoftwareTrigger(vi); break;
    case 17: vatolbo_ClearOutputProtection(vi); break;
    default: break;
  }
}
enum { kMethods = 18 };

/* The calls a thread makes on its session, from its own starting point:
 * the number of attributes read. */
static int Calls(ViSession vi, int start) {
  const int ids = IdCount();
  int read = 0;
  int i;
  size_t item;
  for (i = 0; i < kMethods; ++i) CallMethod(vi, (start + i) % kMethods);
  for (item = 0; item < sizeof kItems / sizeof kItems[0]; ++item) {
    const char* name = kItems[(item + (size_t)start) % (sizeof kItems / sizeof kItems[0])];
    for (i = 0; i < ids; ++i) read += ReadAndWriteBack(vi, name, IdAt((start * ids / kCallers + i) % ids));
  }
  return read;
}

static ViSession OpenSimulated(void) {
  ViSession vi = VI_NULL;
  if (vatolbo_InitWithOptions((ViRsrc) "GPIB0::1::INSTR", VI_FALSE, VI_FALSE, "Simulate=true", &vi) != VI_SUCCESS)
    return VI_NULL;
  return vi;
}

/* A child's exit status. */
static int InTheChild(int start) {
  const ViSession vi = OpenSimulated();
  if (vi == VI_NULL) return 10;
  if (Calls(vi, start) == 0) return 11;
  return vatolbo_close(vi) == VI_SUCCESS ? 0 : 12;
}

/* ---- The threads ---- */

static pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_opened = PTHREAD_COND_INITIALIZER;
static int g_openCount = 0;
/* Set once every child ended: a forking thread lives until then, since a
 * child's end-with-its-parent signal follows the thread that forked it. */
static pthread_cond_t g_reaped = PTHREAD_COND_INITIALIZER;
static int g_allReaped = 0;
static int g_callerFailures = 0;

typedef struct {
  pid_t pid;
  struct timespec forkedAt;
  IdleWatch idle;
  int sanitizerLooks; /* looks in a row that found it waiting on the sanitizer */
  int done;
} Child;
static Child g_children[kChildren];
static int g_childCount = 0;
static int g_forkFailures = 0;
static pthread_cond_t g_forked = PTHREAD_COND_INITIALIZER;

static void* Caller(void* argument) {
  const int index = (int)(size_t)argument;
  const ViSession vi = OpenSimulated();
  pthread_mutex_lock(&g_mutex);
  ++g_openCount;
  if (vi == VI_NULL) ++g_callerFailures;
  pthread_cond_broadcast(&g_opened);
  pthread_mutex_unlock(&g_mutex);
  if (vi == VI_NULL) return NULL;
  if (Calls(vi, index) == 0 || vatolbo_close(vi) != VI_SUCCESS) {
    pthread_mutex_lock(&g_mutex);
    ++g_callerFailures;
    pthread_mutex_unlock(&g_mutex);
  }
  return NULL;
}

static void* Forker(void* argument) {
  const int index = (int)(size_t)argument;
  unsigned int seed = (unsigned int)(index * 7919 + getpid());
  const pid_t parent = getpid();
  int i;
  pthread_mutex_lock(&g_mutex);
  while (g_openCount < kCallers) pthread_cond_wait(&g_opened, &g_mutex);
  pthread_mutex_unlock(&g_mutex);
  for (i = 0; i < kForksEach; ++i) {
    struct timespec now;
    pid_t pid;
    SleepMs(rand_r(&seed) % 3);
    clock_gettime(CLOCK_MONOTONIC, &now);
    pid = fork();
    if (pid == 0) {
      /* Ends with its parent, should that be killed first. */
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
      _exit(InTheChild(index * kForksEach + i));
    }
    pthread_mutex_lock(&g_mutex);
    if (pid < 0) {
      ++g_forkFailures;
    } else {
      g_children[g_childCount].pid = pid;
      g_children[g_childCount].forkedAt = now;
      StartIdleWatch(&g_children[g_childCount].idle, pid);
      ++g_childCount;
    }
    pthread_cond_broadcast(&g_forked);
    pthread_mutex_unlock(&g_mutex);
  }
  pthread_mutex_lock(&g_mutex);
  while (!g_allReaped) pthread_cond_wait(&g_reaped, &g_mutex);
  pthread_mutex_unlock(&g_mutex);
  return NULL;
}

/* ---- Waiting for the children ---- */

typedef struct {
  unsigned long begin;
  unsigned long end;
} CodeRange;
static CodeRange g_sanitizerCode[8];
static int g_sanitizerRanges = 0;

/* The executable mappings of the sanitizer's runtime when it is a shared
 * library (gcc's). */
static void FindSanitizerCode(void) {
  FILE* maps = fopen("/proc/self/maps", "r");
  char line[1024];
  if (maps == NULL) return;
  while (fgets(line, sizeof line, maps) != NULL && g_sanitizerRanges < 8) {
    CodeRange range;
    if (strstr(line, "r-xp") == NULL || (strstr(line, "/libasan.so") == NULL && strstr(line, "/libtsan.so") == NULL))
      continue;
    if (sscanf(line, "%lx-%lx", &range.begin, &range.end) == 2) g_sanitizerCode[g_sanitizerRanges++] = range;
  }
  fclose(maps);
}

/* A look at a child (it has one thread, the one that forked): 1 when it
 * is in the sanitizer's code, 0 when elsewhere, -1 when it cannot tell or
 * it ended (then *ended and *status say how). It is stopped for the look. */
static int InSanitizerCode(pid_t pid, int* ended, int* status) {
  struct user_regs_struct registers;
  int stopped = 0;
  int found = -1;
  int r;
  if (g_sanitizerRanges == 0 || ptrace(PTRACE_SEIZE, pid, NULL, NULL) != 0) return -1;
  if (ptrace(PTRACE_INTERRUPT, pid, NULL, NULL) == 0) {
    while (!stopped && !*ended) {
      if (waitpid(pid, status, __WALL) != pid) break;
      if (WIFEXITED(*status) || WIFSIGNALED(*status)) *ended = 1;
      else if (WIFSTOPPED(*status)) stopped = 1;
    }
  }
  if (stopped && ptrace(PTRACE_GETREGS, pid, NULL, &registers) == 0) {
    found = 0;
    for (r = 0; r < g_sanitizerRanges; ++r)
      if (registers.rip >= g_sanitizerCode[r].begin && registers.rip < g_sanitizerCode[r].end) found = 1;
  }
  if (!*ended) ptrace(PTRACE_DETACH, pid, NULL, NULL);
  return *ended ? -1 : found;
}

static double SecondsSince(const struct timespec* start) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)(now.tv_sec - start->tv_sec) + (double)(now.tv_nsec - start->tv_nsec) / 1e9;
}

typedef struct {
  int ok;
  int hung;
  int failed;
  int sanitizerLocked;
} Counts;

static void Ended(int index, int status, Counts* counts) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    ++counts->ok;
    return;
  }
  ++counts->failed;
  fprintf(stderr, "fork_at_first_calls: child %d ended with status 0x%x\n", index, (unsigned int)status);
}

/* Looks at a child that had not ended (every 10 ms; at the tenth round
 * inside it as well, at the hundredth at what it ran): 1 once it is done
 * with. */
static int Watch(int index, int round, Counts* counts) {
  Child* child = &g_children[index];
  int status = 0;
  int ended = 0;
  int look;
  double age;
  if (waitpid(child->pid, &status, WNOHANG) == child->pid) {
    Ended(index, status, counts);
    return 1;
  }
  age = SecondsSince(&child->forkedAt);
  if (round % 10 != 9 || age <= 1.0) return 0;
  look = InSanitizerCode(child->pid, &ended, &status);
  if (ended) {
    Ended(index, status, counts);
    return 1;
  }
  /* Seen in the sanitizer's code at five looks 100 ms apart: it waits on
   * a lock of that runtime (a spinning one, or a futex). */
  child->sanitizerLooks = look == 1 ? child->sanitizerLooks + 1 : 0;
  if (child->sanitizerLooks == 5) {
    ++counts->sanitizerLocked;
  } else if (round % 100 != 99 || SecondsIdle(&child->idle) < VATOLBO_HANG_SECONDS) {
    return 0;
  } else {
    fprintf(stderr, "fork_at_first_calls: child %d did not run for %d s%s\n", index, VATOLBO_HANG_SECONDS,
            counts->hung == 0 ? "; its threads:" : "");
    if (counts->hung++ == 0 && !WriteStacks(child->pid, STDERR_FILENO, 60))
      fprintf(stderr, "fork_at_first_calls: no stacks of child %d\n", (int)child->pid);
  }
  kill(child->pid, SIGKILL);
  waitpid(child->pid, &status, 0);
  return 1;
}

int main(void) {
  pthread_t callers[kCallers];
  pthread_t forkers[kForkers];
  Counts counts = {0, 0, 0, 0};
  int i;
  int left;
  int round;
  FindSanitizerCode();
  for (i = 0; i < kCallers; ++i)
    if (pthread_create(&callers[i], NULL, Caller, (void*)(size_t)i) != 0) return Fail("pthread_create");
  for (i = 0; i < kForkers; ++i)
    if (pthread_create(&forkers[i], NULL, Forker, (void*)(size_t)i) != 0) return Fail("pthread_create");
  for (i = 0; i < kCallers; ++i) pthread_join(callers[i], NULL);
  pthread_mutex_lock(&g_mutex);
  while (g_childCount + g_forkFailures < kChildren) pthread_cond_wait(&g_forked, &g_mutex);
  pthread_mutex_unlock(&g_mutex);

  for (left = g_childCount, round = 0; left > 0; ++round) {
    for (i = 0; i < g_childCount; ++i) {
      if (g_children[i].done) continue;
      g_children[i].done = Watch(i, round, &counts);
      if (g_children[i].done) --left;
    }
    SleepMs(10);
  }
  pthread_mutex_lock(&g_mutex);
  g_allReaped = 1;
  pthread_cond_broadcast(&g_reaped);
  pthread_mutex_unlock(&g_mutex);
  for (i = 0; i < kForkers; ++i) pthread_join(forkers[i], NULL);

  fprintf(stderr,
          "fork_at_first_calls: %d children: %d ended well, %d hung, %d failed, %d left waiting by the sanitizer\n",
          g_childCount, counts.ok, counts.hung, counts.failed, counts.sanitizerLocked);
  if (g_callerFailures > 0 || g_childCount != kChildren) return 2;
  if (counts.hung > 0) return 3;
  if (counts.failed > 0) return 4;
  if (counts.ok < kChildren / 2) return 5;
  return 0;
}
