// The driver root object: one instance is one driver. QueryInterface answers
// the interfaces of `Interfaces` in that order and IUnknown with the first.
#pragma once

#include "core/varndeltolbo_root.h"

class VarndelTolbo : public _VarndelTolboRoot<VarndelTolbo> {
 public:
  using Interfaces = InterfaceList<IIviDriver, ISupportErrorInfo, IviInherentInterfaces>;

  // Output phases, steps and waveform banks, in this order.
  const CRepCapInfo* const* GetRepCapTable() override;

 protected:
  VarndelTolbo() = default;
};
