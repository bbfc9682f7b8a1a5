/* A C program over libvatolbo.so that exits while its threads call.
 *
 *   exit_while_calling calls <delay ms> [<resource>]
 *     Eight threads call in a loop (simulated sets and gets, a refused get
 *     followed by vatolbo_GetError and vatolbo_error_message, a simulated
 *     init and close; with a resource, queries to that instrument too);
 *     once each has made a round, the main thread waits <delay ms> and
 *     calls exit(0).
 *
 *   exit_while_calling registrations <trace name>
 *     Counts what the library registers to run at exit (every
 *     __cxa_atexit whose module handle lies in libvatolbo) while it runs
 *     the calls above and reads every attribute id as every type, then
 *     opens a traced session, and prints each registration: the one
 *     handler that ends trace files, installed as the library loaded, and
 *     nothing more.
 *
 * Exit status 0 when all went as it should. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "vatolbo.h"

enum { kThreads = 8, kMaxRegistrations = 256 };

/* ---- what the library registers to run at exit ---- */

typedef void (*ExitFunction)(void*);
typedef int (*CxaAtexit)(ExitFunction, void*, void*);

typedef struct {
  ExitFunction function;
  void* object;
  void* module;
} Registration;

static Registration g_registrations[kMaxRegistrations];
static int g_registrationCount = 0;
static pthread_mutex_t g_registrationLock = PTHREAD_MUTEX_INITIALIZER;

/* Every registration of the process passes here first: the program's own
 * definition comes before the C library's. */
int __cxa_atexit(ExitFunction function, void* object, void* module) {
  static CxaAtexit next = NULL;
  pthread_mutex_lock(&g_registrationLock);
  if (next == NULL) {
    void* found = dlsym(RTLD_NEXT, "__cxa_atexit");
    memcpy(&next, &found, sizeof next);
  }
  if (g_registrationCount < kMaxRegistrations) {
    g_registrations[g_registrationCount].function = function;
    g_registrations[g_registrationCount].object = object;
    g_registrations[g_registrationCount].module = module;
    ++g_registrationCount;
  }
  pthread_mutex_unlock(&g_registrationLock);
  return next(function, object, module);
}

static void* AddressOf(ExitFunction function) {
  void* address;
  memcpy(&address, &function, sizeof address);
  return address;
}

static int InLibrary(const void* address) {
  Dl_info info;
  return address != NULL && dladdr(address, &info) != 0 && info.dli_fname != NULL &&
         strstr(info.dli_fname, "libvatolbo") != NULL;
}

/* The library's registrations made so far, each printed as offsets into
 * the library (addr2line finds them) when their number is not `expected`. */
static int LibraryRegistrations(const char* when, int expected) {
  int count = 0;
  int i;
  pthread_mutex_lock(&g_registrationLock);
  for (i = 0; i < g_registrationCount; ++i)
    if (InLibrary(g_registrations[i].module)) ++count;
  for (i = 0; i < g_registrationCount && count != expected; ++i) {
    const Registration* r = &g_registrations[i];
    Dl_info info;
    if (!InLibrary(r->module) || dladdr(r->module, &info) == 0) continue;
    /* An object of the library's own is shown as an offset too. */
    printf("%s: the library registered the function at +0x%lx with the object at %s0x%lx\n", when,
           (unsigned long)((char*)AddressOf(r->function) - (char*)info.dli_fbase),
           InLibrary(r->object) ? "+" : "",
           InLibrary(r->object) ? (unsigned long)((char*)r->object - (char*)info.dli_fbase)
                                : (unsigned long)r->object);
  }
  pthread_mutex_unlock(&g_registrationLock);
  return count;
}

/* ---- the calls ---- */

typedef struct {
  ViSession simulated;
  ViSession instrument; /* VI_NULL: none */
  pthread_mutex_t lock;
  pthread_cond_t changed;
  int roundsStarted;
} Shared;

static ViSession OpenSimulated(void) {
  ViSession vi = VI_NULL;
  if (vatolbo_InitWithOptions((ViRsrc) "TCPIP0::192.0.2.1::5025::SOCKET", VI_FALSE, VI_FALSE, "Simulate=true",
                              &vi) != VI_SUCCESS)
    return VI_NULL;
  return vi;
}

static void CallRound(Shared* shared, int round) {
  ViReal64 value = 0;
  ViInt32 number = 0;
  ViStatus code = 0;
  ViChar description[512];
  ViChar message[256];
  ViSession vi;
  vatolbo_ConfigureVoltageLevel(shared->simulated, "OutputPhase1", 100.0 + round % 50);
  vatolbo_GetAttributeViReal64(shared->simulated, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &value);
  vatolbo_SetAttributeViReal64(shared->simulated, "", VATOLBO_ATTR_FREQUENCY, 50.0 + round % 10);
  vatolbo_GetAttributeViReal64(shared->simulated, "", VATOLBO_ATTR_FREQUENCY, &value);
  /* Refused: no such attribute. */
  if (vatolbo_GetAttributeViInt32(shared->simulated, "", VATOLBO_ATTR_IO_TIMEOUT + 999, &number) < 0) {
    vatolbo_GetError(shared->simulated, &code, (ViInt32)sizeof description, description);
    vatolbo_error_message(shared->simulated, code, message);
  }
  vi = OpenSimulated();
  if (vi != VI_NULL) {
    vatolbo_GetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, &number);
    vatolbo_close(vi);
  }
  if (shared->instrument != VI_NULL) {
    vatolbo_GetAttributeViReal64(shared->instrument, "OutputPhase2", VATOLBO_ATTR_VOLTAGE_LEVEL, &value);
    vatolbo_ConfigureVoltageLevel(shared->instrument, "OutputPhase2", 5.0 + round % 5);
    vatolbo_error_query(shared->instrument, &number, message);
  }
}

static void* CallForever(void* argument) {
  Shared* shared = (Shared*)argument;
  int round;
  for (round = 0;; ++round) {
    CallRound(shared, round);
    if (round == 0) {
      pthread_mutex_lock(&shared->lock);
      ++shared->roundsStarted;
      pthread_cond_broadcast(&shared->changed);
      pthread_mutex_unlock(&shared->lock);
    }
  }
  return NULL;
}

static int Fail(const char* what) {
  fprintf(stderr, "exit_while_calling: %s\n", what);
  return 1;
}

static int ExitWhileCalling(int delayMs, const char* resource) {
  static Shared shared;
  pthread_t thread;
  struct timespec delay;
  int i;
  memset(&shared, 0, sizeof shared);
  pthread_mutex_init(&shared.lock, NULL);
  pthread_cond_init(&shared.changed, NULL);
  shared.simulated = OpenSimulated();
  if (shared.simulated == VI_NULL) return Fail("simulated init");
  if (resource != NULL && vatolbo_init((ViRsrc)resource, VI_TRUE, VI_FALSE, &shared.instrument) != VI_SUCCESS)
    return Fail("init on the instrument");
  for (i = 0; i < kThreads; ++i)
    if (pthread_create(&thread, NULL, CallForever, &shared) != 0) return Fail("pthread_create");
  pthread_mutex_lock(&shared.lock);
  while (shared.roundsStarted < kThreads) pthread_cond_wait(&shared.changed, &shared.lock);
  pthread_mutex_unlock(&shared.lock);
  delay.tv_sec = delayMs / 1000;
  delay.tv_nsec = (long)(delayMs % 1000) * 1000000L;
  nanosleep(&delay, NULL);
  exit(0);
}

/* Every attribute id of the C API's ranges read as every type, on the
 * session and on a phase: the first use of each member's one-time state. */
static void ReadEveryAttribute(ViSession vi) {
  static const ViAttr bases[] = {VATOLBO_ATTR_INHERENT_BASE, VATOLBO_ATTR_SPECIFIC_BASE,
                                 VATOLBO_ATTR_CLASS_BASE};
  static const char* const selectors[] = {"", "OutputPhase1", "Step3", "Bank4"};
  size_t b, s;
  ViAttr offset;
  for (b = 0; b < sizeof bases / sizeof bases[0]; ++b) {
    for (offset = 0; offset < 600; ++offset) {
      for (s = 0; s < sizeof selectors / sizeof selectors[0]; ++s) {
        ViInt32 i32;
        ViInt64 i64;
        ViReal64 r64;
        ViBoolean boolean;
        ViSession session;
        ViChar text[256];
        const ViAttr id = bases[b] + offset;
        vatolbo_GetAttributeViInt32(vi, selectors[s], id, &i32);
        vatolbo_GetAttributeViInt64(vi, selectors[s], id, &i64);
        vatolbo_GetAttributeViReal64(vi, selectors[s], id, &r64);
        vatolbo_GetAttributeViBoolean(vi, selectors[s], id, &boolean);
        vatolbo_GetAttributeViSession(vi, selectors[s], id, &session);
        vatolbo_GetAttributeViString(vi, selectors[s], id, (ViInt32)sizeof text, text);
      }
    }
  }
}

static int CountRegistrations(const char* traceName) {
  static Shared shared;
  char options[1024];
  char file[1100];
  ViSession traced = VI_NULL;
  ViInt16 result = 0;
  ViChar message[256];
  int round;
  memset(&shared, 0, sizeof shared);
  shared.simulated = OpenSimulated();
  if (shared.simulated == VI_NULL) return Fail("simulated init");
  for (round = 0; round < 3; ++round) CallRound(&shared, round);
  vatolbo_reset(shared.simulated);
  vatolbo_self_test(shared.simulated, &result, message);
  ReadEveryAttribute(shared.simulated);
  if (vatolbo_close(shared.simulated) != VI_SUCCESS) return Fail("close");
  if (LibraryRegistrations("calls", 1) != 1) return 1;

  /* A traced session: its file is ended at exit by the one handler the
   * library installed as it loaded, a function with no object. */
  snprintf(options, sizeof options, "Simulate=true, DriverSetup=Trace=true, TraceName=%s", traceName);
  if (vatolbo_InitWithOptions((ViRsrc) "TCPIP0::192.0.2.1::5025::SOCKET", VI_FALSE, VI_FALSE, options,
                              &traced) != VI_SUCCESS)
    return Fail("traced init");
  shared.simulated = traced;
  CallRound(&shared, 0);
  vatolbo_close(traced);
  snprintf(file, sizeof file, "%s.xml", traceName);
  remove(file);
  if (LibraryRegistrations("trace", 1) != 1) return 1;
  {
    int i, handlers = 0;
    for (i = 0; i < g_registrationCount; ++i)
      if (InLibrary(g_registrations[i].module) && g_registrations[i].object == NULL) ++handlers;
    if (handlers != 1) return Fail("the trace's exit handler is not a function without an object");
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "calls") == 0)
    return ExitWhileCalling(atoi(argv[2]), argc > 3 ? argv[3] : NULL);
  if (argc == 3 && strcmp(argv[1], "registrations") == 0) return CountRegistrations(argv[2]);
  return Fail("usage: exit_while_calling calls <delay ms> [<resource>] | registrations <trace name>");
}
