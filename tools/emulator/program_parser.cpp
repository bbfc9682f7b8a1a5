/*
 * Turns a program message into units, one for each command between semicolons. A single Scanner
 * moves through the text: parse_program_message() reads the header and parse_parameters() the rest
 * of the unit. Parsing stops at the first faulty unit, which stays last in the result with its
 * error set, so the units before it can still be run.
 */
#include "tools/emulator/program_parser.h"

#include <charconv>

#include "tools/emulator/header_pattern.h"
#include "tools/emulator/scpi_errors.h"
#include "tools/emulator/text.h"

namespace vatolbo::emulator {

namespace {

// Colons and stars pass here at any position; parse_program_message() checks their placement
// afterwards.
bool is_header_char(char c) { return is_alpha(c) || is_digit(c) || c == '_' || c == ':' || c == '*'; }

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool at_end() const { return at_ >= text_.size(); }
  char peek() const { return peek_at(0); }
  char peek_at(std::size_t offset) const {
    // Past the end this gives a NUL, which spares callers a bounds check. A NUL in the message
    // looks the same, so only at_end() proves the end.
    return at_ + offset < text_.size() ? text_[at_ + offset] : '\0';
  }
  void skip_spaces() {
    while (!at_end() && is_space(text_[at_])) ++at_;
  }
  std::size_t position() const { return at_; }
  std::string_view slice(std::size_t from) const { return text_.substr(from, at_ - from); }
  void advance(std::size_t n = 1) { at_ += n; }

  // Reads the data of a "#<n><length><data>" block starting at '#'.
  bool read_block(std::string& data) {
    // "#15hello" has one length digit, the length 5 and the data "hello". On failure the position
    // does not move.
    const char digit_count = peek_at(1);
    if (digit_count == '0') {  // indefinite block: the rest of the message
      data.assign(text_.substr(at_ + 2));
      at_ = text_.size();
      return true;
    }
    if (!is_digit(digit_count)) return false;
    const std::size_t digits = static_cast<std::size_t>(digit_count - '0');
    const std::size_t length_at = at_ + 2;
    if (length_at + digits > text_.size()) return false;
    uint64_t length = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      const char c = text_[length_at + i];
      if (!is_digit(c)) return false;
      length = length * 10 + static_cast<uint64_t>(c - '0');
    }
    const std::size_t data_at = length_at + digits;
    if (length > text_.size() - data_at) return false;
    data.assign(text_.substr(data_at, static_cast<std::size_t>(length)));
    at_ = data_at + static_cast<std::size_t>(length);
    return true;
  }

  // Reads a parameter's text up to a top-level ',' or ';'.
  bool read_plain_parameter() {
    // Separators inside parentheses belong to the parameter, so "(@1,2)" is read as one.
    int depth = 0;
    while (!at_end()) {
      const char c = text_[at_];
      if (c == '"' || c == '\'') {
        // Jumps to the closing quote, so that commas, semicolons and parentheses within a string
        // are not counted.
        const std::size_t close = text_.find(c, at_ + 1);
        if (close == std::string_view::npos) return false;
        at_ = close + 1;  // a doubled quote reopens on the next pass
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')' && --depth < 0) return false;
      if (depth == 0 && (c == ',' || c == ';')) break;
      ++at_;
    }
    return depth == 0;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool parse_parameters(Scanner& in, ProgramUnit& unit) {
  for (;;) {
    in.skip_spaces();
    Parameter parameter;
    // A '#' without a digit after it, as in "#HFF", is read as plain text.
    if (in.peek() == '#' && is_digit(in.peek_at(1))) {
      if (!in.read_block(parameter.text)) return false;
      parameter.block = true;
      in.skip_spaces();
    } else {
      const std::size_t start = in.position();
      if (!in.read_plain_parameter()) return false;
      parameter.text = std::string(trim(in.slice(start)));
      // Rejects an empty parameter, as in "1,,2" or after a trailing comma.
      if (parameter.text.empty()) return false;
    }
    if (!parameter.block && parameter.text.starts_with("(@")) {
      // A second or invalid channel list sets its own error and returns true, because false would
      // make the caller replace it with a syntax error.
      if (unit.has_channel_list || !parse_channel_list(parameter.text, unit.channels)) {
        unit.error = scpi_error::kIllegalParameterValue;
        return true;
      }
      unit.has_channel_list = true;
    } else {
      unit.parameters.push_back(std::move(parameter));
    }
    if (in.peek() != ',') return in.at_end() || in.peek() == ';';
    in.advance();
  }
}

}  // namespace

// The output is written only on success. "(@1,4:2)" gives 1, 4, 3, 2: ranges may run downwards,
// and the order and any duplicates are kept.
bool parse_channel_list(std::string_view text, std::vector<int>& channels) {
  if (!text.starts_with("(@") || !text.ends_with(")")) return false;
  std::string_view body = text.substr(2, text.size() - 3);
  auto read_number = [&body](int& value) {
    body = trim(body);
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec != std::errc() || value < 1 || value > kMaxChannelNumber) return false;
    body.remove_prefix(static_cast<std::size_t>(end - body.data()));
    body = trim(body);
    return true;
  };
  std::vector<int> result;
  for (;;) {
    int first = 0;
    if (!read_number(first)) return false;
    int last = first;
    if (!body.empty() && body.front() == ':') {
      body.remove_prefix(1);
      if (!read_number(last)) return false;
    }
    const int step = first <= last ? 1 : -1;
    // The end test follows the push, so both ends are included and a single number is added once,
    // whichever way the step goes.
    for (int ch = first;; ch += step) {
      // Checked before each push, so a wide range is refused as soon as the list is full.
      if (result.size() == kMaxChannelsPerList) return false;
      result.push_back(ch);
      if (ch == last) break;
    }
    if (body.empty()) break;
    if (body.front() != ',') return false;
    body.remove_prefix(1);
  }
  channels = std::move(result);
  return true;
}

std::vector<ProgramUnit> parse_program_message(std::string_view message) {
  std::vector<ProgramUnit> units;
  std::vector<std::string> path;
  Scanner in(message);
  for (;;) {
    in.skip_spaces();
    if (in.at_end()) break;
    // The reference holds because units grows only once per pass.
    ProgramUnit& unit = units.emplace_back();
    const std::size_t header_at = in.position();
    while (!in.at_end() && is_header_char(in.peek())) in.advance();
    std::string_view header = in.slice(header_at);
    if (in.peek() == '?') {
      unit.query = true;
      in.advance();
    }
    const bool header_ends = in.at_end() || is_space(in.peek()) || in.peek() == ';';
    if (header.empty() || !header_ends) {
      unit.error = scpi_error::kSyntax;
      break;
    }
    if (header.front() == '*') {
      unit.common = true;
      unit.common_name = upper(header);
      if (header.find_first_of(":*", 1) != std::string_view::npos || header.size() < 2) {
        unit.error = scpi_error::kSyntax;
        break;
      }
    } else {
      std::vector<std::string> nodes = split_header_nodes(header);
      if (nodes.empty() || header.find('*') != std::string_view::npos) {
        unit.error = scpi_error::kSyntax;
        break;
      }
      // A header without a leading colon continues from the previous one: in "SOUR:VOLT 5;CURR 2"
      // the second unit becomes SOUR:CURR. Common commands leave the path alone.
      if (header.front() != ':') nodes.insert(nodes.begin(), path.begin(), path.end());
      path.assign(nodes.begin(), nodes.end() - 1);
      unit.nodes = std::move(nodes);
    }
    in.skip_spaces();
    if (!in.at_end() && in.peek() != ';' && !parse_parameters(in, unit)) unit.error = scpi_error::kSyntax;
    if (unit.error != 0) break;
    if (in.peek() == ';') in.advance();
  }
  return units;
}

}  // namespace vatolbo::emulator
