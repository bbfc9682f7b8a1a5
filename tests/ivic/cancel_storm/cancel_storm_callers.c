/*
 * Keeps library calls running on a thread until a cancellation lands in one of them. The thread's
 * argument belongs to the code that started it and must outlive the thread. Callers that can be
 * cancelled while owning a lock or a session share a local struct or handle with a cleanup
 * handler, which gives it back.
 */
#include "tests/ivic/cancel_storm/cancel_storm_callers.h"

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

/* Weak, so the program links without the sanitizer runtime; the address is then null, which is
   tested before the call. */
extern void __asan_unpoison_memory_region(void const volatile* addr, size_t size) __attribute__((weak));

/* The stack grows downwards on the usual platforms, so the 256 KiB below a local variable cover
   the unwound frames that lay there. */
void storm_forget_unwound_frames(void) {
  const size_t span = 256 * 1024;
  char here = 0;
  if (__asan_unpoison_memory_region != NULL)
    __asan_unpoison_memory_region((const void*)((uintptr_t)&here - span), span);
}

/* The type is set before the flag: whoever reads started as 1 with acquire order knows that
   asynchronous cancellation is already in force. */
static void start_asynchronous(struct storm_caller* caller) {
  pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, NULL);
  __atomic_store_n(&caller->started, 1, __ATOMIC_RELEASE);
}

void* storm_set(void* arg) {
  struct storm_caller* caller = arg;
  start_asynchronous(caller);
  for (;;) vatolbo_SetAttributeViReal64(caller->vi, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, 42.5);
  return NULL;
}

void* storm_get(void* arg) {
  struct storm_caller* caller = arg;
  ViReal64 value = 0;
  start_asynchronous(caller);
  for (;;) vatolbo_GetAttributeViReal64(caller->vi, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &value);
  return NULL;
}

void* storm_get_timeout(void* arg) {
  struct storm_caller* caller = arg;
  ViInt32 timeout = 0;
  start_asynchronous(caller);
  for (;;) vatolbo_GetAttributeViInt32(caller->vi, "", VATOLBO_ATTR_IO_TIMEOUT, &timeout);
  return NULL;
}

struct held {
  ViSession vi;
  ViBoolean hasLock;
};

static void unlock_held(void* arg) {
  struct held* h = arg;
  storm_forget_unwound_frames();
  vatolbo_UnlockSession(h->vi, &h->hasLock);
}

void* storm_lock_unlock(void* arg) {
  struct storm_caller* caller = arg;
  struct held h;
  h.vi = caller->vi;
  h.hasLock = VI_FALSE;
  start_asynchronous(caller);
  for (;;) {
    /* Pushed before the lock is taken, so a cancellation right after locking still finds the
       handler in place. */
    pthread_cleanup_push(unlock_held, &h);
    vatolbo_LockSession(h.vi, &h.hasLock);
    vatolbo_UnlockSession(h.vi, &h.hasLock);
    pthread_cleanup_pop(0);
  }
  return NULL;
}

void* storm_refused_get_error(void* arg) {
  struct storm_caller* caller = arg;
  ViStatus code = 0;
  ViChar text[256];
  start_asynchronous(caller);
  for (;;) {
    vatolbo_SetAttributeViInt32(caller->vi, "", 1, 0);
    vatolbo_GetError(caller->vi, &code, (ViInt32)sizeof text, text);
  }
  return NULL;
}

void* storm_error_message(void* arg) {
  struct storm_caller* caller = arg;
  ViChar text[VATOLBO_TEXT_BUFFER_SIZE];
  start_asynchronous(caller);
  for (;;) vatolbo_error_message(caller->vi, VATOLBO_ERROR_INVALID_ATTRIBUTE, text);
  return NULL;
}

static void close_opened(void* arg) {
  ViSession* opened = arg;
  storm_forget_unwound_frames();
  if (*opened != VI_NULL) vatolbo_close(*opened);
}

void* storm_init_close(void* arg) {
  struct storm_caller* caller = arg;
  ViSession opened = VI_NULL;
  start_asynchronous(caller);
  for (;;) {
    pthread_cleanup_push(close_opened, &opened);
    vatolbo_InitWithOptions("GPIB0::1::INSTR", VI_FALSE, VI_FALSE, "Simulate=true", &opened);
    vatolbo_close(opened);
    opened = VI_NULL;
    pthread_cleanup_pop(0);
  }
  return NULL;
}
