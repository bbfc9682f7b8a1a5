// The link between an IVI-C session and its driver object: a cookie of the
// global interface table kept as the session's data pointer.
#pragma once

#include <cstdint>

#include "include/vatolbo.h"
#include "platform/com_runtime.h"
#include "platform/global_interface_table.h"
#include "platform/ivi_session/ivi_session.h"

// Holds the session lock for a scope (nothing for VI_NULL or a handle the
// lock refused); released on every path. Status() is the lock's: 0, or the
// session library's refusal of a closed or unknown handle. Without the
// wait, a lock another thread holds is refused with
// VATOLBO_ERROR_SESSION_NOT_LOCKED.
class CSessionLockGuard {
 public:
  enum Wait { kWait, kNoWait };
  explicit CSessionLockGuard(ViSession vi, Wait wait = kWait)
      : status_(vi == VI_NULL   ? VI_SUCCESS
                : wait == kWait ? IviSession_Lock(vi, nullptr)
                                : (IviSessionTryLock(vi) ? VI_SUCCESS : VATOLBO_ERROR_SESSION_NOT_LOCKED)),
        vi_(vi != VI_NULL && status_ == VI_SUCCESS ? vi : VI_NULL) {}
  ~CSessionLockGuard() {
    if (vi_ != VI_NULL) IviSession_Unlock(vi_, nullptr);
  }
  bool Held() const { return vi_ != VI_NULL; }
  ViStatus Status() const { return status_; }
  CSessionLockGuard(const CSessionLockGuard&) = delete;
  CSessionLockGuard& operator=(const CSessionLockGuard&) = delete;

 private:
  ViStatus status_;
  ViSession vi_;  // VI_NULL when nothing is held
};

HRESULT CreateGlobalInterfaceTable(IGlobalInterfaceTable** table);

// The cookie as the session keeps it, and back (its low 32 bits).
inline void* CookieToDataPtr(DWORD cookie) { return reinterpret_cast<void*>(static_cast<uintptr_t>(cookie)); }
inline DWORD DataPtrToCookie(void* data) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(data)); }

// What a session's parked driver is known by, read under the session lock.
// The data pointer of a session is written once, when it opens, and the
// handle is never issued again; so while a later read under the lock gives
// an equal key, the session's entry holds the same object as before.
struct ParkedEntry {
  ViSession vi = VI_NULL;
  uint64_t classes = 0;      // the class registrations the table came from
  uint64_t revocations = 0;  // the table's revocations so far
  bool operator==(const ParkedEntry&) const = default;
};
inline ParkedEntry ReadParkedEntry(ViSession vi) {
  return ParkedEntry{
      .vi = vi, .classes = ClassRegistrationGeneration(), .revocations = GlobalInterfaceTableRevocations()};
}

// On 0, *driver holds a new reference to the session's driver object,
// usable on the calling thread. Otherwise *driver is untouched: VI_NULL and
// unknown or closed handles give the session library's status with nothing
// recorded; COM and table failures give VATOLBO_ERROR_CANNOT_RECOVER
// recorded on vi.
ViStatus GetDriverFromSession(ViSession vi, IUnknown** driver);
// The fast way for callers that know the interface they want, under the
// session lock they hold (SessionExport): a new reference to the parked
// object as riid, the interface found once per thread and kept while the
// table revokes nothing. On false nothing is recorded and *driver is
// untouched; the caller takes the way above for the report.
bool TryGetDriverFromSession(ViSession vi, REFIID riid, void** driver);
