// What the driver core asks of the instrument models: the model table and
// the enum command converters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The converter of one enum type as one driver member uses it. Converters
// are process-wide objects; callers never free them.
class IEnumCommandConverter {
 public:
  // The token sent for a value on the given model; false (command untouched)
  // when the value has none.
  virtual bool GetCommand(std::string_view model, int32_t value, std::string& command) const = 0;
  // The value a reply token reads as, after trimming white space at both
  // ends; false (value untouched) when the token is unknown. VARIANT_BOOL
  // values come sign-extended.
  virtual bool GetValue(std::string_view model, std::string_view text, int32_t& value) const = 0;
  // Length of the longest token of all entries.
  virtual int GetMaxCommandLength() const = 0;

 protected:
  ~IEnumCommandConverter() = default;
};

// The instrument models and their command vocabulary, as the driver core
// asks for them. The final driver class gives its own (model/), so the core
// needs nothing above it.
class IModelVocabulary {
 public:
  // The converter for an enum type name (any letter case; "VARIANT_BOOL"
  // always has one) and the member key of the running call, or null.
  virtual IEnumCommandConverter* GetEnumCommandConverter(std::string_view typeName,
                                                         std::string_view memberKey) const = 0;
  // The model table: is the name a supported model; does the family key
  // list the model. Exact, case-sensitive names.
  virtual bool IsModelInModelTable(std::string_view model) const = 0;
  virtual bool IsModelInModelFamily(std::string_view model, std::string_view family) const = 0;
  // The supported models joined by commas, in the model table's order.
  virtual const std::string& GetSupportedModelList() const = 0;

 protected:
  ~IModelVocabulary() = default;
};
