#include "ivic/attribute_table.h"

#include <string>
#include <unordered_map>

#include "ivic/attribute_rows.h"
#include "ivic/status_tables.h"
#include "ivic/status_translation.h"

namespace {

std::unordered_map<ViAttr, const AttributeRow*> BuildAttributeMap() {
  std::unordered_map<ViAttr, const AttributeRow*> map;
  for (const AttributeRow& row : AttributeRows()) map.emplace(row.id, &row);
  return map;
}

}  // namespace

const AttributeRow* FindAttribute(ViAttr id) {
  static const std::unordered_map<ViAttr, const AttributeRow*> map = BuildAttributeMap();
  const auto it = map.find(id);
  return it != map.end() ? it->second : nullptr;
}

ViStatus ReportAttributeError(ViSession vi, ViStatus status) {
  return SetSessionError(vi, status, std::string(GetStatusMessage(status)).c_str());
}
