// The process-wide global interface table: parks an interface pointer under
// a cookie that any thread can turn back into a pointer. The standard
// instance is always creatable through CoCreateInstance.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/unknown.h"

struct IGlobalInterfaceTable : IUnknown {
  static constexpr IID iid = MakeGuid("{00000146-0000-0000-C000-000000000046}");
  // Holds a reference until revoked; E_INVALIDARG for a null pointer or
  // cookie slot, E_NOINTERFACE when unk lacks riid.
  virtual HRESULT RegisterInterfaceInGlobal(IUnknown* unk, REFIID riid, DWORD* cookie) = 0;
  // E_INVALIDARG for an unknown cookie.
  virtual HRESULT RevokeInterfaceFromGlobal(DWORD cookie) = 0;
  // A new reference to the parked object, asked for riid.
  virtual HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** ppv) = 0;
};
constexpr IID IID_IGlobalInterfaceTable = IGlobalInterfaceTable::iid;
constexpr CLSID CLSID_StdGlobalInterfaceTable = MakeGuid("{00000323-0000-0000-C000-000000000046}");

// How many entries the standard instance has revoked so far. While it is
// unchanged, every entry seen before is still parked.
namespace com_runtime_detail {
extern std::atomic<uint64_t> g_tableRevocations;
}
inline uint64_t GlobalInterfaceTableRevocations() { return com_runtime_detail::g_tableRevocations.load(); }

// The class object getter of the standard instance (CoGetClassObject uses it).
HRESULT GetGlobalInterfaceTableClassObject(REFCLSID clsid, REFIID riid, void** ppv);
