#include "core/simulation_store.h"

void SimulatedGet(CSimulationStore& store, std::string_view key, BSTR* out) {
  if (store.GetEntry<BSTR>(key).TryGet(out)) return;
  *out = SysAllocString(u"");
  if (*out == nullptr) ThrowHResult(E_OUTOFMEMORY);
}
