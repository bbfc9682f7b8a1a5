// Enum values as instrument keywords: the format engine knows no keyword
// itself and asks the driver root through this interface for "%{Type}s"
// and the enum reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

class IEnumFormatter {
 public:
  // The keyword of `value` under the enum type `typeName` into `*token`.
  virtual HRESULT FormatEnumValue(std::string_view typeName, int32_t value, std::string* token) = 0;
  // The value of the keyword `token` under `typeName` into `*value`.
  virtual HRESULT ParseEnumValue(std::string_view typeName, std::string_view token, int32_t* value) = 0;
  // The length of the longest keyword of the type, or 0 when it has none.
  virtual int32_t GetMaxEnumCommandLength(std::string_view typeName) = 0;

 protected:
  ~IEnumFormatter() = default;
};
