/*
 * Stores and answers the waveform settings of numbered banks. run() does the checks that settings
 * and queries share, picks the bank from the first parameter and hands over to run_set() or
 * run_query(). Both return an error code, and answers are appended to the caller's replies only on
 * success. Point and block commands work on the same byte string, so data written by one can be
 * read by the other.
 */
#include "tools/emulator/waveform_banks.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tools/emulator/scpi_errors.h"
#include "tools/emulator/value.h"

namespace vatolbo::emulator {

namespace {

// A decimal number of the whole text (the point query's point may come as
// "3" or "3.0"); nothing for anything else.
std::optional<double> number(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts "inf" and "nan", hence the finite test; comparing the end pointer refuses
  // trailing text such as "3x".
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A whole number from `low` to `high`.
std::optional<int> whole_number(std::string_view text, int low, int high) {
  const std::optional<double> value = number(text);
  // The range is tested before the cast, as converting a double that does not fit an int is
  // undefined. "3.0" passes and "3.5" does not.
  if (!value || *value != std::floor(*value) || *value < low || *value > high) return std::nullopt;
  return static_cast<int>(*value);
}

std::string_view kind_word(int kind) {
  // The words must stay in the order of WaveformBanks::Kind, whose value is the index.
  static constexpr std::string_view kWords[] = {"SIN", "CLIP", "IECP", "ARB"};
  return kWords[kind];
}

}  // namespace

void WaveformBanks::reset() { banks_ = {}; }

int WaveformBanks::run(CommandKind kind, const ProgramUnit& unit, std::vector<std::string>& replies) {
  // A sine has no query form, the kind no setting form.
  if (unit.query ? kind == CommandKind::BankSine : kind == CommandKind::BankType)
    return scpi_error::kUndefinedHeader;
  if (unit.parameters.empty()) return scpi_error::kMissingParameter;
  const std::optional<int> number = whole_number(unit.parameters[0].text, kFirstBank, kLastBank);
  if (!number) return scpi_error::kIllegalParameterValue;
  // Bank 1 is element 0 and bank 257 element 256; whole_number() has already kept the index in
  // range.
  Bank& bank = banks_[static_cast<std::size_t>(*number - kFirstBank)];
  return unit.query ? run_query(kind, bank, unit, replies) : run_set(kind, bank, unit);
}

// Each case finishes its checks before it writes, so a refused command leaves the bank as it was.
int WaveformBanks::run_set(CommandKind kind, Bank& bank, const ProgramUnit& unit) {
  const std::vector<Parameter>& p = unit.parameters;
  switch (kind) {
    case CommandKind::BankSine:
      if (p.size() != 1) return scpi_error::kIllegalParameterValue;
      // Only the kind changes: the factors and user data stay and can still be queried.
      bank.kind = Kind::Sine;
      return 0;
    case CommandKind::BankClip:
    case CommandKind::BankIecClip:
      if (p.size() < 2) return scpi_error::kMissingParameter;
      // The number is parsed only as a check. The text itself is stored, so a query answers "1.50"
      // just as it was sent.
      if (p.size() > 2 || p[1].block || !number(p[1].text)) return scpi_error::kIllegalParameterValue;
      (kind == CommandKind::BankClip ? bank.crest_factor : bank.clip_factor) = p[1].text;
      bank.kind = kind == CommandKind::BankClip ? Kind::Clip : Kind::IecClip;
      return 0;
    case CommandKind::BankPoint: {
      if (p.size() < 3) return scpi_error::kMissingParameter;
      const std::optional<int> point = whole_number(p[1].text, 0, kMaxPoint);
      const std::optional<int> data = whole_number(p[2].text, INT16_MIN, INT16_MAX);
      if (p.size() > 3 || !point || !data) return scpi_error::kIllegalParameterValue;
      const auto at = static_cast<std::size_t>(*point) * 2;
      // Grows the data just far enough and fills skipped points with zero: point 3 starts at byte
      // 6 and needs 8 bytes. Longer data is never cut.
      if (bank.data.size() < at + 2) bank.data.resize(at + 2, '\0');
      // Going through uint16_t gives the two's complement bits, so -2 is stored as the bytes FF
      // FE.
      const auto bits = static_cast<uint16_t>(*data);
      bank.data[at] = static_cast<char>(bits >> 8);
      bank.data[at + 1] = static_cast<char>(bits & 0xFF);
      bank.kind = Kind::User;
      return 0;
    }
    case CommandKind::BankData:
      if (p.size() < 2) return scpi_error::kMissingParameter;
      if (p.size() > 2 || !p[1].block) return scpi_error::kIllegalParameterValue;
      // The block replaces all earlier points, whatever its length.
      bank.data = p[1].text;
      bank.kind = Kind::User;
      return 0;
    default: return scpi_error::kUndefinedHeader;
  }
}

int WaveformBanks::run_query(CommandKind kind, const Bank& bank, const ProgramUnit& unit,
                             std::vector<std::string>& replies) {
  const std::vector<Parameter>& p = unit.parameters;
  // A point query names the bank and the point, the other queries the bank alone.
  const std::size_t wanted = kind == CommandKind::BankPoint ? 2 : 1;
  if (p.size() < wanted) return scpi_error::kMissingParameter;
  if (p.size() > wanted) return scpi_error::kIllegalParameterValue;
  switch (kind) {
    case CommandKind::BankClip: replies.push_back(bank.crest_factor); return 0;
    case CommandKind::BankIecClip: replies.push_back(bank.clip_factor); return 0;
    case CommandKind::BankPoint: {
      const std::optional<int> point = whole_number(p[1].text, 0, kMaxPoint);
      if (!point) return scpi_error::kIllegalParameterValue;
      const auto at = static_cast<std::size_t>(*point) * 2;
      int16_t value = 0;
      // A point beyond the data, or with only its first byte there, answers 0. The uint8_t casts
      // keep a byte of 0x80 or more from being sign-extended into the other half.
      if (at + 2 <= bank.data.size())
        value = static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint8_t>(bank.data[at]) << 8) |
                                                           static_cast<uint8_t>(bank.data[at + 1])));
      replies.push_back(std::to_string(value));
      return 0;
    }
    case CommandKind::BankData: replies.push_back(encode_block(bank.data)); return 0;
    case CommandKind::BankType: replies.emplace_back(kind_word(static_cast<int>(bank.kind))); return 0;
    default: return scpi_error::kUndefinedHeader;
  }
}

}  // namespace vatolbo::emulator
