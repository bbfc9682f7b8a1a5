// Which commands are queries: a '?' in the header of a program message
// unit, whatever comes in quoted strings or blocks, and however the command
// is cut into writes.
#include <gtest/gtest.h>

#include <string>

#include "platform/visa/query_detector.h"

namespace {

bool HoldsQuery(const std::string& command, size_t cut = std::string::npos) {
  QueryDetector detector;
  if (cut == std::string::npos || cut > command.size()) {
    detector.Feed(command);
  } else {
    detector.Feed(std::string_view(command).substr(0, cut));
    detector.Feed(std::string_view(command).substr(cut));
  }
  return detector.HasQuery();
}

TEST(QueryDetector, AQueryIsAQuestionMarkInAHeader) {
  const struct Case {
    std::string command;
    bool query;
  } cases[] = {
      {"*IDN?\n", true},
      {"  *OPC?", true},
      {"VOLT 5\n", false},
      {"VOLT 5;VOLT?\n", true},
      {":SYST:ERR?\n", true},
      {"VOLT? MAX\n", true},
      {"DISP:TEXT \"a?b\"\n", false},
      {"DISP:TEXT 'it''s?'\n", false},
      {"DISP:TEXT \"x\";*ESR?\n", true},
      {":WAVE:DATA:ARB 5,#15a?;?b\n", false},
      {":WAVE:DATA:ARB 5,#15a?;?b;FREQ?\n", true},
      {":WAVE:DATA:ARB 5,#0a?b\nVOLT 1\n", false},
      {":WAVE:DATA:ARB 5,#0a?b\n*OPC?\n", true},
      {"VOLT #H1F\n", false},
      {"VOLT #H1F;CURR?\n", true},
      {"", false},
      {"\n;\n", false},
  };
  for (const Case& c : cases) {
    for (size_t cut = 0; cut <= c.command.size(); ++cut) {
      SCOPED_TRACE(testing::PrintToString(c.command) + " cut at " + std::to_string(cut));
      EXPECT_EQ(HoldsQuery(c.command, cut), c.query);
    }
  }
}

TEST(QueryDetector, ANewCommandStartsAfresh) {
  QueryDetector detector;
  detector.Feed("DISP:TEXT \"unended?");
  EXPECT_FALSE(detector.HasQuery());
  detector.Reset();
  detector.Feed("*OPC?\n");
  EXPECT_TRUE(detector.HasQuery());
  detector.Reset();
  detector.Feed("VOLT 1\n");
  EXPECT_FALSE(detector.HasQuery());
}

}  // namespace
