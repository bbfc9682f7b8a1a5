// The scanners of the Initialize option string and its DriverSetup part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using OptionPair = std::pair<std::string, std::string>;

// Every "name=value" piece (name and value each one or more characters
// other than ',' and '='), trimmed, in the order written; text between the
// pieces is skipped.
std::vector<OptionPair> SplitOptionPairs(std::string_view text);

// The pairs that survive when a later pair of the same name (compared
// without regard to case) replaces an earlier one: the last of each name,
// in the order written.
std::vector<OptionPair> SurvivingPairs(std::vector<OptionPair> pairs);

// Where the DriverSetup marker is: "DriverSetup=" anywhere (any case); else
// the first "DriverSetup " (one blank) followed by white space only, up to
// a '=' or the end. The options before it and the setup text after it.
struct DriverSetupSplit {
  std::string_view options;
  std::optional<std::string_view> setup;  // absent: no marker
};
DriverSetupSplit SplitAtDriverSetup(std::string_view optionString);

// "true", "VI_TRUE", "1" and "false", "VI_FALSE", "0" in any case, trimmed.
std::optional<bool> ParseOptionFlag(std::string_view value);

// The leading decimal integer the way atoi reads it, held to the 32-bit
// range instead of overflowing.
int32_t LeadingInt32(std::string_view text);
