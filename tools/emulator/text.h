// ASCII text helpers of the emulator (locale-independent).
#pragma once

#include <string>
#include <string_view>

namespace vatolbo::emulator {

// Plain comparisons, because the <cctype> functions depend on the locale and are undefined for
// negative char values. A byte above 0x7F belongs to no class here.
constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view text);
// The result points into the caller's characters and must not outlive them.
std::string_view trim(std::string_view text);

}  // namespace vatolbo::emulator
