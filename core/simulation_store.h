// The simulation value store of a node: the remembered value of every
// property under its member key while the driver simulates.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/hresult_exception.h"
#include "platform/bstr.h"

class CCacheEntryBase {
 public:
  CCacheEntryBase() = default;
  CCacheEntryBase(const CCacheEntryBase&) = delete;
  CCacheEntryBase& operator=(const CCacheEntryBase&) = delete;
  virtual ~CCacheEntryBase() = default;

  virtual void Invalidate() { valid_ = false; }
  virtual void SetValid() { valid_ = true; }
  virtual bool IsValid() const { return valid_; }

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

  void InvalidateAll() {
    for (auto& [key, entry] : entries_) entry->Invalidate();
  }
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, std::unique_ptr<CCacheEntryBase>, KeyHash, std::equal_to<>>
      entries_;
};

// The simulation branch of a property getter: the stored value, else the
// property's simulated default; a string getter answers a new copy or a new
// empty string.
template <class T>
void SimulatedGet(CSimulationStore& store, std::string_view key, T* out, T simulatedDefault) {
  if (!store.GetEntry<T>(key).TryGet(out)) *out = simulatedDefault;
}
void SimulatedGet(CSimulationStore& store, std::string_view key, BSTR* out);

template <class T>
void SimulatedPut(CSimulationStore& store, std::string_view key, T value) {
  store.GetEntry<T>(key).SetValue(value);
}
