// Character search for the short texts of formats and specifiers, where a
// plain loop beats the library's call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t FindChar(std::string_view text, char c, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == c) return i;
  }
  return std::string_view::npos;
}

// Removes every occurrence of `what` from `*text`.
inline void EraseAll(std::string* text, std::string_view what) {
  for (size_t at = text->find(what); at != std::string::npos; at = text->find(what, at)) {
    text->erase(at, what.size());
  }
}
