// Repeated-capability selectors: what each reads as, the refusals and their
// order, the limits, and the element scanner against the element grammar
// written as a regular expression.
#include "ivic/selector_scanner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/ivic/ivic_fixture.h"

namespace {

using Entries = std::vector<std::vector<std::string>>;

// Flattens the parse result for comparison: one inner vector for each entry, holding one name for
// each level.
Entries AllEntries(const SelectorEntries& entries) {
  Entries all;
  for (size_t i = 0; i < entries.Count(); ++i) all.push_back(entries.Entry(i));
  return all;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

constexpr ViStatus kBadlyFormed = VATOLBO_ERROR_BADLY_FORMED_SELECTOR;
constexpr ViStatus kInvalidRange = VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR;
constexpr ViStatus kLevels = VATOLBO_ERROR_INVALID_NUMBER_OF_LEVELS_IN_SELECTOR;

// A range takes its spelling from its first name: "outputphase1-OUTPUTPHASE2" gives "outputphase1"
// and "outputphase2". The second prefix may be a shortened form of the first, as in "Phase1-Ph3",
// and leading zeros are dropped, so 01 to 03 gives 1 to 3.
TEST(SelectorScanner, ReadsNamesRangesListsAndLevels) {
  // An empty selector is one entry with an empty name, while blanks or commas alone give no entry
  // at all. In a product the last level runs fastest: "[a,b]:[x,y]" gives a:x, a:y, b:x, b:y.
  // Names that differ only in case, such as "U,u", count as different.
  const struct {
    std::string selector;
    Entries entries;
  } cases[] = {
      {"", {{""}}},
      {"OutputPhase2", {{"OutputPhase2"}}},
      {"OutputPhase1-OutputPhase3", {{"OutputPhase1"}, {"OutputPhase2"}, {"OutputPhase3"}}},
      {"OutputPhase01-OutputPhase03", {{"OutputPhase1"}, {"OutputPhase2"}, {"OutputPhase3"}}},
      {"outputphase1-OUTPUTPHASE2", {{"outputphase1"}, {"outputphase2"}}},
      {"Phase1-Ph3", {{"Phase1"}, {"Phase2"}, {"Phase3"}}},
      {"Step7-Step7", {{"Step7"}}},
      {" \tOutputPhase1 \t- OutputPhase2\t", {{"OutputPhase1"}, {"OutputPhase2"}}},
      {"OutputPhase3,OutputPhase1", {{"OutputPhase3"}, {"OutputPhase1"}}},
      {"  OutputPhase1  ,  OutputPhase2  ", {{"OutputPhase1"}, {"OutputPhase2"}}},
      {",,OutputPhase1,,,OutputPhase2,", {{"OutputPhase1"}, {"OutputPhase2"}}},
      {"U,u", {{"U"}, {"u"}}},
      {"Bank_0,!x9", {{"Bank_0"}, {"!x9"}}},
      {"a:b,c:d", {{"a", "b"}, {"c", "d"}}},
      {"[a,b]:x", {{"a", "x"}, {"b", "x"}}},
      {"[a,b]:[x,y]", {{"a", "x"}, {"a", "y"}, {"b", "x"}, {"b", "y"}}},
      {"a::b", {{"a", "b"}}},
      {":a:b:", {{"a", "b"}}},
      {"\n a \r:\tb\v", {{"a", "b"}}},
      {"[ a , b ]", {{"a"}, {"b"}}},
      {"[s1-s2]:x,c:d", {{"s1", "x"}, {"s2", "x"}, {"c", "d"}}},
      // A cross product without names is empty, and so is what follows it
      // when it has no names either.
      {"[]", {}},
      {"   ", {}},
      {",", {}},
      {"[a,b]:[]", {}},
      {"[]:a,b", {{"b"}}},
  };
  for (const auto& c : cases) {
    const SelectorParse parse = ParseSelector(c.selector, true);
    EXPECT_EQ(Hex(parse.status), Hex(VI_SUCCESS)) << "'" << c.selector << "'";
    EXPECT_EQ(AllEntries(parse.entries), c.entries) << "'" << c.selector << "'";
  }
}

// Repeats are looked for after expansion: "OutputPhase1-OutputPhase3,OutputPhase2" is refused
// because the range has already named phase 2, and "[a,b]:x,a:x" because the product has already
// given a:x. The prefix rule works one way only: "Ph1-Phase3" fails where "Phase1-Ph3" is read.
TEST(SelectorScanner, RefusesWithTheFirstErrorFound) {
  const char* const kBadlyFormedText = "The repeated capability selector is badly-formed.";
  const char* const kRangeText = "Invalid range specified in repeated capability selector.";
  const char* const kLevelsText = "Invalid or inconsistent number of levels specified in repeated capability selector.";
  const struct {
    std::string selector;
    // Whether ranges are allowed. Without them, a range that would otherwise be read is badly
    // formed.
    bool ranges;
    ViStatus status;
    const char* text;
  } cases[] = {
      {"OutputPhase1-OutputPhase3", false, kBadlyFormed, kBadlyFormedText},
      {"Output Phase1", true, kBadlyFormed, kBadlyFormedText},
      {"OutputPhase1.", true, kBadlyFormed, kBadlyFormedText},
      {"-", true, kBadlyFormed, kBadlyFormedText},
      {"1-3", true, kBadlyFormed, kBadlyFormedText},
      {"a1-b", true, kBadlyFormed, kBadlyFormedText},
      {"a1--a3", true, kBadlyFormed, kBadlyFormedText},
      {"a, ,b", true, kBadlyFormed, kBadlyFormedText},
      {"a\nb", true, kBadlyFormed, kBadlyFormedText},
      {"[a,b", true, kBadlyFormed, kBadlyFormedText},
      {"[", true, kBadlyFormed, kBadlyFormedText},
      {"a]", true, kBadlyFormed, kBadlyFormedText},
      {":", true, kBadlyFormed, kBadlyFormedText},
      {":::", true, kBadlyFormed, kBadlyFormedText},
      {"OutputPhase1,OutputPhase1", true, kBadlyFormed, kBadlyFormedText},
      {"OutputPhase1-OutputPhase3,OutputPhase2", true, kBadlyFormed, kBadlyFormedText},
      {"[a,a]", true, kBadlyFormed, kBadlyFormedText},
      {"[a,b]:[x,x]", true, kBadlyFormed, kBadlyFormedText},
      {"[a,b]:x,a:x", true, kBadlyFormed, kBadlyFormedText},
      {"Ph1-Phase3", true, kInvalidRange, kRangeText},
      {"OutputPhase3-OutputPhase1", true, kInvalidRange, kRangeText},
      {"OutputPhase1-Step3", true, kInvalidRange, kRangeText},
      {"a:b,c", true, kLevels, kLevelsText},
      {"a,b:c", true, kLevels, kLevelsText},
      // The level count is checked when the next tuple starts, before its
      // element is read.
      {"a:b,c:d,e f", true, kBadlyFormed, kBadlyFormedText},
      {"a:b,c,d e", true, kLevels, kLevelsText},
      // A range is refused before its numbers are read.
      {"a3-a1", false, kBadlyFormed, kBadlyFormedText},
  };
  for (const auto& c : cases) {
    const SelectorParse parse = ParseSelector(c.selector, c.ranges);
    EXPECT_EQ(Hex(parse.status), Hex(c.status)) << "'" << c.selector << "'";
    EXPECT_EQ(parse.message, c.text) << "'" << c.selector << "'";
  }
}

// The limit is 600 entries. Step0 to Step599 is exactly 600 and passes, Step600 makes it 601. For
// products the sizes are multiplied: 30 by 20 is 600 and passes, 30 by 21 is 630 and does not. A
// single range that is too long is an invalid range, whereas a list or product that grows too long
// is badly formed.
TEST(SelectorScanner, LimitsAreCheckedBeforeAnythingIsExpanded) {
  // Range numbers go up to 2147483647, the largest 32-bit signed value; one more is refused even
  // for a range of two names. The value counts and not the digits, so a 1 behind many zeros is
  // accepted. An empty factor makes the product empty: 600 times 0 is 0 entries.
  const struct {
    std::string selector;
    ViStatus status;
    size_t entries;
  } cases[] = {
      {"Step0-Step599", VI_SUCCESS, 600},
      {"Step0-Step600", kInvalidRange, 0},
      {"a0-a2147483647", kInvalidRange, 0},
      {"a2147483646-a2147483647", VI_SUCCESS, 2},
      {"a2147483647-a2147483648", kInvalidRange, 0},
      {"a99999999999999999999-a99999999999999999999", kInvalidRange, 0},
      {"a0000000000000000000001-a2", VI_SUCCESS, 2},
      {"a1-a300,b1-b300", VI_SUCCESS, 600},
      {"a1-a300,b1-b301", kBadlyFormed, 0},
      {"[a1-a600,b1]", kBadlyFormed, 0},
      {"[a1-a30]:[b1-b20]", VI_SUCCESS, 600},
      {"[a1-a30]:[b1-b21]", kBadlyFormed, 0},
      {"[a1-a600]:[]", VI_SUCCESS, 0},
  };
  for (const auto& c : cases) {
    const SelectorParse parse = ParseSelector(c.selector, true);
    EXPECT_EQ(Hex(parse.status), Hex(c.status)) << c.selector;
    // A refused selector must hand back no entries, not those read before the error.
    EXPECT_EQ(parse.entries.Count(), c.status == VI_SUCCESS ? c.entries : 0u) << c.selector;
  }
  // A list of ranges that would name millions of items is refused at the
  // first name past the limit.
  const std::string many = "[" + Repeat("a1-a600,", 5000) + "]";
  // Written out, the list would be 5000 times 600, or three million names.
  EXPECT_EQ(Hex(ParseSelector(many, true).status), Hex(kBadlyFormed));
}

TEST(SelectorScanner, DeepSelectorsNeitherRecurseNorCopyEachName) {
  // 100000 levels: read without recursion.
  const SelectorParse deep = ParseSelector(Repeat("a:", 100000), true);
  // The colon at the end adds no level, so 100000 repeats of "a:" make exactly 100000 levels.
  ASSERT_EQ(Hex(deep.status), Hex(VI_SUCCESS));
  EXPECT_EQ(deep.entries.Count(), 1u);
  EXPECT_EQ(deep.entries.LevelCount(), 100000u);

  // 600 entries of 20001 levels share the levels' names.
  const SelectorParse wide = ParseSelector("[a1-a600]" + Repeat(":b", 20000), true);
  // Names copied into every entry would come to 600 times 20001, about twelve million strings.
  ASSERT_EQ(Hex(wide.status), Hex(VI_SUCCESS));
  EXPECT_EQ(wide.entries.Count(), 600u);
  // Entries and levels count from 0 while the range starts at a1, so entry 599 is a600 and the
  // last of the 20001 levels is 20000.
  EXPECT_EQ(wide.entries.Name(599, 0), "a600");
  EXPECT_EQ(wide.entries.Name(599, 20000), "b");

  // A repeat found among long tuples.
  const std::string tail = Repeat(":b", 5000);
  // The added tuple equals the last of the 300 in all 5001 levels. In the next line it differs
  // from each of them in its first name only, and the 301 entries stay within the limit.
  EXPECT_EQ(Hex(ParseSelector("[a1-a300]" + tail + ",a300" + tail, true).status), Hex(kBadlyFormed));
  EXPECT_EQ(Hex(ParseSelector("[a1-a300]" + tail + ",a301" + tail, true).status), Hex(VI_SUCCESS));
}

// The element grammar as a regular expression: an oracle for the scanner.
const std::regex& ElementPattern() {
  // Compiled once and kept, since the tests below match it many thousands of times. Group 2 is the
  // whole range form with its parts in groups 3 to 6; group 7 is the single name with its blanks,
  // and group 8 the name without them.
  static const std::regex pattern(
      "^(([ \\t]*([a-zA-Z_!]+?)([0-9]+)[ \\t]*-[ \\t]*([a-zA-Z_!]+?)([0-9]+)[ \\t]*)|([ \\t]*([a-zA-Z_!0-9]+)[ \\t]*))$");
  return pattern;
}

void ExpectScannerAgreesWithPattern(const std::string& element) {
  std::smatch match;
  const bool matches = std::regex_match(element, match, ElementPattern());
  const std::optional<SelectorElement> scanned = MatchSelectorElement(element);
  // A failed ASSERT leaves only this function, not the test that called it, which is why the
  // callers' loops check HasFailure after each string.
  ASSERT_EQ(scanned.has_value(), matches) << "'" << element << "'";
  if (!matches) return;
  const bool range = match[2].matched;
  ASSERT_EQ(scanned->range, range) << "'" << element << "'";
  if (range) {
    EXPECT_EQ(scanned->prefix1, match[3].str()) << element;
    EXPECT_EQ(scanned->number1, match[4].str()) << element;
    EXPECT_EQ(scanned->prefix2, match[5].str()) << element;
    EXPECT_EQ(scanned->number2, match[6].str()) << element;
  } else {
    EXPECT_EQ(scanned->name, match[8].str()) << element;
  }
}

TEST(SelectorScanner, ElementScannerAgreesWithTheGrammarOnEveryShortString) {
  // Ten characters that stand for the grammar's classes: letters of both cases, the two signs,
  // digits, both blanks and the hyphen, with a dot that no element may contain.
  const std::string alphabet = "aZ_!09 \t-.";
  std::string element;
  // Every string of up to five characters of the alphabet.
  std::vector<size_t> digits;
  // Five is the shortest length that reaches the range form, as in "a0-a0". Lengths 0 to 5 make
  // 111111 strings in all.
  for (size_t length = 0; length <= 5; ++length) {
    digits.assign(length, 0);
    for (;;) {
      element.clear();
      for (size_t d : digits) element += alphabet[d];
      ExpectScannerAgreesWithPattern(element);
      if (testing::Test::HasFailure()) return;
      // Counts up like an odometer with the lowest digit first: from {9, 3} the first digit wraps
      // to 0 and the second becomes 4. When the carry runs past the last digit, every string of
      // this length has been seen. Length 0 gets there at once, after the empty string.
      size_t at = 0;
      while (at < length && ++digits[at] == alphabet.size()) digits[at++] = 0;
      if (at == length) break;
    }
  }
}

TEST(SelectorScanner, ElementScannerAgreesWithTheGrammarOnLongerGeneratedStrings) {
  // Strings built from the grammar's pieces, some of them broken.
  const std::vector<std::string> pieces = {"OutputPhase", "Step", "ph", "_", "!", "1",   "03", "599",
                                           "-",           " ",    "\t", "x", "9", "Q_!", ".", "-a"};
  // The fixed seed gives the same strings on every run. The standard defines this generator's
  // output exactly, and taking remainders avoids the library distributions, whose results may
  // differ between implementations.
  std::mt19937 rng(29);
  for (int n = 0; n < 20000; ++n) {
    std::string element;
    // One to nine pieces, enough for blanks around both ends of a range, which the five-character
    // strings above have no room for.
    const size_t count = 1 + rng() % 9;
    for (size_t i = 0; i < count; ++i) element += pieces[rng() % pieces.size()];
    ExpectScannerAgreesWithPattern(element);
    if (testing::Test::HasFailure()) return;
  }
}

}  // namespace
