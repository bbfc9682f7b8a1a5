// The in-process COM runtime: apartments per thread, the class registry
// behind CoGetClassObject/CoCreateInstance, and ProgID lookup.
//
// Classes become creatable by registering a class object
// (CoRegisterClassObject) or a class-object getter with the shape of
// DllGetClassObject (CoRegisterClassServer). The runtime does not require
// CoInitializeEx before creating objects. The global interface table
// (global_interface_table.h) is always available.
#pragma once

#include <atomic>

#include "platform/unknown.h"

// S_OK on the thread's first call, S_FALSE on a nested call with the same
// model, RPC_E_CHANGED_MODE (count unchanged) when the model differs.
HRESULT CoInitializeEx(void* reserved, DWORD coinit);
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// Number of unmatched CoInitializeEx calls of this thread.
ULONG CoApartmentDepth();

using GetClassObjectFunc = HRESULT (*)(REFCLSID clsid, REFIID iid, void** ppv);

// Flags of CoRegisterClassObject (accepted, not interpreted).
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

// Registers a class object (one reference held) for clsid. A later
// registration of the same class wins until it is revoked.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD clsctx, DWORD flags, DWORD* cookie);
// Registers a getter that is asked for the class object on every request.
HRESULT CoRegisterClassServer(REFCLSID clsid, GetClassObjectFunc getter, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
// Changes whenever a class object or server is registered or revoked, so a
// caller may keep what a creation gave until then.
namespace com_runtime_detail {
extern std::atomic<uint64_t> g_classRegistrations;
}
inline uint64_t ClassRegistrationGeneration() {
  return com_runtime_detail::g_classRegistrations.load(std::memory_order_acquire);
}

// REGDB_E_CLASSNOTREG for an unknown class; E_INVALIDARG for an empty
// class context.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void* serverInfo, REFIID iid, void** ppv);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID iid, void** ppv);

// HKEY_CLASSES_ROOT\<progid>\CLSID default value; CO_E_CLASSSTRING when absent.
HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* out);
