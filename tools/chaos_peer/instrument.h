// What the chaos peer answers: data points computed from the query's own
// bank and point, voltages as last set per channel, a fixed identity, and
// "0" to any other query.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vatolbo::chaos {

struct Answer {
  std::string text;        // without the line feed
  bool traceable = false;  // a data point or a voltage: faults may hit it
};

class Instrument {
 public:
  // One message without its terminator; nothing for a command.
  std::optional<Answer> handle(std::string_view message);

 private:
  std::map<int, std::string> volts_;
};

}  // namespace vatolbo::chaos
