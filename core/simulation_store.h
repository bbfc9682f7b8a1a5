// The simulation value store of a node: the remembered value of every
// property under its member key while the driver simulates.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/hresult_exception.h"
#include "platform/bstr.h"

class CCacheEntryBase {
 public:
  CCacheEntryBase() = default;
  CCacheEntryBase(const CCacheEntryBase&) = delete;
  CCacheEntryBase& operator=(const CCacheEntryBase&) = delete;
  virtual ~CCacheEntryBase() = default;

  virtual void Invalidate() { valid_ = false; }
  void SetValid() { valid_ = true; }
  bool IsValid() const { return valid_; }

 private:
  bool valid_ = false;
};

// A value of type T, meaningful only while valid.
template <class T>
class CCacheEntry : public CCacheEntryBase {
 public:
  // Copies the value out when valid; otherwise leaves *out untouched.
  bool TryGet(T* out) const {
    if (!IsValid()) return false;
    *out = value_;
    return true;
  }
  void SetValue(T value) {
    value_ = value;
    SetValid();
  }

 private:
  T value_{};
};

// A string value: the entry owns its copy.
template <>
class CCacheEntry<BSTR> : public CCacheEntryBase {
 public:
  ~CCacheEntry() override { SysFreeString(value_); }

  void Invalidate() override {
    SysFreeString(value_);
    value_ = nullptr;
    CCacheEntryBase::Invalidate();
  }
  // Stores a copy (a null string stays null).
  void SetValue(BSTR value) {
    BSTR copy = Copy(value);
    SysFreeString(value_);
    value_ = copy;
    SetValid();
  }
  // A new copy for the caller when valid; otherwise *out is untouched.
  bool TryGet(BSTR* out) const {
    if (!IsValid()) return false;
    *out = Copy(value_);
    return true;
  }

 private:
  static BSTR Copy(BSTR value) {
    if (value == nullptr) return nullptr;
    BSTR copy = SysAllocStringLen(value, SysStringLen(value));
    if (copy == nullptr) ThrowHResult(E_OUTOFMEMORY);
    return copy;
  }

  BSTR value_ = nullptr;
};

// A member key with its slot: a small number the key keeps for the whole
// process, given at its first use, so that a member finds its entry without
// hashing the key on every call.
struct SimulationKey {
  std::string_view name;
  size_t slot;
};
size_t SimulationSlotOf(std::string_view name);

class CSimulationStore {
 public:
  // The entry of the key, created invalid when missing; never null. One key
  // always serves one property and so one type.
  template <class T>
  CCacheEntry<T>& GetEntry(std::string_view key) {
    auto found = entries_.find(key);
    if (found == entries_.end())
      found = entries_.emplace(std::string(key), std::make_unique<CCacheEntry<T>>()).first;
    auto* entry = dynamic_cast<CCacheEntry<T>*>(found->second.get());
    if (entry == nullptr) ThrowHResult(E_UNEXPECTED);  // a key used with two types
    return *entry;
  }

  // The same through the key's slot; the entry is still found under its
  // name (by the trace and the C API).
  template <class T>
  CCacheEntry<T>& GetEntry(const SimulationKey& key) {
    if (key.slot < bySlot_.size()) {
      const Slot& slot = bySlot_[key.slot];
      if (slot.type == TypeTag<T>()) return *static_cast<CCacheEntry<T>*>(slot.entry);
    }
    return FillSlot<T>(key);
  }

  void InvalidateAll() {
    for (auto& [key, entry] : entries_) entry->Invalidate();
  }
  void Clear() {
    bySlot_.clear();
    entries_.clear();
  }
  bool Empty() const { return entries_.empty(); }

 private:
  // One address per entry type.
  template <class T>
  static const void* TypeTag() {
    static const char tag = 0;
    return &tag;
  }
  struct Slot {
    CCacheEntryBase* entry = nullptr;
    const void* type = nullptr;
  };

  // The entry found under its name, kept in its slot.
  template <class T>
  [[gnu::noinline]] CCacheEntry<T>& FillSlot(const SimulationKey& key) {
    CCacheEntry<T>& entry = GetEntry<T>(key.name);
    if (key.slot >= bySlot_.size()) bySlot_.resize(key.slot + 1);
    bySlot_[key.slot] = Slot{&entry, TypeTag<T>()};
    return entry;
  }

  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, std::unique_ptr<CCacheEntryBase>, KeyHash, std::equal_to<>>
      entries_;
  std::vector<Slot> bySlot_;  // entries by slot, filled at their first use here
};

// The simulation branch of a property getter: the stored value, else the
// property's simulated default; a string getter answers a new copy or a new
// empty string.
template <class T, class Key>
void SimulatedGet(CSimulationStore& store, const Key& key, T* out, T simulatedDefault) {
  if (!store.GetEntry<T>(key).TryGet(out)) *out = simulatedDefault;
}
void SimulatedGet(CSimulationStore& store, std::string_view key, BSTR* out);
void SimulatedGet(CSimulationStore& store, const SimulationKey& key, BSTR* out);

template <class T, class Key>
void SimulatedPut(CSimulationStore& store, const Key& key, T value) {
  store.GetEntry<T>(key).SetValue(value);
}
