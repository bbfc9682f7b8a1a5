/*
 * Supplies the non-template pieces behind the COM object templates: the module lock counter, the
 * interface lookup that their QueryInterface methods use, the task allocator and the identity
 * test.
 */
#include "platform/com_object.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<LONG> g_module_locks{0};
}

void ModuleLock() { g_module_locks.fetch_add(1, std::memory_order_relaxed); }
void ModuleUnlock() { g_module_locks.fetch_sub(1, std::memory_order_acq_rel); }
LONG ModuleLockCount() { return g_module_locks.load(std::memory_order_acquire); }

HRESULT com_detail::QueryTable(void* self, const InterfaceEntry* entries, std::size_t count, REFIID iid,
                               void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    // Entry 0 answers two IIDs, so asking for IUnknown through different interfaces of one object
    // gives the same pointer, which SameComObject relies on.
    if (i == 0 ? (iid == IID_IUnknown || iid == entries[0].iid) : iid == entries[i].iid) {
      entries[i].cast(self, ppv)->AddRef();
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

// A size of zero becomes one byte, so null means failure and not an empty block.
void* CoTaskMemAlloc(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void* CoTaskMemRealloc(void* p, std::size_t bytes) { return std::realloc(p, bytes ? bytes : 1); }
void CoTaskMemFree(void* p) { std::free(p); }

bool SameComObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return a == b;
  ComPtr<IUnknown> ua, ub;
  if (FAILED(a->QueryInterface(IID_IUnknown, ua.ReleaseAndGetVoidAddressOf())) ||
      FAILED(b->QueryInterface(IID_IUnknown, ub.ReleaseAndGetVoidAddressOf())))
    return false;
  return ua.Get() == ub.Get();
}
