// An enum formatter with fixed rows, for write tests.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "format/enum_formatter.h"

class FakeEnumFormatter : public IEnumFormatter {
 public:
  static constexpr HRESULT kUnknownValue = VATOLBO_HR(0x80047008u);
  static constexpr HRESULT kUnknownType = VATOLBO_HR(0x80047002u);

  // For VARIANT_BOOL both -1 and 1 give "1".
  std::map<std::pair<std::string, int32_t>, std::string> rows = {
      {{"VARIANT_BOOL", 0}, "0"},          {{"VARIANT_BOOL", -1}, "1"},         {{"VARIANT_BOOL", 1}, "1"},
      {{"VarndelTolboPhaseEnum", 1}, "P1"}, {{"VarndelTolboPhaseEnum", 2}, "P2"},
      {{"VarndelTolboPhaseEnum", 3}, "P3"},
  };
  int calls = 0;

  HRESULT FormatEnumValue(std::string_view typeName, int32_t value, std::string* token) override {
    // Counted before the lookup, so failed calls count too.
    ++calls;
    bool known = false;
    for (const auto& [key, text] : rows) {
      if (key.first != typeName) continue;
      known = true;
      if (key.second == value) {
        *token = text;
        return S_OK;
      }
    }
    // A type with rows but not this value gives kUnknownValue, as VARIANT_BOOL with 5 does; a name
    // that has no row gives kUnknownType. *token keeps its former content in both cases.
    return known ? kUnknownValue : kUnknownType;
  }
  HRESULT ParseEnumValue(std::string_view, std::string_view, int32_t*) override { return E_NOTIMPL; }
  int32_t GetMaxEnumCommandLength(std::string_view) override { return 0; }
};
