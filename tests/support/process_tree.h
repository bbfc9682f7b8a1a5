/* A process and every process under it, as a test that waits for them sees
 * them: whether any of them still runs, and where their threads are.
 *
 * A hung tree (every thread asleep on something that never comes) uses no
 * processor time at all, while a slow one on a busy machine still uses
 * some every second: a wait that gives up after a time in which the tree
 * did not run at all catches a hang and never load. C, so that the tests'
 * C programs use it as well. */
#ifndef VATOLBO_TESTS_SUPPORT_PROCESS_TREE_H
#define VATOLBO_TESTS_SUPPORT_PROCESS_TREE_H

#ifdef __cplusplus
extern "C" {
#endif

/* What a tree did so far: processor ticks of its processes (those they
 * reaped included) and how many processes it has. */
typedef struct {
  unsigned long long ticks;
  int processes;
} TreeActivity;

TreeActivity ActivityOfTree(int root);

/* The processes under `root` (not `root` itself), parents before their
 * children: how many there are; at most `capacity` are stored. */
int ProcessesUnder(int root, int* pids, int capacity);

/* Kills every process under `root` (not `root` itself). */
void KillProcessesUnder(int root);

/* Follows a tree: the seconds since any process of it last ran, forked or
 * ended. Look at it every second or so. */
typedef struct {
  int root;
  TreeActivity seen;
  double changedAt; /* monotonic seconds */
} IdleWatch;

void StartIdleWatch(IdleWatch* watch, int root);
double SecondsIdle(IdleWatch* watch);

/* Writes the stacks of every thread of `pid` to `fd`, read by gdb (when it
 * is there) within `seconds`; 0 when nothing could be read. */
int WriteStacks(int pid, int fd, int seconds);

/* Writes the stacks of `root` to `fd`, then a line for each process under
 * it with its command line, and the stacks of the first `shown` of them;
 * within about `seconds` in all. 0 when no stacks could be read. */
int WriteTreeStacks(int root, int fd, int seconds, int shown);

/* A tree that has not run at all for this long is hung. */
#define VATOLBO_HANG_SECONDS 30

#ifdef __cplusplus
}
#endif

#endif
