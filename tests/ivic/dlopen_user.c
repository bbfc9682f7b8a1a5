/* A C program that loads libvatolbo.so.1 with dlopen, as a plugin host
 * does, and tries what such a host may do.
 *
 *   dlopen_user unload <library> <cycles>
 *     Each cycle loads the library, opens a simulated session, lets a
 *     thread call on it and on VI_NULL, closes the session and unloads the
 *     library while that thread waits outside any call; then the thread
 *     ends. The library must stay loaded, and the cycles after the first
 *     must take no thread-specific key.
 *   dlopen_user no-keys <library>
 *     Takes every thread-specific key there is, then loads the library and
 *     fails an init: the error must still be recorded on VI_NULL.
 *
 * Exit status 0 when every check holds; a message on stderr otherwise. */
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vatolbo.h"

typedef ViStatus (*InitEntry)(ViRsrc, ViBoolean, ViBoolean, ViConstString, ViSession*);
typedef ViStatus (*CloseEntry)(ViSession);
typedef ViStatus (*GetInt32Entry)(ViSession, ViConstString, ViAttr, ViInt32*);
typedef ViStatus (*GetErrorEntry)(ViSession, ViStatus*, ViInt32, ViChar[]);

typedef struct {
  InitEntry init;
  CloseEntry close;
  GetInt32Entry getInt32;
  GetErrorEntry getError;
} Entries;

static int Fail(const char* what) {
  fprintf(stderr, "FAILED: %s\n", what);
  return 1;
}

static void* Entry(void* library, const char* name) {
  void* entry = dlsym(library, name);
  if (entry == NULL) fprintf(stderr, "no entry %s\n", name);
  return entry;
}

static int Resolve(void* library, Entries* entries) {
  /* The POSIX way from a data pointer to a function pointer, pedantic-clean. */
  *(void**)&entries->init = Entry(library, "vatolbo_InitWithOptions");
  *(void**)&entries->close = Entry(library, "vatolbo_close");
  *(void**)&entries->getInt32 = Entry(library, "vatolbo_GetAttributeViInt32");
  *(void**)&entries->getError = Entry(library, "vatolbo_GetError");
  return entries->init && entries->close && entries->getInt32 && entries->getError;
}

/* The free thread-specific keys: every one taken, then given back, unless
 * `keep` asks to keep them. */
static int FreeKeys(int keep) {
  static pthread_key_t keys[4096];
  int count = 0;
  while (count < (int)(sizeof keys / sizeof keys[0]) && pthread_key_create(&keys[count], NULL) == 0) ++count;
  if (!keep)
    for (int i = 0; i < count; ++i) pthread_key_delete(keys[i]);
  return count;
}

/* The thread of a cycle: calls, then waits outside any call until told to
 * end. */
typedef struct {
  Entries* entries;
  ViSession vi;
  pthread_mutex_t mutex;
  pthread_cond_t changed;
  int called;
  int mayEnd;
  int ok;
} Caller;

static void* CallThenWait(void* arg) {
  Caller* caller = arg;
  ViInt32 value = 0;
  ViStatus error = 0;
  ViChar text[256];
  int ok = caller->entries->getInt32(caller->vi, "", VATOLBO_ATTR_IO_TIMEOUT, &value) == VI_SUCCESS;
  /* A refusal recorded on VI_NULL, and one on the session. */
  ok = ok && caller->entries->getInt32(VI_NULL, "", VATOLBO_ATTR_IO_TIMEOUT, &value) < 0;
  ok = ok && caller->entries->getInt32(caller->vi, "", VATOLBO_ATTR_IO_TIMEOUT + 999, &value) < 0;
  ok = ok && caller->entries->getError(caller->vi, &error, (ViInt32)sizeof text, text) == VI_SUCCESS && error < 0;
  pthread_mutex_lock(&caller->mutex);
  caller->ok = ok;
  caller->called = 1;
  pthread_cond_broadcast(&caller->changed);
  while (!caller->mayEnd) pthread_cond_wait(&caller->changed, &caller->mutex);
  pthread_mutex_unlock(&caller->mutex);
  return NULL;
}

static int Cycle(const char* path, int first) {
  Entries entries;
  Caller caller;
  pthread_t thread;
  int stayed = 1;
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) return Fail(dlerror());
  if (!Resolve(library, &entries)) return Fail("entry points");
  memset(&caller, 0, sizeof caller);
  caller.entries = &entries;
  if (entries.init("TCPIP0::192.0.2.1::5025::SOCKET", VI_FALSE, VI_FALSE, "Simulate=true", &caller.vi) != VI_SUCCESS)
    return Fail("simulated init");
  pthread_mutex_init(&caller.mutex, NULL);
  pthread_cond_init(&caller.changed, NULL);
  if (pthread_create(&thread, NULL, CallThenWait, &caller) != 0) return Fail("pthread_create");
  pthread_mutex_lock(&caller.mutex);
  while (!caller.called) pthread_cond_wait(&caller.changed, &caller.mutex);
  pthread_mutex_unlock(&caller.mutex);
  if (!caller.ok) return Fail("the thread's calls");
  if (entries.close(caller.vi) != VI_SUCCESS) return Fail("close");
  if (dlclose(library) != 0) return Fail(dlerror());
  if (first) {
    void* still = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    stayed = still != NULL;
    if (still != NULL) dlclose(still);
  }
  /* The thread ends after the unload: its key destructors run now. */
  pthread_mutex_lock(&caller.mutex);
  caller.mayEnd = 1;
  pthread_cond_broadcast(&caller.changed);
  pthread_mutex_unlock(&caller.mutex);
  if (pthread_join(thread, NULL) != 0) return Fail("pthread_join");
  pthread_cond_destroy(&caller.changed);
  pthread_mutex_destroy(&caller.mutex);
  return stayed ? 0 : Fail("the library was unloaded");
}

static int Unload(const char* path, int cycles) {
  int keysAfterFirst = 0;
  if (Cycle(path, 1) != 0) return 1;
  keysAfterFirst = FreeKeys(0);
  for (int i = 1; i < cycles; ++i)
    if (Cycle(path, 0) != 0) return 1;
  if (FreeKeys(0) != keysAfterFirst) {
    fprintf(stderr, "FAILED: %d free keys after the first cycle, %d after %d\n", keysAfterFirst, FreeKeys(0), cycles);
    return 1;
  }
  return 0;
}

static int NoKeys(const char* path) {
  Entries entries;
  ViSession vi = 42;
  ViStatus status = 0;
  ViStatus error = 0;
  ViChar text[256] = "";
  void* library = NULL;
  FreeKeys(1);
  library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) return Fail(dlerror());
  if (!Resolve(library, &entries)) return Fail("entry points");
  status = entries.init("ASRL1::INSTR", VI_FALSE, VI_FALSE, "", &vi);
  if (status >= 0 || vi != VI_NULL) return Fail("init refused");
  if (entries.getError(VI_NULL, &error, (ViInt32)sizeof text, text) != VI_SUCCESS) return Fail("GetError");
  if (error != status || text[0] == '\0') {
    fprintf(stderr, "FAILED: the error on VI_NULL: %d \"%s\"\n", (int)error, text);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "unload") == 0) return Unload(argv[2], atoi(argv[3]));
  if (argc == 3 && strcmp(argv[1], "no-keys") == 0) return NoKeys(argv[2]);
  fprintf(stderr, "usage: %s unload <library> <cycles> | no-keys <library>\n", argv[0]);
  return 2;
}
