#include "ivic/selector_scanner.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

#include "platform/ascii.h"

namespace {

constexpr std::string_view kBadlyFormed = "The repeated capability selector is badly-formed.";
constexpr std::string_view kInvalidRange = "Invalid range specified in repeated capability selector.";
constexpr std::string_view kInconsistentLevels =
    "Invalid or inconsistent number of levels specified in repeated capability selector.";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsPrefixChar(char c) { return ascii::IsAlpha(c) || c == '_' || c == '!'; }
bool IsNameChar(char c) { return IsPrefixChar(c) || ascii::IsDigit(c); }

// Reads characters of a class from text[at...] and moves past them.
template <class Class>
std::string_view Take(std::string_view text, size_t& at, Class inClass) {
  const size_t start = at;
  while (at < text.size() && inClass(text[at])) ++at;
  return text.substr(start, at - start);
}

void SkipBlanks(std::string_view text, size_t& at) { Take(text, at, IsBlank); }

std::optional<SelectorElement> MatchRange(std::string_view text) {
  SelectorElement e;
  e.range = true;
  size_t at = 0;
  SkipBlanks(text, at);
  e.prefix1 = Take(text, at, IsPrefixChar);
  e.number1 = Take(text, at, ascii::IsDigit<char>);
  SkipBlanks(text, at);
  if (e.prefix1.empty() || e.number1.empty() || at == text.size() || text[at] != '-') return std::nullopt;
  ++at;
  SkipBlanks(text, at);
  e.prefix2 = Take(text, at, IsPrefixChar);
  e.number2 = Take(text, at, ascii::IsDigit<char>);
  SkipBlanks(text, at);
  if (e.prefix2.empty() || e.number2.empty() || at != text.size()) return std::nullopt;
  return e;
}

std::optional<SelectorElement> MatchName(std::string_view text) {
  SelectorElement e;
  size_t at = 0;
  SkipBlanks(text, at);
  e.name = Take(text, at, IsNameChar);
  SkipBlanks(text, at);
  if (e.name.empty() || at != text.size()) return std::nullopt;
  return e;
}

// Pieces of `text` between separators; runs of separators count as one and
// empty pieces at either end are dropped.
std::vector<std::string_view> SplitCollapsing(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(separator, at), text.size());
    if (end > at) pieces.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return pieces;
}

// A range number; nothing beyond 32 bits.
std::optional<int32_t> RangeNumber(std::string_view digits) {
  int64_t value = 0;
  for (const char c : digits) {
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

uint64_t HashName(std::string_view name) {
  uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return h;
}

using LevelList = std::vector<std::vector<std::string>>;

class SelectorParser {
 public:
  explicit SelectorParser(bool allowRanges) : allowRanges_(allowRanges) {}

  SelectorParse Run(std::string_view text) {
    Read(text);
    if (result_.status != VI_SUCCESS) result_.entries = SelectorEntries();
    return std::move(result_);
  }

 private:
  void Read(std::string_view text) {
    if (text.empty()) {
      result_.entries.AppendProduct({{std::string()}}, 1);
      return;
    }
    const std::vector<std::string_view> levelTexts = SplitCollapsing(text, ':');
    if (levelTexts.empty()) {
      Failed(VATOLBO_ERROR_BADLY_FORMED_SELECTOR, kBadlyFormed);
      return;
    }
    for (const std::string_view levelText : levelTexts)
      if (!ParseLevel(levelText)) return;
    if (!Close()) return;
    if (result_.entries.FindRepeatedEntry()) Failed(VATOLBO_ERROR_BADLY_FORMED_SELECTOR, kBadlyFormed);
  }

  bool ParseLevel(std::string_view levelText) {
    levels_.emplace_back();
    std::string_view text = ascii::Trim(levelText);
    bool bracketed = false;
    if (!text.empty() && text.front() == '[') {
      if (text.size() < 2 || text.back() != ']') return Failed(VATOLBO_ERROR_BADLY_FORMED_SELECTOR, kBadlyFormed);
      text = text.substr(1, text.size() - 2);
      bracketed = true;
    }
    const std::vector<std::string_view> elements = SplitCollapsing(text, ',');
    for (size_t i = 0; i < elements.size(); ++i)
      if (!ParseElement(elements[i], bracketed, i)) return false;
    return true;
  }

  bool ParseElement(std::string_view text, bool bracketed, size_t index) {
    if (index > 0 && !bracketed) {
      // The comma ends one tuple; the element starts the next.
      if (!Close()) return false;
      levels_.assign(1, {});
    }
    const std::optional<SelectorElement> element = MatchSelectorElement(text);
    if (!element) return Failed(VATOLBO_ERROR_BADLY_FORMED_SELECTOR, kBadlyFormed);
    if (!element->range) return AddNames(1, [&](size_t) { return std::string(element->name); });
    if (!allowRanges_) return Failed(VATOLBO_ERROR_BADLY_FORMED_SELECTOR, kBadlyFormed);
    const std::optional<int32_t> start = RangeNumber(element->number1);
    if (!start) return Failed(VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR, kInvalidRange);
    // The second prefix may shorten the first ("Phase1-Ph3").
    const std::string_view prefix = element->prefix1;
    if (!ascii::StartsWithNoCase(prefix, element->prefix2))
      return Failed(VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR, kInvalidRange);
    const std::optional<int32_t> end = RangeNumber(element->number2);
    if (!end || *end < *start || static_cast<int64_t>(*end) - *start >= int64_t{kMaxSelectorItems})
      return Failed(VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR, kInvalidRange);
    result_.hasRange = true;
    return AddNames(static_cast<size_t>(*end - *start) + 1,
                    [&](size_t n) { return std::string(prefix) + std::to_string(*start + static_cast<int64_t>(n)); });
  }

  template <class NameAt>
  bool AddNames(size_t count, NameAt nameAt) {
    std::vector<std::string>& level = levels_.back();
    if (level.size() + count > kMaxSelectorItems) return Failed(VATOLBO_ERROR_BADLY_FORMED_SELECTOR, kBadlyFormed);
    for (size_t n = 0; n < count; ++n) level.push_back(nameAt(n));
    return true;
  }

  // Appends the cross product of the tuple's levels.
  bool Close() {
    if (levels_.empty()) return Failed(VATOLBO_ERROR_BADLY_FORMED_SELECTOR, kBadlyFormed);
    SelectorEntries& entries = result_.entries;
    if (entries.Count() > 0 && levels_.size() != entries.LevelCount())
      return Failed(VATOLBO_ERROR_INVALID_NUMBER_OF_LEVELS_IN_SELECTOR, kInconsistentLevels);
    size_t product = 1;
    for (const std::vector<std::string>& level : levels_) {
      product = level.empty() ? 0 : product * level.size();
      if (product == 0 || product > kMaxSelectorItems) break;
    }
    if (product == 0) return true;
    if (product > kMaxSelectorItems - entries.Count())
      return Failed(VATOLBO_ERROR_BADLY_FORMED_SELECTOR, kBadlyFormed);
    entries.AppendProduct(std::exchange(levels_, {}), product);
    return true;
  }

  bool Failed(ViStatus status, std::string_view message) {
    result_.status = status;
    result_.message = message;
    return false;
  }

  bool allowRanges_;
  LevelList levels_;
  SelectorParse result_;
};

}  // namespace

std::optional<SelectorElement> MatchSelectorElement(std::string_view element) {
  if (std::optional<SelectorElement> range = MatchRange(element)) return range;
  return MatchName(element);
}

void SelectorEntries::AppendProduct(std::vector<std::vector<std::string>> levels, size_t count) {
  Block block;
  block.strides.assign(levels.size(), 1);
  for (size_t l = levels.size(); l-- > 1;) block.strides[l - 1] = block.strides[l] * levels[l].size();
  block.levels = std::move(levels);
  block.first = count_;
  blocks_.push_back(std::move(block));
  count_ += count;
}

const SelectorEntries::Block& SelectorEntries::BlockOf(size_t entry) const {
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), entry,
                                      [](size_t e, const Block& b) { return e < b.first; });
  return *(after - 1);
}

std::string_view SelectorEntries::Name(size_t entry, size_t level) const {
  const Block& block = BlockOf(entry);
  const std::vector<std::string>& names = block.levels[level];
  return names[((entry - block.first) / block.strides[level]) % names.size()];
}

std::vector<std::string> SelectorEntries::Entry(size_t entry) const {
  std::vector<std::string> names;
  for (size_t level = 0; level < LevelCount(); ++level) names.emplace_back(Name(entry, level));
  return names;
}

std::optional<size_t> SelectorEntries::FindRepeatedEntry() const {
  constexpr size_t kCompareAll = 16;
  if (count_ <= kCompareAll) {
    // Few entries: each compared with those before it.
    for (size_t entry = 1; entry < count_; ++entry)
      for (size_t earlier = 0; earlier < entry; ++earlier) {
        bool same = true;
        for (size_t l = 0; same && l < LevelCount(); ++l) same = Name(earlier, l) == Name(entry, l);
        if (same) return entry;
      }
    return std::nullopt;
  }
  // A hash of each entry's names, compared in full when two hashes meet.
  std::vector<std::vector<std::vector<uint64_t>>> nameHashes;
  for (const Block& block : blocks_) {
    auto& hashes = nameHashes.emplace_back();
    for (const auto& level : block.levels) {
      auto& levelHashes = hashes.emplace_back();
      for (const std::string& name : level) levelHashes.push_back(HashName(name));
    }
  }
  std::unordered_multimap<uint64_t, size_t> seen;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const Block& block = blocks_[b];
    const size_t blockCount = (b + 1 < blocks_.size() ? blocks_[b + 1].first : count_) - block.first;
    for (size_t local = 0; local < blockCount; ++local) {
      uint64_t h = 0;
      for (size_t l = 0; l < block.levels.size(); ++l) {
        const size_t at = (local / block.strides[l]) % block.levels[l].size();
        h = (h ^ nameHashes[b][l][at]) * 0x9E3779B97F4A7C15ull + l;
      }
      const size_t entry = block.first + local;
      const auto [from, to] = seen.equal_range(h);
      for (auto it = from; it != to; ++it) {
        bool same = true;
        for (size_t l = 0; same && l < LevelCount(); ++l) same = Name(it->second, l) == Name(entry, l);
        if (same) return entry;
      }
      seen.emplace(h, entry);
    }
  }
  return std::nullopt;
}

SelectorParse ParseSelector(std::string_view text, bool allowRanges) {
  return SelectorParser(allowRanges).Run(text);
}
