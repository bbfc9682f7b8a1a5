// Converters between enum values and the instrument's command tokens for one
// enum type as one driver member uses it (the interface the driver core reads
// them through is IEnumCommandConverter).
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model_vocabulary.h"
#include "platform/ascii.h"
#include "model/enum_command.h"

// T is a 32-bit enum type, or int16_t for the VARIANT_BOOL tables. A model
// without an entry of its own is served by the entry for all models.
template <class T>
class CEnumCommandConverter final : public IEnumCommandConverter {
 public:
  explicit CEnumCommandConverter(std::vector<std::unique_ptr<CEnumCommand<T>>> entries) {
    for (const auto& entry : entries)
      m_maxCommandLength = std::max(m_maxCommandLength, entry->GetMaxCommandLength());
    m_map.Init(std::move(entries));
  }
  CEnumCommandConverter(const CEnumCommandConverter&) = delete;
  CEnumCommandConverter& operator=(const CEnumCommandConverter&) = delete;

  const CEnumCommand<T>* FindEntry(std::string_view model) const {
    if (const CEnumCommand<T>* entry = m_map.Find(model)) return entry;
    return m_map.Find("");
  }

  bool GetTypedCommand(std::string_view model, T value, std::string& command) const {
    const CEnumCommand<T>* entry = FindEntry(model);
    const std::string* found = entry != nullptr ? entry->FindCommand(value) : nullptr;
    if (found == nullptr) return false;
    command = *found;
    return true;
  }

  bool GetTypedValue(std::string_view model, std::string_view text, T& value) const {
    const CEnumCommand<T>* entry = FindEntry(model);
    const T* found = entry != nullptr ? entry->FindValue(ascii::Trim(text)) : nullptr;
    if (found == nullptr) return false;
    value = *found;
    return true;
  }

  // The VARIANT_BOOL forms, used directly by the boolean reply parser.
  bool GetShortCommand(std::string_view model, int16_t value, std::string& command) const
    requires std::same_as<T, int16_t>
  {
    return GetTypedCommand(model, value, command);
  }
  bool GetShortValue(std::string_view model, std::string_view text, int16_t& value) const
    requires std::same_as<T, int16_t>
  {
    return GetTypedValue(model, text, value);
  }

  // For int16_t the low 16 bits of the value count (65535 converts like -1)
  // and a value read back is widened with its sign.
  bool GetCommand(std::string_view model, int32_t value, std::string& command) const override {
    return GetTypedCommand(model, static_cast<T>(value), command);
  }
  bool GetValue(std::string_view model, std::string_view text, int32_t& value) const override {
    T typed{};
    if (!GetTypedValue(model, text, typed)) return false;
    value = static_cast<int32_t>(typed);
    return true;
  }
  int GetMaxCommandLength() const override { return m_maxCommandLength; }

 private:
  int m_maxCommandLength = 0;
  CModelBasedMap<CEnumCommand<T>> m_map;
};
