// ASCII character classes and case folding, independent of the C locale.
// Bytes and code units outside ASCII belong to no class and fold to
// themselves.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ascii {

template <class C>
constexpr bool IsDigit(C c) { return c >= C('0') && c <= C('9'); }
template <class C>
constexpr bool IsUpper(C c) { return c >= C('A') && c <= C('Z'); }
template <class C>
constexpr bool IsLower(C c) { return c >= C('a') && c <= C('z'); }
template <class C>
constexpr bool IsAlpha(C c) { return IsUpper(c) || IsLower(c); }
template <class C>
constexpr bool IsAlnum(C c) { return IsAlpha(c) || IsDigit(c); }
template <class C>
constexpr bool IsXDigit(C c) {
  return IsDigit(c) || (c >= C('a') && c <= C('f')) || (c >= C('A') && c <= C('F'));
}
// Space, tab, newline, vertical tab, form feed, carriage return.
template <class C>
constexpr bool IsSpace(C c) { return c == C(' ') || (c >= C('\t') && c <= C('\r')); }
template <class C>
constexpr bool IsPrint(C c) { return c >= C(0x20) && c <= C(0x7E); }
template <class C>
constexpr bool IsPunct(C c) { return IsPrint(c) && !IsAlnum(c) && c != C(' '); }

template <class C>
constexpr C ToLower(C c) { return IsUpper(c) ? C(c + ('a' - 'A')) : c; }
template <class C>
constexpr C ToUpper(C c) { return IsLower(c) ? C(c - ('a' - 'A')) : c; }

// Value of a hexadecimal digit, or -1.
template <class C>
constexpr int HexValue(C c) {
  if (IsDigit(c)) return int(c - C('0'));
  if (c >= C('a') && c <= C('f')) return int(c - C('a')) + 10;
  if (c >= C('A') && c <= C('F')) return int(c - C('A')) + 10;
  return -1;
}

// <0, 0 or >0 as the texts compare after folding to lower case.
template <class C>
constexpr int CompareNoCase(std::basic_string_view<C> a, std::basic_string_view<C> b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = ToLower(a[i]), y = ToLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
constexpr int CompareNoCase(std::string_view a, std::string_view b) {
  return CompareNoCase<char>(a, b);
}
constexpr int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  return CompareNoCase<char16_t>(a, b);
}
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}
constexpr bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}
constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

inline std::string LowerCopy(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = ToLower(c);
  return r;
}
inline std::string UpperCopy(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = ToUpper(c);
  return r;
}

// Text without leading and trailing ASCII white space.
inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace ascii
