#define _GNU_SOURCE
#include "tests/support/process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

typedef struct {
  int pid;
  int ppid;
  unsigned long long ticks;
} ProcessEntry;

/* One process's line of /proc/<pid>/stat: its parent and its processor
 * ticks, its reaped children's included; 0 when it is gone. */
static int ReadEntry(int pid, ProcessEntry* entry) {
  char path[64];
  char text[1024];
  const char* fields;
  FILE* file;
  size_t got;
  char state;
  unsigned long long utime, stime;
  long long cutime, cstime;
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  file = fopen(path, "r");
  if (file == NULL) return 0;
  got = fread(text, 1, sizeof text - 1, file);
  fclose(file);
  text[got] = '\0';
  /* The name in parentheses may hold spaces and parentheses of its own. */
  fields = strrchr(text, ')');
  if (fields == NULL ||
      sscanf(fields + 1, " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %lld %lld", &state, &entry->ppid,
             &utime, &stime, &cutime, &cstime) != 6)
    return 0;
  entry->pid = pid;
  entry->ticks = utime + stime + (unsigned long long)cutime + (unsigned long long)cstime;
  return 1;
}

/* Every process of the system; the count, or -1. The caller frees *out. */
static int ReadAll(ProcessEntry** out) {
  DIR* proc = opendir("/proc");
  struct dirent* item;
  int count = 0;
  int capacity = 256;
  ProcessEntry* entries = malloc((size_t)capacity * sizeof *entries);
  if (proc == NULL || entries == NULL) {
    if (proc != NULL) closedir(proc);
    free(entries);
    return -1;
  }
  while ((item = readdir(proc)) != NULL) {
    char* end;
    const long pid = strtol(item->d_name, &end, 10);
    if (*end != '\0' || pid <= 0) continue;
    if (count == capacity) {
      ProcessEntry* grown = realloc(entries, (size_t)capacity * 2 * sizeof *entries);
      if (grown == NULL) break;
      entries = grown;
      capacity *= 2;
    }
    if (ReadEntry((int)pid, &entries[count])) ++count;
  }
  closedir(proc);
  *out = entries;
  return count;
}

static void Swap(ProcessEntry* entries, int a, int b) {
  const ProcessEntry kept = entries[a];
  entries[a] = entries[b];
  entries[b] = kept;
}

/* Every process of the system in *out (the caller frees it), the tree of
 * `root` at the front, parents before their children: its size. `root`
 * itself comes first when it is there (*withRoot). */
static int ReadTree(int root, ProcessEntry** out, int* withRoot) {
  ProcessEntry* entries = NULL;
  const int count = ReadAll(&entries);
  int found = 0;
  int next;
  int i;
  *out = entries;
  *withRoot = 0;
  for (i = 0; i < count; ++i)
    if (entries[i].pid == root) {
      Swap(entries, 0, i);
      found = *withRoot = 1;
      break;
    }
  /* -1 stands for `root` when it is gone: its children are still its. */
  for (next = found - 1; next < found; ++next) {
    const int parent = next < 0 ? root : entries[next].pid;
    for (i = found; i < count; ++i)
      if (entries[i].ppid == parent) Swap(entries, found++, i);
  }
  return found;
}

TreeActivity ActivityOfTree(int root) {
  TreeActivity activity = {0, 0};
  ProcessEntry* entries;
  int withRoot;
  int i;
  activity.processes = ReadTree(root, &entries, &withRoot);
  for (i = 0; i < activity.processes; ++i) activity.ticks += entries[i].ticks;
  free(entries);
  return activity;
}

int ProcessesUnder(int root, int* pids, int capacity) {
  ProcessEntry* entries;
  int withRoot;
  const int members = ReadTree(root, &entries, &withRoot);
  int i;
  for (i = withRoot; i < members && i - withRoot < capacity; ++i) pids[i - withRoot] = entries[i].pid;
  free(entries);
  return members - withRoot;
}

void KillProcessesUnder(int root) {
  int under[256];
  const int count = ProcessesUnder(root, under, 256);
  int i;
  for (i = 0; i < count && i < 256; ++i) kill(under[i], SIGKILL);
}

static double MonotonicSeconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

void StartIdleWatch(IdleWatch* watch, int root) {
  watch->root = root;
  watch->seen = ActivityOfTree(root);
  watch->changedAt = MonotonicSeconds();
}

double SecondsIdle(IdleWatch* watch) {
  const TreeActivity now = ActivityOfTree(watch->root);
  const double at = MonotonicSeconds();
  if (now.ticks != watch->seen.ticks || now.processes != watch->seen.processes) {
    watch->seen = now;
    watch->changedAt = at;
  }
  return at - watch->changedAt;
}

int WriteStacks(int pid, int fd, int seconds) {
  char file[] = "/tmp/vatolbo-stacks-XXXXXX";
  char command[256];
  char line[1024];
  int written = 0;
  FILE* stacks;
  const int kept = mkstemp(file);
  if (kept < 0 || access("/usr/bin/gdb", X_OK) != 0) {
    if (kept >= 0) {
      close(kept);
      unlink(file);
    }
    return 0;
  }
  close(kept);
  /* gdb may be this process's child: let it look in (Yama's rule). */
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  /* Into a file, not a pipe: gdb stops every thread of `pid` while it
   * writes, which may be the one that would read the pipe. */
  snprintf(command, sizeof command,
           "timeout -k 2 %d /usr/bin/gdb -p %d -batch -nx -ex 'thread apply all bt 24' >%s 2>/dev/null", seconds,
           pid, file);
  if (system(command) != -1 && (stacks = fopen(file, "r")) != NULL) {
    while (fgets(line, sizeof line, stacks) != NULL)
      if (strncmp(line, "Thread ", 7) == 0 || line[0] == '#') written += write(fd, line, strlen(line)) > 0;
    fclose(stacks);
  }
  unlink(file);
  return written > 0;
}

static void WriteCommandLine(int pid, int fd) {
  char path[64];
  char text[512];
  size_t got = 0;
  size_t i;
  FILE* file;
  snprintf(path, sizeof path, "/proc/%d/cmdline", pid);
  if ((file = fopen(path, "r")) != NULL) {
    got = fread(text, 1, sizeof text - 1, file);
    fclose(file);
  }
  for (i = 0; i < got; ++i)
    if (text[i] == '\0') text[i] = ' ';
  text[got] = '\n';
  if (write(fd, text, got + 1) < 0) return;
}

int WriteTreeStacks(int root, int fd, int seconds, int shown) {
  int under[256];
  const int count = ProcessesUnder(root, under, 256);
  const double until = MonotonicSeconds() + seconds;
  /* Half the time for the root, the rest shared by those shown. */
  const int own = count > 0 && shown > 0 ? seconds / 2 : seconds;
  int i;
  const int written = WriteStacks(root, fd, own);
  for (i = 0; i < count && i < 256; ++i) {
    char line[64];
    const int left = (int)(until - MonotonicSeconds());
    const int length = snprintf(line, sizeof line, "process %d under it: ", under[i]);
    if (write(fd, line, (size_t)length) < 0) break;
    WriteCommandLine(under[i], fd);
    if (i < shown && left > 1) WriteStacks(under[i], fd, left / (shown - i));
  }
  return written;
}
