/*
 * Hands out the process-wide slot numbers of key names and answers string reads from a simulation
 * store. The slot table is shared by all stores and guarded by its own mutex.
 */
#include "core/simulation_store.h"

#include <mutex>

#include "platform/built_at_load.h"
#include "platform/never_destroyed.h"
#include "platform/os/fork_safety.h"

namespace {

struct SlotTable {
  std::mutex mutex;
  const fork_safety::Registration forkGuard{mutex, fork_safety::Level::kTable};
  std::unordered_map<std::string, size_t> slots;
};

SlotTable& Slots() {
  static NeverDestroyed<SlotTable> table;
  (void)BuiltAtLoad<&Slots>::kCalled;
  return *table;
}

}  // namespace

size_t SimulationSlotOf(std::string_view name) {
  SlotTable& table = Slots();
  const std::lock_guard<std::mutex> lock(table.mutex);
  // The first name gets 0 and the next new one 1; a known name keeps its number because emplace
  // leaves an existing entry alone.
  return table.slots.emplace(std::string(name), table.slots.size()).first->second;
}

namespace {

template <class Key>
void GetText(CSimulationStore& store, const Key& key, BSTR* out) {
  // A stored null string is valid and comes back as null, not as the empty string.
  if (store.GetEntry<BSTR>(key).TryGet(out)) return;
  *out = SysAllocString(u"");
  if (*out == nullptr) ThrowHResult(E_OUTOFMEMORY);
}

}  // namespace

void SimulatedGet(CSimulationStore& store, std::string_view key, BSTR* out) { GetText(store, key, out); }
void SimulatedGet(CSimulationStore& store, const SimulationKey& key, BSTR* out) { GetText(store, key, out); }
