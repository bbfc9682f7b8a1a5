// A small COM object for tests that watch references and destruction.
#pragma once

#include "platform/com_object.h"

struct IProbe : IUnknown {
  static constexpr IID iid = MakeGuid("{6A1D7C40-2222-4C9B-9E6E-0B6C3A0C0002}");
};

class Probe : public ComObjectRoot, public IProbe {
 public:
  using Interfaces = InterfaceList<IProbe>;
  ~Probe() override { ++destroyed; }
  static inline int destroyed = 0;
};

// The object's current reference count.
inline ULONG RefCount(IUnknown* p) {
  p->AddRef();
  return p->Release();
}
