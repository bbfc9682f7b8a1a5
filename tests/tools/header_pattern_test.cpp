/*
 * Matches received command headers against patterns that spell out the short form, the long form
 * and the optional nodes. split_header_nodes() turns a header into a list of upper-case nodes, and
 * HeaderPattern::matches() compares that list with the pattern. Bad patterns throw on
 * construction, while bad headers give an empty list.
 */
#include "tools/emulator/header_pattern.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vatolbo::emulator {
namespace {

struct MatchCase {
  const char* pattern;
  const char* header;
  bool matches;
};

// Capitals in a pattern spell the short form and the whole word the long one; brackets enclose
// nodes that may be absent.
TEST(HeaderPattern, MatchesShortAndLongFormsWithOptionalNodes) {
  const MatchCase cases[] = {
      {"[SOURce:]VOLTage[:LEVel]", "VOLT", true},
      {"[SOURce:]VOLTage[:LEVel]", "voltage", true},
      {"[SOURce:]VOLTage[:LEVel]", "Sour:Volt:Lev", true},
      {"[SOURce:]VOLTage[:LEVel]", ":SOURCE:VOLTAGE:LEVEL", true},
      {"[SOURce:]VOLTage[:LEVel]", "VOLT:LEVEL", true},
      {"[SOURce:]VOLTage[:LEVel]", "VOLTA", false},     // neither form
      {"[SOURce:]VOLTage[:LEVel]", "VOL", false},       // shorter than the short form
      {"[SOURce:]VOLTage[:LEVel]", "LEV", false},       // required node missing
      {"[SOURce:]VOLTage[:LEVel]", "VOLT:LEV:LEV", false},
      {"[SOURce:]VOLTage[:LEVel]", "LEV:VOLT", false},  // order matters
      {"[SOURce:]CURRent:PEAK[:UPPer]", "CURR:PEAK", true},
      {"[SOURce:]CURRent:PEAK[:UPPer]", "CURR:PEAK:LOW", false},
      {"SYSTem:ERRor[:NEXT]", "SYST:ERR", true},
      {"SYSTem:ERRor[:NEXT]", "SYST:ERR:NEXT", true},
      {"OUTPut:IMPedance:REAL", "outp:imp:real", true},
  };
  for (const MatchCase& c : cases) {
    // The std::string comes first because two const char pointers cannot be added.
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.header);
    EXPECT_EQ(HeaderPattern(c.pattern).matches(split_header_nodes(c.header)), c.matches);
  }
}

TEST(HeaderPattern, RejectsMalformedPatternsAndHeaders) {
  for (const char* bad : {"", "[VOLT", "VOLT:", "lower", "VOLT]", "A B"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(HeaderPattern{bad}, std::invalid_argument);
  }
  EXPECT_TRUE(split_header_nodes("A::B").empty());
  EXPECT_TRUE(split_header_nodes(":").empty());
  // The leading colon adds no node, and folding to upper case is what makes matching ignore case.
  EXPECT_EQ(split_header_nodes(":a:Bc"), (std::vector<std::string>{"A", "BC"}));
}

}  // namespace
}  // namespace vatolbo::emulator
