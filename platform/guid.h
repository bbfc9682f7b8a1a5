// GUID text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of either
// case when read, upper case when written).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/types.h"

namespace guid_detail {
// Reads the text with or without braces; false on any other shape.
constexpr bool Parse(std::string_view s, GUID& g) {
  if (s.size() == 38) {
    if (s.front() != '{' || s.back() != '}') return false;
    s = s.substr(1, 36);
  }
  if (s.size() != 36) return false;
  constexpr int kGroups[] = {8, 4, 4, 4, 12};
  uint8_t bytes[16] = {};
  std::size_t pos = 0;
  int b = 0;
  for (int gi = 0; gi < 5; ++gi) {
    if (gi > 0 && s[pos++] != '-') return false;
    for (int k = 0; k < kGroups[gi]; k += 2) {
      const int hi = ascii::HexValue(s[pos]), lo = ascii::HexValue(s[pos + 1]);
      if (hi < 0 || lo < 0) return false;
      bytes[b++] = static_cast<uint8_t>(hi * 16 + lo);
      pos += 2;
    }
  }
  g.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  return true;
}
}  // namespace guid_detail

// Compile-time GUID from its text: constexpr IID IID_IFoo = MakeGuid("{...}");
// A malformed text does not compile in a constant expression.
constexpr GUID MakeGuid(std::string_view text) {
  GUID g{};
  if (!guid_detail::Parse(text, g)) throw std::invalid_argument("malformed GUID text");
  return g;
}

bool GuidFromString(std::string_view text, GUID* out);
std::string GuidToString(REFGUID g);
std::u16string GuidToString16(REFGUID g);

// The OLE forms.
int StringFromGUID2(REFGUID g, LPOLESTR out, int cchMax);     // characters written incl. NUL, 0 if too small
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out);          // CO_E_CLASSSTRING on bad text
HRESULT IIDFromString(LPCOLESTR text, IID* out);

// For ordered containers keyed by GUID.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const;
};
