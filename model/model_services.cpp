// The model-table questions the driver core asks.
#include "core/model_services.h"

#include "model/model_table.h"

bool IsModelInModelTable(std::string_view model) { return GetModelTable().FindModel(model) != nullptr; }

bool IsModelInModelFamily(std::string_view model, std::string_view family) {
  return GetModelTable().IsModelInFamily(model, family);
}
