// Arbitrary repeated-capability selectors, with and without ranges. Nothing
// may crash, leak or trip a sanitizer; a selector read without error has at
// most 600 entries of equal depth, no two alike, each name one the element
// grammar accepts (or the one empty name of the empty selector), and no
// range read where ranges are refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ivic/selector_scanner.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void Check(std::string_view text, bool allowRanges) {
  const SelectorParse parse = ParseSelector(text, allowRanges);
  if (parse.status != VI_SUCCESS) {
    Require(parse.status == VATOLBO_ERROR_BADLY_FORMED_SELECTOR ||
            parse.status == VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR ||
            parse.status == VATOLBO_ERROR_INVALID_NUMBER_OF_LEVELS_IN_SELECTOR);
    Require(!parse.message.empty());
    return;
  }
  const SelectorEntries& entries = parse.entries;
  Require(entries.Count() <= kMaxSelectorItems);
  if (text.empty()) {
    Require(entries.Count() == 1 && entries.Name(0, 0).empty());
    return;
  }
  std::set<std::vector<std::string>> seen;
  for (size_t i = 0; i < entries.Count(); ++i) {
    const std::vector<std::string> entry = entries.Entry(i);
    Require(entry.size() == entries.LevelCount());
    for (const std::string& name : entry) {
      const auto element = MatchSelectorElement(name);
      Require(element && !element->range && element->name == name);
    }
    Require(seen.insert(entry).second);
  }
  // Without ranges every name stands in the text as written.
  if (!allowRanges)
    for (size_t i = 0; i < entries.Count(); ++i) Require(text.find(entries.Name(i, 0)) != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(text, false);
  Check(text, true);
  return 0;
}
