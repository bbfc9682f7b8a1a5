/*
 * Parses a SCPI header pattern into nodes with a short and a long form and tests client headers
 * against them. split_header_nodes produces the upper-case node list that matches expects, which
 * makes plain string comparison ignore the client's case. A malformed pattern throws in the
 * constructor.
 */
#include "tools/emulator/header_pattern.h"

#include <stdexcept>

#include "tools/emulator/text.h"

namespace vatolbo::emulator {

namespace {
bool is_mnemonic_char(char c) { return is_alpha(c) || is_digit(c) || c == '_' || c == '*'; }
}  // namespace

// Accepts optional nodes with the colon on either side, as in "[SOURce:]VOLTage" and
// "VOLTage[:LEVel]".
HeaderPattern::HeaderPattern(std::string_view pattern) : text_(pattern) {
  std::size_t i = 0;
  while (i < pattern.size()) {
    bool optional = false;
    if (pattern[i] == '[') {
      optional = true;
      ++i;
    }
    if (i < pattern.size() && pattern[i] == ':') ++i;
    Node node;
    node.optional = optional;
    bool in_short = true;
    while (i < pattern.size() && is_mnemonic_char(pattern[i])) {
      const char c = pattern[i++];
      // The first lower-case letter or underscore ends the short form for good, while the long
      // form takes everything: "VOLTage" gives VOLT and VOLTAGE. A node starting in lower case has
      // no short form and is rejected below.
      if (!is_upper(c) && !is_digit(c) && c != '*') in_short = false;
      if (in_short) node.short_form += c;
      node.long_form += to_upper(c);
    }
    if (node.long_form.empty() || node.short_form.empty())
      throw std::invalid_argument("bad header pattern: " + text_);
    if (optional) {
      if (i < pattern.size() && pattern[i] == ':') ++i;
      if (i >= pattern.size() || pattern[i] != ']')
        throw std::invalid_argument("bad header pattern: " + text_);
      ++i;
    }
    nodes_.push_back(std::move(node));
    if (i < pattern.size() && pattern[i] == ':') {
      ++i;
      if (i == pattern.size()) throw std::invalid_argument("bad header pattern: " + text_);
    } else if (i < pattern.size() && pattern[i] != '[' && !(optional && is_mnemonic_char(pattern[i]))) {
      throw std::invalid_argument("bad header pattern: " + text_);
    }
  }
  if (nodes_.empty()) throw std::invalid_argument("empty header pattern");
}

bool HeaderPattern::matches(const std::vector<std::string>& nodes) const {
  // An empty list marks a malformed header, so it must not match even a pattern of optional nodes
  // only.
  return !nodes.empty() && matches_from(0, nodes, 0);
}

// Tries to use up an input node first and, if the rest then fails, skips the pattern node when it
// is optional. For "[SOURce:]VOLTage" and the input VOLT, the first node is skipped and the second
// matches.
bool HeaderPattern::matches_from(std::size_t pattern_at, const std::vector<std::string>& nodes,
                                 std::size_t node_at) const {
  if (pattern_at == nodes_.size()) return node_at == nodes.size();
  const Node& node = nodes_[pattern_at];
  if (node_at < nodes.size()) {
    const std::string& input = nodes[node_at];
    if ((input == node.short_form || input == node.long_form) &&
        matches_from(pattern_at + 1, nodes, node_at + 1))
      return true;
  }
  return node.optional && matches_from(pattern_at + 1, nodes, node_at);
}

std::vector<std::string> split_header_nodes(std::string_view header) {
  if (!header.empty() && header.front() == ':') header.remove_prefix(1);
  std::vector<std::string> nodes;
  std::size_t start = 0;
  // Running up to and including the size catches a trailing colon: "VOLT:" ends in an empty node
  // and, like "SOUR::VOLT", yields an empty list.
  while (start <= header.size()) {
    const std::size_t colon = header.find(':', start);
    const std::size_t end = colon == std::string_view::npos ? header.size() : colon;
    if (end == start) return {};
    nodes.push_back(upper(header.substr(start, end - start)));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return nodes;
}

}  // namespace vatolbo::emulator
