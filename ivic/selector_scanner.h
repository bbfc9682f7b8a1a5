// Repeated-capability selectors as C callers write them: "OutputPhase1",
// "OutputPhase1-OutputPhase3", "OutputPhase3,OutputPhase1", "[a,b]:x".
// A hand-written scanner, no regular expressions.
//
// The text splits into levels at ':' (runs count as one, ends ignored), a
// level into elements at ',' (likewise). A level is trimmed of white space;
// "[...]" keeps all its elements in one level, otherwise each further
// element starts a new tuple ("a:b,c:d" is (a, b) and (c, d)). An element
// is a name of letters, digits, '_' and '!', or a range "Pre1-Pre3", each
// with optional blanks (space, tab) around. The entries are the tuples in
// order, the cross product of each tuple's levels with the first level
// varying slowest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "include/vatolbo.h"

// The most items a selector may name: the largest collection (the steps).
inline constexpr size_t kMaxSelectorItems = 600;

// One element. A range fills the two prefixes and numbers, a name `name`.
struct SelectorElement {
  bool range = false;
  std::string_view prefix1, number1, prefix2, number2;
  std::string_view name;
};

// The element's parts, or nothing when it is malformed.
std::optional<SelectorElement> MatchSelectorElement(std::string_view element);

// The entries of a selector without copying each name into each tuple: a
// block is one tuple's levels, its entries their cross product.
class SelectorEntries {
 public:
  size_t Count() const { return count_; }
  // Levels of every entry; 0 when there is none.
  size_t LevelCount() const { return blocks_.empty() ? 0 : blocks_.front().levels.size(); }
  std::string_view Name(size_t entry, size_t level) const;
  std::vector<std::string> Entry(size_t entry) const;

  // Appends the cross product of `levels`; the caller has checked the
  // count (at most kMaxSelectorItems in all).
  void AppendProduct(std::vector<std::vector<std::string>> levels, size_t count);
  // The index of an entry equal (byte for byte) to an earlier one, if any.
  std::optional<size_t> FindRepeatedEntry() const;

 private:
  struct Block {
    std::vector<std::vector<std::string>> levels;
    std::vector<uint64_t> strides;  // entries per step of each level
    size_t first = 0;               // index of the block's first entry
  };
  const Block& BlockOf(size_t entry) const;

  std::vector<Block> blocks_;  // blocks with at least one entry
  size_t count_ = 0;
};

// The outcome of reading a selector: 0 and its entries, or an error status
// with the text that goes with it.
struct SelectorParse {
  ViStatus status = VI_SUCCESS;
  std::string_view message;
  SelectorEntries entries;
  bool hasRange = false;  // an element was a range
};

// Reads `text`; ranges only when `allowRanges`. The empty text is one entry
// of one empty name. Limits: a range number above 2^31-1 or a range of more
// than kMaxSelectorItems names is an invalid range; more than
// kMaxSelectorItems entries, or names in one level, a badly formed
// selector; both refused before anything is expanded. An error leaves no
// entries.
SelectorParse ParseSelector(std::string_view text, bool allowRanges);
