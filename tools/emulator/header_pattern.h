// A SCPI header pattern such as "[SOURce:]VOLTage[:LEVel]": each node has a
// short form (its upper-case part) and a long form; bracketed nodes may be
// left out. An input header matches when every node it names equals the
// short or the long form of a pattern node, case-insensitively.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vatolbo::emulator {

class HeaderPattern {
 public:
  // Throws std::invalid_argument for a malformed pattern.
  explicit HeaderPattern(std::string_view pattern);

  // nodes: the upper-cased nodes of an absolute header, without colons.
  bool matches(const std::vector<std::string>& nodes) const;

  const std::string& text() const { return text_; }

 private:
  struct Node {
    std::string short_form;
    std::string long_form;
    bool optional = false;
  };
  bool matches_from(std::size_t pattern_at, const std::vector<std::string>& nodes,
                    std::size_t node_at) const;

  std::string text_;
  std::vector<Node> nodes_;
};

// Splits an absolute header ("SOUR:VOLT", ":SOUR:VOLT") into upper-cased
// nodes; empty nodes ("A::B") give an empty result.
std::vector<std::string> split_header_nodes(std::string_view header);

}  // namespace vatolbo::emulator
