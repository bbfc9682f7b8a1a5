/*
 * Makes upper-case copies and narrows views to their part without surrounding white space, using
 * the character tests of the header.
 */
#include "tools/emulator/text.h"

namespace vatolbo::emulator {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = to_upper(c);
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace vatolbo::emulator
