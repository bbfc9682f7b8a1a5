// Parses one program message (terminator removed) into its units: headers
// made absolute by the SCPI path rule, query flag, parameters, channel list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vatolbo::emulator {

struct Parameter {
  std::string text;  // trimmed text, or the data of a block
  bool block = false;
};

struct ProgramUnit {
  bool common = false;             // a "*XXX" command
  std::string common_name;         // upper-case, "*IDN"
  std::vector<std::string> nodes;  // upper-case nodes of the absolute header
  bool query = false;
  std::vector<Parameter> parameters;  // without the channel list
  bool has_channel_list = false;
  std::vector<int> channels;
  int error = 0;  // SCPI error code when the unit could not be parsed
};

constexpr std::size_t kMaxChannelsPerList = 1024;
constexpr int kMaxChannelNumber = 9999;

// Parsing stops after the first unit with an error (it is the last one).
std::vector<ProgramUnit> parse_program_message(std::string_view message);

// "(@1,3:5)" -> {1,3,4,5}; false when malformed or too long.
bool parse_channel_list(std::string_view text, std::vector<int>& channels);

}  // namespace vatolbo::emulator
