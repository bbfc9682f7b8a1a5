/* The callers of the cancel storm, written in C as a host program writes
   them: each takes the asynchronous cancel type, says it has started and
   calls in a loop until it is cancelled. */
#ifndef VATOLBO_TESTS_IVIC_CANCEL_STORM_CANCEL_STORM_CALLERS_H
#define VATOLBO_TESTS_IVIC_CANCEL_STORM_CANCEL_STORM_CALLERS_H

#include "include/vatolbo.h"

#ifdef __cplusplus
extern "C" {
#endif

struct storm_caller {
  ViSession vi;
  int started; /* set (atomically) once the loop is about to start */
};

/* Thread functions; each takes a struct storm_caller. */
void* storm_set(void* arg);
void* storm_get(void* arg);
/* The session's I/O timeout, a root attribute. */
void* storm_get_timeout(void* arg);
/* vatolbo_LockSession and vatolbo_UnlockSession inside the cleanup
   handler docs/c-api.md gives. */
void* storm_lock_unlock(void* arg);
/* A refused set, then vatolbo_GetError. */
void* storm_refused_get_error(void* arg);
void* storm_error_message(void* arg);
/* A simulated session opened and closed; a cleanup handler closes one
   the thread opened when it is cancelled before its close. */
void* storm_init_close(void* arg);

/* Called by a cleanup handler before it calls the library. Under clang's
   address sanitizer the frames a cancellation unwound leave their stack
   poisoned (their ends never ran), and clang poisons only the redzones of
   a frame that comes to lie there later, not its variables: this clears
   what lies below the caller. Nothing without the sanitizer. */
void storm_forget_unwound_frames(void);

#ifdef __cplusplus
}
#endif

#endif
