/*
 * Builds a lookup table from a fixed list of model and family names and answers which models exist
 * and which family lists them. The constructor turns the rows into two maps, one from model to
 * family and one from family to its models, and the finders only read them afterwards. The table
 * and the comma-joined model list are function-local statics, so both are made once and then
 * shared by reference. The joined list is taken from the rows rather than the maps, which would
 * sort the names.
 */
#include "model/model_table.h"

#include "model/model_vocabulary.h"
#include "platform/built_at_load.h"
#include "platform/never_destroyed.h"

namespace {

// The order of these rows is visible to callers through GetModelRows and GetSupportedModelList, so
// moving a row changes the joined text.
constexpr CModelEntry kModelRows[] = {
    {"TOL3000BOA2", "VUVIDA"},   {"TOL1000BOA", "VUVIDA"},    {"TOL2000BOA", "VUVIDA"},
    {"TOL6000BOA2", "VUVIDA"},   {"TOL6000BOA2R", "VUVIDA"},  {"TOL12000BOA2", "VUVIDA"},
    {"TOL12000BOA2R", "VUVIDA"}, {"TOL18000BOA2", "VUVIDA"},  {"TOL18000BOA2R", "VUVIDA"},
    {"TOL24000BOA2", "VUVIDA"},  {"TOL24000BOA2R", "VUVIDA"}, {"TOL30000BOA2", "VUVIDA"},
    {"TOL30000BOA2R", "VUVIDA"}, {"TOL36000BOA2", "VUVIDA"},  {"TOL36000BOA2R", "VUVIDA"},
    {"TOL1000BO", "TOLBO"},      {"TOL2000BO", "TOLBO"},      {"TOL3000BO2", "TOLBO"},
    {"TOL6000BO2", "TOLBO"},     {"TOL6000BO2R", "TOLBO"},    {"TOL12000BO2", "TOLBO"},
    {"TOL12000BO2R", "TOLBO"},   {"TOL18000BO2", "TOLBO"},    {"TOL18000BO2R", "TOLBO"},
    {"TOL24000BO2", "TOLBO"},    {"TOL24000BO2R", "TOLBO"},   {"TOL30000BO2", "TOLBO"},
    {"TOL30000BO2R", "TOLBO"},   {"TOL36000BO2", "TOLBO"},    {"TOL36000BO2R", "TOLBO"},
};

}  // namespace

CModelTable::CModelTable(std::span<const CModelEntry> rows) {
  for (const CModelEntry& row : rows) {
    // A row with an empty family key creates no family, yet its model is still recorded below.
    if (!row.family.empty()) {
      auto family = m_families.find(row.family);
      if (family == m_families.end())
        family = m_families.emplace(row.family, std::make_unique<CModelFamilyMap>()).first;
      // If a model is repeated with another family, the earlier family still lists it, while
      // m_models keeps the family of the last row.
      family->second->insert_or_assign(std::string(row.model), std::string(row.family));
    }
    m_models.insert_or_assign(std::string(row.model), std::string(row.family));
  }
}

const std::string* CModelTable::FindModel(std::string_view model) const {
  auto found = m_models.find(model);
  // The pointer leads into the map and stays valid as long as the table. For a model without a
  // family it points to an empty string, which is different from null.
  return found == m_models.end() ? nullptr : &found->second;
}

const CModelFamilyMap* CModelTable::FindFamily(std::string_view family) const {
  auto found = m_families.find(family);
  return found == m_families.end() ? nullptr : found->second.get();
}

bool CModelTable::IsModelInFamily(std::string_view model, std::string_view family) const {
  const CModelFamilyMap* models = FindFamily(family);
  // An unknown family gives false here, before the null map could be searched.
  return models != nullptr && models->find(model) != models->end();
}

const CModelTable& GetModelTable() {
  static const NeverDestroyed<CModelTable> table(kModelRows);
  (void)BuiltAtLoad<&GetModelTable>::kCalled;
  return *table;
}

std::span<const CModelEntry> GetModelRows() { return kModelRows; }

const std::string& GetSupportedModelList() {
  static const NeverDestroyed<std::string> list([] {
    std::string text;
    for (const CModelEntry& row : kModelRows) {
      // Text is empty only before the first model, so the result starts "TOL3000BOA2,TOL1000BOA"
      // with no comma at either end.
      if (!text.empty()) text += ',';
      text += row.model;
    }
    return text;
  }());
  (void)BuiltAtLoad<&GetSupportedModelList>::kCalled;
  return *list;
}
