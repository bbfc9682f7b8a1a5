// The link between an IVI-C session and its driver object: a cookie of the
// global interface table kept as the session's data pointer.
#pragma once

#include <cstdint>

#include "include/vatolbo.h"
#include "platform/global_interface_table.h"

// Holds the session lock for a scope (nothing for VI_NULL or a handle the
// lock refused); released on every path.
class CSessionLockGuard {
 public:
  explicit CSessionLockGuard(ViSession vi);
  ~CSessionLockGuard();
  bool Held() const { return vi_ != VI_NULL; }
  CSessionLockGuard(const CSessionLockGuard&) = delete;
  CSessionLockGuard& operator=(const CSessionLockGuard&) = delete;

 private:
  ViSession vi_;  // VI_NULL when nothing is held
};

HRESULT CreateGlobalInterfaceTable(IGlobalInterfaceTable** table);

// The cookie as the session keeps it, and back (its low 32 bits).
inline void* CookieToDataPtr(DWORD cookie) { return reinterpret_cast<void*>(static_cast<uintptr_t>(cookie)); }
inline DWORD DataPtrToCookie(void* data) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(data)); }

// On 0, *driver holds a new reference to the session's driver object,
// usable on the calling thread. Otherwise *driver is untouched: VI_NULL and
// unknown or closed handles give the session library's status with nothing
// recorded; COM and table failures give VATOLBO_ERROR_CANNOT_RECOVER
// recorded on vi.
ViStatus GetDriverFromSession(ViSession vi, IUnknown** driver);
// The fast way for callers that know the interface they want: a new
// reference to the parked object as riid, the interface found once per
// thread and kept while the table revokes nothing. On false nothing is
// recorded and *driver is untouched; the caller takes the way above for
// the report.
bool TryGetDriverFromSession(ViSession vi, REFIID riid, void** driver);
