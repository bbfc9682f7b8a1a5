/*
 * Cuts an option string into name and value pairs and reads flags and numbers from single values.
 * The functions share no state. SplitAtDriverSetup returns views into the caller's string, which
 * must outlive them, while the pairs own trimmed copies of their text.
 */
#include "core/option_text.h"

#include <unordered_map>

#include "platform/ascii.h"
#include "platform/number_text.h"

namespace {

bool IsPairChar(char c) { return c != ',' && c != '='; }

}  // namespace

std::vector<OptionPair> SplitOptionPairs(std::string_view text) {
  std::vector<OptionPair> pairs;
  size_t i = 0;
  while (i < text.size()) {
    // A name run, then '=', then a value run; on a mismatch resume one past
    // the start of the failed name run's first separator.
    if (!IsPairChar(text[i])) {
      ++i;
      continue;
    }
    // For "a=b=c,d=e" the first pair is a and b. The scan resumes at the second '=', skips it,
    // finds that "c" ends at a comma and drops it, then takes d and e.
    size_t nameEnd = i;
    while (nameEnd < text.size() && IsPairChar(text[nameEnd])) ++nameEnd;
    if (nameEnd >= text.size() || text[nameEnd] != '=' || nameEnd + 1 >= text.size() ||
        !IsPairChar(text[nameEnd + 1])) {
      i = nameEnd + 1;
      continue;
    }
    size_t valueEnd = nameEnd + 1;
    while (valueEnd < text.size() && IsPairChar(text[valueEnd])) ++valueEnd;
    // Blanks count as name and value characters, so trimming can leave either side empty, as in
    // "a= ".
    pairs.emplace_back(std::string(ascii::Trim(text.substr(i, nameEnd - i))),
                       std::string(ascii::Trim(text.substr(nameEnd + 1, valueEnd - nameEnd - 1))));
    i = valueEnd;
  }
  return pairs;
}

std::vector<OptionPair> SurvivingPairs(std::vector<OptionPair> pairs) {
  std::unordered_map<std::string, size_t> last;
  // Later indexes overwrite earlier ones: "A=1,b=2,a=3" leaves 2 for a and 1 for b, so b=2 and a=3
  // are kept.
  for (size_t i = 0; i < pairs.size(); ++i) last[ascii::LowerCopy(pairs[i].first)] = i;
  std::vector<OptionPair> kept;
  kept.reserve(last.size());
  for (size_t i = 0; i < pairs.size(); ++i)
    if (last[ascii::LowerCopy(pairs[i].first)] == i) kept.push_back(std::move(pairs[i]));
  return kept;
}

DriverSetupSplit SplitAtDriverSetup(std::string_view optionString) {
  // Only the search uses the upper-case copy; its positions apply unchanged to the original, whose
  // case the results keep.
  const std::string upper = ascii::UpperCopy(optionString);
  constexpr std::string_view kMarker = "DRIVERSETUP=";
  if (const size_t at = upper.find(kMarker); at != std::string::npos)
    return {optionString.substr(0, at), optionString.substr(at + kMarker.size())};
  // "DriverSetup" and one blank, then only white space up to a '=' or the
  // end; anything else after it means no DriverSetup at all.
  constexpr std::string_view kSpaced = "DRIVERSETUP ";
  const size_t at = upper.find(kSpaced);
  if (at == std::string::npos) return {optionString, std::nullopt};
  size_t i = at + kSpaced.size();
  while (i < upper.size() && ascii::IsSpace(upper[i])) ++i;
  // A marker with nothing after it gives an empty setup text, which differs from the absent one
  // returned when there is no marker.
  if (i == upper.size()) return {optionString.substr(0, at), std::string_view()};
  if (upper[i] == '=') return {optionString.substr(0, at), optionString.substr(i + 1)};
  return {optionString, std::nullopt};
}

std::optional<bool> ParseOptionFlag(std::string_view value) {
  const std::string_view v = ascii::Trim(value);
  if (ascii::EqualsNoCase(v, "true") || ascii::EqualsNoCase(v, "VI_TRUE") || v == "1") return true;
  if (ascii::EqualsNoCase(v, "false") || ascii::EqualsNoCase(v, "VI_FALSE") || v == "0")
    return false;
  // Other text, such as "yes" or nothing at all, is neither true nor false.
  return std::nullopt;
}

int32_t LeadingInt32(std::string_view text) { return number_text::ParseInt32(text).value; }
