// IUnknown and the way an interface names its IID.
//
//   struct IFoo : IUnknown {
//     static constexpr IID iid = MakeGuid("{...}");
//     virtual HRESULT Bar(int32_t x) = 0;
//   };
//   IidOf<IFoo>  -> the IID of IFoo
#pragma once

#include "platform/guid.h"
#include "platform/types.h"

struct IUnknown {
  static constexpr IID iid = MakeGuid("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Objects die through Release only.
  ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

// The IID an interface type declares (its own static member `iid`).
template <class I>
inline constexpr IID IidOf = I::iid;

constexpr IID IID_IUnknown = IUnknown::iid;

// Typed QueryInterface: p->QueryInterface(IidOf<I>, (void**)out).
template <class I>
HRESULT QueryInterfaceAs(IUnknown* p, I** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!p) return E_POINTER;
  return p->QueryInterface(IidOf<I>, reinterpret_cast<void**>(out));
}

// Task memory of the OLE allocator (malloc/free here).
void* CoTaskMemAlloc(std::size_t bytes);
void* CoTaskMemRealloc(void* p, std::size_t bytes);
void CoTaskMemFree(void* p);
