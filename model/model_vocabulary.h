// The driver's instrument models and command vocabulary: the model table and
// the enum command converters, as free functions and as the vocabulary the
// final driver class gives its core.
#pragma once

#include <string>
#include <string_view>

#include "core/model_vocabulary.h"

// The converter for an enum type name (any letter case; "VARIANT_BOOL"
// always has one) and the member key of the running call, or null.
IEnumCommandConverter* GetEnumCommandConverter(std::string_view typeName, std::string_view memberKey);

// The model table: is the name a supported model; does the family key list
// the model. Exact, case-sensitive names.
bool IsModelInModelTable(std::string_view model);
bool IsModelInModelFamily(std::string_view model, std::string_view family);

// The supported models joined by commas, in the model table's order.
const std::string& GetSupportedModelList();

// All of the above, for the driver core.
const IModelVocabulary& DriverModelVocabulary();
