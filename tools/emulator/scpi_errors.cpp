/*
 * Maps error codes to texts and event-status bits and formats queue entries, without any state.
 * Texts come from one table, while the bit follows from the code's range of hundreds, so a code
 * without a table row still gets its bit.
 */
#include "tools/emulator/scpi_errors.h"

#include <array>
#include <utility>

namespace vatolbo::emulator {

namespace {
// The size is written out, so a further row does not compile until the 9 is raised.
constexpr std::array<std::pair<int, std::string_view>, 9> kTexts{{
    {0, "No error"},
    {scpi_error::kCommand, "Command error"},
    {scpi_error::kSyntax, "Syntax error"},
    {scpi_error::kMissingParameter, "Missing parameter"},
    {scpi_error::kUndefinedHeader, "Undefined header"},
    {scpi_error::kTooMuchData, "Too much data"},
    {scpi_error::kIllegalParameterValue, "Illegal parameter value"},
    {scpi_error::kQueueOverflow, "Queue overflow"},
    {-410, "Query INTERRUPTED"},
}};
}  // namespace

std::string_view error_text(int code) {
  for (const auto& [c, text] : kTexts)
    if (c == code) return text;
  return "Error";
}

uint8_t esr_bit_for(int code) {
  if (code <= -100 && code > -200) return esr_bit::kCommandError;
  if (code <= -200 && code > -300) return esr_bit::kExecutionError;
  if (code <= -400 && code > -500) return esr_bit::kQueryError;
  // Zero must be caught before the fallback, which takes whatever is left, such as -350 or a
  // positive code.
  if (code == 0) return 0;
  return esr_bit::kDeviceError;
}

std::string format_error_entry(int code, std::string_view text) {
  std::string out = std::to_string(code);
  out += ",\"";
  out += text;
  out += '"';
  return out;
}

}  // namespace vatolbo::emulator
