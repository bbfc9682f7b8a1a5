/*
 * Sorts a resource name by its fields, split at "::". Each field must pass a character check; then
 * the first one picks the interface, and the count and last field decide between a socket, a known
 * but unsupported kind and an invalid name. The result starts as invalid, so an early return
 * refuses the name.
 */
#include "platform/visa/resource_name.h"

#include <array>
#include <charconv>
#include <vector>

#include "platform/ascii.h"

namespace {

// Empty fields are kept ("a::::b" gives "a", "", "b") for IsWord to refuse. Even empty text yields
// one field, so fields[0] exists.
std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t at = text.find("::");
    fields.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + 2);
  }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii::ToUpper(a[i]) != ascii::ToUpper(b[i])) return false;
  return true;
}

// "" or decimal digits that fit in 16 bits.
bool ReadNumber(std::string_view digits, uint16_t& value, bool allowEmpty) {
  if (digits.empty()) {
    value = 0;
    return allowEmpty;
  }
  unsigned parsed = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  // "12a" fails because parsing stops before the end, 65536 by the range check, and a number too
  // big for unsigned by the error code.
  if (ec != std::errc() || end != digits.data() + digits.size() || parsed > 0xFFFF) return false;
  value = static_cast<uint16_t>(parsed);
  return true;
}

bool IsWord(std::string_view field) {
  if (field.empty()) return false;
  for (const char c : field)
    if (!ascii::IsAlnum(c) && c != '_' && c != '-' && c != '.' && c != ':' && c != '[' && c != ']') return false;
  return true;
}

// Interface prefixes of the other resource kinds, matched with an optional
// board number behind them.
constexpr std::array<std::string_view, 6> kOtherInterfaces = {"GPIB-VXI", "GPIB", "ASRL", "USB", "VXI", "PXI"};

// The rest after the prefix must be a board number or nothing: "GPIB-VXI0" against "GPIB" leaves
// "-VXI0" and fails, hence its own table entry.
bool SplitInterface(std::string_view first, std::string_view prefix, uint16_t& board) {
  if (first.size() < prefix.size() || !EqualsNoCase(first.substr(0, prefix.size()), prefix)) return false;
  return ReadNumber(first.substr(prefix.size()), board, true);
}

}  // namespace

ResourceName ParseResourceName(std::string_view text) {
  ResourceName result;
  const std::vector<std::string_view> fields = SplitFields(text);
  for (const std::string_view field : fields)
    if (!IsWord(field)) return result;

  uint16_t board = 0;
  if (SplitInterface(fields[0], "TCPIP", board)) {
    if (fields.size() == 4 && EqualsNoCase(fields[3], "SOCKET")) {
      uint16_t port = 0;
      if (!ReadNumber(fields[2], port, false) || port == 0) return result;
      result.kind = ResourceNameKind::TcpipSocket;
      result.board = board;
      // Copied, since the fields only point into the caller's text, which may be a temporary.
      result.host = std::string(fields[1]);
      result.port = port;
      // Rebuilt from the parsed values, so "tcpip::host::05025::socket" becomes
      // "TCPIP0::host::5025::SOCKET"; the host keeps its case.
      result.canonical = "TCPIP" + std::to_string(board) + "::" + result.host + "::" +
                         std::to_string(port) + "::SOCKET";
      return result;
    }
    // Two or three fields pass whatever they say; four must end in INSTR. Other shapes stay
    // invalid.
    const bool instrument = fields.size() >= 2 && fields.size() <= 4 &&
                            (fields.size() == 2 || EqualsNoCase(fields.back(), "INSTR") || fields.size() == 3);
    if (instrument) result.kind = ResourceNameKind::Unsupported;
    return result;
  }
  for (const std::string_view prefix : kOtherInterfaces)
    if (SplitInterface(fields[0], prefix, board)) {
      result.kind = ResourceNameKind::Unsupported;
      return result;
    }
  return result;
}
