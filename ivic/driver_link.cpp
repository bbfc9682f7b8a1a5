#include "ivic/driver_link.h"

#include <cstdint>

#include "ivic/com_thread.h"
#include "ivic/driver_class.h"
#include "ivic/status_translation.h"
#include "platform/com_ptr.h"
#include "platform/com_runtime.h"
#include "platform/ivi_session/ivi_session.h"
#include "platform/thread_kept.h"

HRESULT CreateGlobalInterfaceTable(IGlobalInterfaceTable** table) {
  return CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IID_IGlobalInterfaceTable,
                          reinterpret_cast<void**>(table));
}

namespace {

// The session's parked driver asked for riid; 0 or the failure's status and
// text, nothing recorded.
struct Fetched {
  ViStatus status = VI_SUCCESS;
  const char* failure = nullptr;  // recorded with VATOLBO_ERROR_CANNOT_RECOVER
};

// The table as CreateGlobalInterfaceTable gives it, kept by the thread
// until a class registration may change what a creation gives (in the
// caller's `frame` when the thread cannot keep it).
struct KeptTable {
  uint64_t generation = 0;
  ComPtr<IGlobalInterfaceTable> table;
};
constinit thread_local ThreadKept<KeptTable> t_keptTable;

IGlobalInterfaceTable* ThreadGlobalInterfaceTable(ComPtr<IGlobalInterfaceTable>& frame) {
  KeptTable* const kept = t_keptTable.Get();
  const uint64_t generation = ClassRegistrationGeneration();
  if (kept != nullptr && kept->table && kept->generation == generation) return kept->table.Get();
  ComPtr<IGlobalInterfaceTable> created;
  if (FAILED(CreateGlobalInterfaceTable(created.ReleaseAndGetAddressOf())) || !created) return nullptr;
  if (kept == nullptr) {
    frame = std::move(created);
    return frame.Get();
  }
  kept->table = std::move(created);
  kept->generation = generation;
  return kept->table.Get();
}

Fetched FetchParked(ViSession vi, REFIID riid, void** driver) {
  const CSessionLockGuard lock(vi);
  if (FAILED(InitializeComForThread())) return {VATOLBO_ERROR_CANNOT_RECOVER, kNoComText};
  void* data = nullptr;
  const ViStatus status = IviSession_GetDataPtr(vi, &data);
  if (status != VI_SUCCESS) return {status};
  ComPtr<IGlobalInterfaceTable> frame;
  IGlobalInterfaceTable* const table = ThreadGlobalInterfaceTable(frame);
  if (table == nullptr) return {VATOLBO_ERROR_CANNOT_RECOVER, "Could not access global interface table."};
  void* fetched = nullptr;
  if (FAILED(table->GetInterfaceFromGlobal(DataPtrToCookie(data), riid, &fetched)) || fetched == nullptr)
    return {VATOLBO_ERROR_CANNOT_RECOVER,
            "Could not retrieve pointer to IVI-COM driver from global interface table."};
  *driver = fetched;
  return {};
}

// What a thread last found in a session's entry for one interface. The
// pointer is used only while the entry is the same (nothing was revoked
// from the table since it was found, so the entry still holds the object).
struct FoundInterface {
  ParkedEntry entry;
  IID iid{};
  IUnknown* itf = nullptr;

  bool Answers(const ParkedEntry& key, REFIID riid) const {
    return itf != nullptr && entry == key && iid == riid;
  }
};

FoundInterface& FoundSlot(ViSession vi, REFIID riid) {
  constexpr std::size_t kSlots = 16;
  thread_local FoundInterface slots[kSlots];
  return slots[(riid.Data1 ^ riid.Data2 ^ vi) % kSlots];
}

// Fills the slot from the table; null when the table has no such entry.
[[gnu::noinline]] IUnknown* FindInTable(FoundInterface& slot, ViSession vi, REFIID riid) {
  const ParkedEntry key = ReadParkedEntry(vi);
  ComPtr<IUnknown> fetched;
  if (FetchParked(vi, riid, fetched.ReleaseAndGetVoidAddressOf()).status != VI_SUCCESS || !fetched)
    return nullptr;
  slot.entry = key;
  slot.iid = riid;
  slot.itf = fetched.Get();  // the entry keeps the object
  return slot.itf;
}

}  // namespace

bool TryGetDriverFromSession(ViSession vi, REFIID riid, void** driver) {
  // The caller holds the session lock, as every revocation does: the entry
  // keeps the object until the reference is taken.
  FoundInterface& slot = FoundSlot(vi, riid);
  IUnknown* const itf = slot.Answers(ReadParkedEntry(vi), riid) ? slot.itf : FindInTable(slot, vi, riid);
  if (itf == nullptr) return false;
  itf->AddRef();
  *driver = itf;
  return true;
}

ViStatus GetDriverFromSession(ViSession vi, IUnknown** driver) {
  const Fetched fetched = FetchParked(vi, IID_IUnknown, reinterpret_cast<void**>(driver));
  if (fetched.failure != nullptr) return SetSessionError(vi, fetched.status, fetched.failure);
  return fetched.status;
}
