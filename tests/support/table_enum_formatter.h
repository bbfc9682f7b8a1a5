// A small enum formatter for tests and fuzz targets: booleans as "0"/"1" and one
// enum type "Ramp" with the tokens "UP", "DOWN" and "HOLD".
#pragma once

#include <string>
#include <string_view>

#include "format/enum_formatter.h"
#include "platform/ascii.h"

// Turns tokens into numbers by fixed comparisons and records the calls for a test to inspect. The
// boolean type name matches in any case, while "Ramp" and the tokens must match exactly once
// surrounding blanks are trimmed. The last token is kept as it came, before trimming. Formatting
// is not implemented.
class TableEnumFormatter final : public IEnumFormatter {
 public:
  static constexpr HRESULT kUnknownToken = VATOLBO_HR(0x80047017u);
  static constexpr HRESULT kUnknownType = VATOLBO_HR(0x80047002u);

  HRESULT FormatEnumValue(std::string_view, int32_t, std::string*) override { return E_NOTIMPL; }

  HRESULT ParseEnumValue(std::string_view typeName, std::string_view token, int32_t* value) override {
    ++parses;
    last_token.assign(token);
    token = ascii::Trim(token);
    if (ascii::EqualsNoCase(typeName, "VARIANT_BOOL")) {
      if (token == "0") return *value = 0, S_OK;
      // COM's VARIANT_TRUE is -1, so the token "1" does not give 1.
      if (token == "1") return *value = -1, S_OK;
      return kUnknownToken;
    }
    if (typeName != "Ramp") return kUnknownType;
    if (token == "UP") return *value = 1, S_OK;
    if (token == "DOWN") return *value = 2, S_OK;
    if (token == "HOLD") return *value = 3, S_OK;
    return kUnknownToken;
  }

  int32_t GetMaxEnumCommandLength(std::string_view typeName) override {
    if (ascii::EqualsNoCase(typeName, "VARIANT_BOOL")) return 1;
    // Four is the length of "DOWN" and "HOLD"; an unknown type gives 0.
    return typeName == "Ramp" ? 4 : 0;
  }

  int parses = 0;
  std::string last_token;
};
