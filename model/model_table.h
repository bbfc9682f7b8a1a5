// The instrument models the driver serves and the families they belong to.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// One row of the model list: a model name as the instrument reports it and
// its family key (may be empty).
struct CModelEntry {
  std::string_view model;
  std::string_view family;
};

// Model name -> family key, exact and case-sensitive.
using CModelFamilyMap = std::map<std::string, std::string, std::less<>>;

// Two read-only maps filled once: every model with its family key, and every
// family key with the models that name it.
class CModelTable {
 public:
  explicit CModelTable(std::span<const CModelEntry> rows);
  CModelTable(const CModelTable&) = delete;
  CModelTable& operator=(const CModelTable&) = delete;

  // The family key of a model, or null when the name is no model.
  const std::string* FindModel(std::string_view model) const;
  // The models of a family, or null when the name is no family key.
  const CModelFamilyMap* FindFamily(std::string_view family) const;
  // True when the family key exists and lists the model.
  bool IsModelInFamily(std::string_view model, std::string_view family) const;

  const CModelFamilyMap& Models() const { return m_models; }

 private:
  std::map<std::string, std::unique_ptr<CModelFamilyMap>, std::less<>> m_families;
  CModelFamilyMap m_models;
};

// The one process-wide model table, built as the library loads.
const CModelTable& GetModelTable();

// The supported models in their listed order (GetSupportedModelList joins
// them with commas).
std::span<const CModelEntry> GetModelRows();
