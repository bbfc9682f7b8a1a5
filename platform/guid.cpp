/*
 * Turns GUIDs into text and back. Reading goes through guid_detail::Parse and writing through
 * GuidToString, with the UTF-16 forms converting to or from narrow text around them. The OLE forms
 * add their own null, buffer and status rules.
 */
#include "platform/guid.h"

#include <cstring>

#include "platform/text_codec.h"

bool GuidFromString(std::string_view text, GUID* out) {
  GUID g{};
  // Parsed into a local, so *out keeps its old value on malformed text.
  if (!out || !guid_detail::Parse(text, g)) return false;
  *out = g;
  return true;
}

std::string GuidToString(REFGUID g) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s = "{";
  auto put = [&](uint64_t v, int digits) {
    // Highest digit first, leading zeros kept: put(0x1A, 4) appends 001A.
    for (int i = digits - 1; i >= 0; --i) s.push_back(kHex[(v >> (4 * i)) & 0xF]);
  };
  put(g.Data1, 8);
  s.push_back('-');
  put(g.Data2, 4);
  s.push_back('-');
  put(g.Data3, 4);
  s.push_back('-');
  put(g.Data4[0], 2);
  put(g.Data4[1], 2);
  s.push_back('-');
  for (int i = 2; i < 8; ++i) put(g.Data4[i], 2);
  s.push_back('}');
  return s;
}

std::u16string GuidToString16(REFGUID g) { return Utf8ToUtf16(GuidToString(g)); }

int StringFromGUID2(REFGUID g, LPOLESTR out, int cchMax) {
  const std::u16string s = GuidToString16(g);
  // The text is 38 characters, so cchMax must be at least 39.
  if (!out || cchMax < static_cast<int>(s.size()) + 1) return 0;
  std::memcpy(out, s.data(), s.size() * sizeof(OLECHAR));
  out[s.size()] = 0;
  return static_cast<int>(s.size()) + 1;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out) {
  if (!out) return E_INVALIDARG;
  *out = GUID_NULL;
  if (!text) return S_OK;
  std::u16string_view wide(text);
  // GUID text is ASCII; anything else is malformed.
  std::string narrow;
  for (char16_t c : wide) {
    if (c > 0x7F) return CO_E_CLASSSTRING;
    narrow.push_back(static_cast<char>(c));
  }
  // The length check refuses the 36-character form without braces, which GuidFromString accepts.
  if (narrow.size() != 38 || !GuidFromString(narrow, out)) return CO_E_CLASSSTRING;
  return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, IID* out) {
  const HRESULT hr = CLSIDFromString(text, out);
  return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

bool GuidLess::operator()(const GUID& a, const GUID& b) const {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
  // Bytes compare as unsigned, so GUIDs sort as their GuidToString texts do.
  return std::memcmp(a.Data4, b.Data4, 8) < 0;
}
