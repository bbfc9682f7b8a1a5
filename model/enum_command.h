// Enum vocabulary per instrument model: rows of (value, tokens), one entry per
// model key, and the map from model to the entry that serves it.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_table.h"

// One row of an enum table: a value and up to four tokens, the list ending at
// the first null. The first token is sent for the value; every token is
// accepted when read.
template <class T>
struct CEnumCommandRow {
  T m_value;
  std::array<const char*, 4> m_commands{};
};

// Base of every per-model entry. An empty model key serves every model;
// otherwise it names a model of the model table or a family key.
class CModelBasedType {
 public:
  explicit CModelBasedType(std::string_view model) : m_model(model) {}
  CModelBasedType(const CModelBasedType&) = delete;
  CModelBasedType& operator=(const CModelBasedType&) = delete;
  virtual ~CModelBasedType() = default;

  // Asked on a family entry for each model that already has an entry: true
  // leaves the stored entry in place.
  virtual bool KeepExisting(const CModelBasedType& stored) const {
    (void)stored;
    return true;
  }

  const std::string& GetModel() const { return m_model; }

 private:
  const std::string m_model;
};

// One enum's vocabulary for one model key. The last row of a value decides
// what is sent for it; the last row listing a token decides what it reads as.
template <class T>
class CEnumCommand : public CModelBasedType {
 public:
  CEnumCommand(std::string_view model, std::span<const CEnumCommandRow<T>> rows) : CModelBasedType(model) {
    for (const CEnumCommandRow<T>& row : rows) {
      const char* first = row.m_commands[0];
      m_valueToCommand.insert_or_assign(row.m_value, std::string(first != nullptr ? first : ""));
      for (const char* token : row.m_commands) {
        if (token == nullptr) break;
        m_commandToValue.insert_or_assign(std::string(token), row.m_value);
      }
    }
  }

  // The command sent for a value, or null.
  const std::string* FindCommand(T value) const {
    auto found = m_valueToCommand.find(value);
    return found == m_valueToCommand.end() ? nullptr : &found->second;
  }

  // The value a token reads as (exact, byte for byte), or null.
  const T* FindValue(std::string_view token) const {
    auto found = m_commandToValue.find(token);
    return found == m_commandToValue.end() ? nullptr : &found->second;
  }

  // Length in bytes of the longest accepted token; 0 without tokens.
  int GetMaxCommandLength() const {
    size_t longest = 0;
    for (const auto& entry : m_commandToValue) longest = std::max(longest, entry.first.size());
    return static_cast<int>(longest);
  }

 private:
  std::map<T, std::string> m_valueToCommand;
  std::map<std::string, T, std::less<>> m_commandToValue;
};

// Instrument model (or the empty key, for all models) -> the entry serving
// it. Owns every entry handed to Init, also one stored under no key.
template <class TEntry>
class CModelBasedMap {
 public:
  CModelBasedMap() = default;
  CModelBasedMap(const CModelBasedMap&) = delete;
  CModelBasedMap& operator=(const CModelBasedMap&) = delete;
  virtual ~CModelBasedMap() = default;

  void Init(std::vector<std::unique_ptr<TEntry>> entries) {
    for (std::unique_ptr<TEntry>& owned : entries) {
      TEntry* entry = owned.get();
      m_entries.push_back(std::move(owned));
      Place(entry);
    }
  }

  // The entry stored under exactly this key, or null.
  const TEntry* Find(std::string_view model) const {
    auto found = m_byModel.find(model);
    return found == m_byModel.end() ? nullptr : found->second;
  }

  std::span<const std::unique_ptr<TEntry>> Entries() const { return m_entries; }

 private:
  // The empty key is stored as it is, without consulting the model table; a
  // model key replaces what is stored for the model; a family key fills each
  // model of the family unless an existing entry is kept; any other key is
  // stored nowhere.
  void Place(TEntry* entry) {
    const std::string& key = entry->GetModel();
    if (key.empty() || GetModelTable().FindModel(key) != nullptr) {
      m_byModel.insert_or_assign(key, entry);
      return;
    }
    const CModelFamilyMap* family = GetModelTable().FindFamily(key);
    if (family == nullptr) return;
    for (const auto& member : *family) {
      auto stored = m_byModel.find(member.first);
      if (stored != m_byModel.end() && entry->KeepExisting(*stored->second)) continue;
      m_byModel.insert_or_assign(member.first, entry);
    }
  }

  std::map<std::string, TEntry*, std::less<>> m_byModel;
  std::vector<std::unique_ptr<TEntry>> m_entries;
};
