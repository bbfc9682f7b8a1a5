// The IVI-C session library: session handles with a data pointer, a
// per-thread recursive lock and the first error recorded since it was last
// read. Errors recorded on VI_NULL (0) are kept per thread. A thread is
// known by a number no other thread is ever given: a lock whose holder
// ended stays held.
//
// The types are the fixed-width types the IVI-C types stand for: a session
// is uint32_t, a status int32_t, a boolean uint16_t (1 true, 0 false).
#pragma once

#include <cstdint>

// A handle that is VI_NULL, unknown or disposed.
inline constexpr int32_t kIviSessionInvalidHandle = INT32_MIN + 0x3FFA1190;
// Unlock by a thread that does not hold the session's lock.
inline constexpr int32_t kIviSessionNotLocked = INT32_MIN + 0x3FFF009C;
// A null pointer where the call needs one.
inline constexpr int32_t kIviSessionNullPointer = INT32_MIN + 0x3FFA0058;
// Out of memory, or every handle has been issued.
inline constexpr int32_t kIviSessionCannotRecover = INT32_MIN + 0x3FFA0000;

extern "C" {

// A new session; handles count up from 1 and are never issued twice.
int32_t IviSession_New(uint32_t* vi);
// Frees the handle, its data and its recorded error. A thread that holds
// the lock keeps nothing; threads waiting for it get the invalid-handle
// status.
int32_t IviSession_Dispose(uint32_t vi);

int32_t IviSession_SetDataPtr(uint32_t vi, void* data);
// *data is null on failure.
int32_t IviSession_GetDataPtr(uint32_t vi, void** data);

// Recursive per thread. A non-null callerHasLock already true skips the
// call; otherwise the thread waits for the lock, takes it and sets the flag.
int32_t IviSession_Lock(uint32_t vi, uint16_t* callerHasLock);
// The mirror: a non-null callerHasLock already false skips the call; a
// thread that does not hold the lock changes nothing.
int32_t IviSession_Unlock(uint32_t vi, uint16_t* callerHasLock);

// Records status and text unless an error is already recorded or the new
// status is no error; a warning gives way to a later error. Status 0
// records nothing.
int32_t IviSession_SetError(uint32_t vi, int32_t status, const char* description);
// Hands out the recorded status and text (0 and "" when none) and clears
// them. bufferSize 0 or a null description only asks: the size needed
// (NUL included) is returned and nothing is cleared. The text is copied by
// CopyToViBuffer's rule.
int32_t IviSession_GetError(uint32_t vi, int32_t bufferSize, int32_t* status, char* description);
int32_t IviSession_ClearError(uint32_t vi);

}  // extern "C"

// IviSession_Lock without the wait: true when the lock was free or the
// caller's and is now taken (IviSession_Unlock gives it back); false while
// another thread holds it, and for VI_NULL or an invalid handle.
bool IviSessionTryLock(uint32_t vi);

// Threads now waiting in IviSession_Lock for vi (for tests that show an
// order of calls); 0 for an invalid handle.
uint32_t IviSessionLockWaiters(uint32_t vi);
