/*
 * Executes SCPI program messages against a table of command rows, storing values and collecting
 * reply text. execute() parses a message, run_unit() resolves each header to a row index and
 * dispatches on that row's kind, and the handlers return 0 or an error code, which execute()
 * queues through push_error(). The row index is part of the key in the settings, indexed and
 * canned maps, so rows_ may only grow at its end. Channel 0 in those maps stands for all channels,
 * and replies look for the exact channel before falling back to 0.
 */
#include "tools/emulator/instrument.h"

#include <array>
#include <charconv>
#include <stdexcept>

#include "tools/emulator/scpi_errors.h"
#include "tools/emulator/text.h"

namespace vatolbo::emulator {

namespace {
// Row indices start at 0, so -1 cannot collide with one. unit_key() also receives it for common
// commands, which have no row.
constexpr int kNoRow = -1;

// An enable register or a transition filter of the STATus subsystem.
bool is_status_filter(std::string_view pattern) {
  // Tests the pattern's own spelling, case-sensitively, so a table entry has to use these
  // mixed-case long forms for the status preset to find it.
  return pattern.starts_with("STATus:") &&
         (pattern.ends_with(":ENABle") || pattern.ends_with(":NTRansition") || pattern.ends_with(":PTRansition"));
}

// {"SOUR", "VOLT"} gives "SOUR:VOLT". There is no leading colon, so ":SOUR:VOLT" and "SOUR:VOLT"
// share one cache entry in find_row().
std::string join_nodes(const std::vector<std::string>& nodes) {
  std::string out;
  for (const std::string& node : nodes) {
    if (!out.empty()) out += ':';
    out += node;
  }
  return out;
}
}  // namespace

// An entry of the table in run_common(). The name includes the star, and the query flag tells
// "*ESE" from "*ESE?", which have separate handlers.
struct Instrument::CommonCommand {
  std::string_view name;
  bool query;
  int (Instrument::*run)(const ProgramUnit&, Replies&);
};

// The commands must go in before the canned replies, because set_canned() looks up a row for its
// header and throws when none matches.
Instrument::Instrument(InstrumentOptions options) : options_(std::move(options)) {
  for (const CommandDef& def : default_commands()) add_command(def);
  for (const CannedReply& canned : default_canned_replies())
    set_canned(canned.header, canned.parameter, canned.channel,
               Value{std::string(canned.reply), canned.block});
}

// A malformed pattern throws while the row is being built, before rows_ changes. The row goes last
// and find_row() takes the first match, so a new command cannot override an earlier one that
// matches the same header.
void Instrument::add_command(const CommandDef& def) {
  rows_.push_back(Row{HeaderPattern(def.pattern), def.kind, std::string(def.default_reply)});
  row_cache_.clear();
}

// The first matching row in table order wins. The cache is keyed by the spelling sent, so a short
// and a long form hold separate entries that lead to the same row.
int Instrument::find_row(const std::vector<std::string>& nodes) {
  const std::string joined = join_nodes(nodes);
  if (const auto hit = row_cache_.find(joined); hit != row_cache_.end()) return hit->second;
  int found = kNoRow;
  for (std::size_t i = 0; i < rows_.size() && found == kNoRow; ++i)
    if (rows_[i].pattern.matches(nodes)) found = static_cast<int>(i);
  // The header itself becomes the pattern of a new setting that answers "0". This happens for
  // queries and internal look-ups as well as for commands, which is why the function cannot be
  // const.
  if (found == kNoRow && options_.accept_unknown_headers) {
    rows_.push_back(Row{HeaderPattern(joined), CommandKind::Setting, "0"});
    found = static_cast<int>(rows_.size() - 1);
  }
  // Misses are not cached, so an unmatched header scans the whole table again each time.
  if (found != kNoRow) row_cache_.emplace(joined, found);
  return found;
}

// Uses the message parser, so "VOLT?", "VOLT 5" and ":VOLT" reach the same row. Two units in one
// text, a syntax error or a common command such as "*RST" throw. With accept_unknown_headers set,
// an unmatched plain header gets a new row instead.
int Instrument::require_row(std::string_view header) {
  const std::vector<ProgramUnit> units = parse_program_message(header);
  int row = kNoRow;
  if (units.size() == 1 && units[0].error == 0 && !units[0].common) row = find_row(units[0].nodes);
  if (row == kNoRow) throw std::invalid_argument("no command row for " + std::string(header));
  return row;
}

// Row 12 queried gives "#12?", a header without a row gives "!FOO:BAR", and a common query gives
// "*IDN?". Using the row number makes every spelling of a command yield the same key, and the
// first character keeps the three kinds apart.
std::string Instrument::unit_key(const ProgramUnit& unit, int row) const {
  std::string key;
  if (unit.common) {
    key = unit.common_name;
  } else {
    key = row == kNoRow ? '!' : '#';
    key += row == kNoRow ? join_nodes(unit.nodes) : std::to_string(row);
  }
  if (unit.query) key += '?';
  return key;
}

std::string Instrument::command_key(std::string_view header) {
  const std::vector<ProgramUnit> units = parse_program_message(header);
  // A fault found after the header is tolerated: "VOLT 5)" has a parameter error, but its nodes
  // are already set and the key needs nothing more.
  if (units.empty() || (units[0].error != 0 && units[0].nodes.empty() && !units[0].common))
    throw std::invalid_argument("not a command header: " + std::string(header));
  const ProgramUnit& unit = units[0];
  return unit_key(unit, unit.common ? kNoRow : find_row(unit.nodes));
}

// The parameter is stored in upper case because run_query() upper-cases what it looks up. A second
// call with the same three keys replaces the first value.
void Instrument::set_canned(std::string_view header, std::string_view parameter, int channel,
                            Value value) {
  canned_[{require_row(header), upper(parameter), channel}] = std::move(value);
}

// Changes just the one entry. Unlike run_set(), storing for channel 0 leaves the values of single
// channels in place, and these still win for their channels.
void Instrument::set_setting(std::string_view header, int channel, Value value) {
  settings_[{require_row(header), channel}] = std::move(value);
}

// Looks up exactly this channel, without falling back to channel 0, a canned reply or the row's
// default. A header without a row throws; a row without a stored value gives nullopt.
std::optional<Value> Instrument::setting(std::string_view header, int channel) {
  const auto it = settings_.find({require_row(header), channel});
  if (it == settings_.end()) return std::nullopt;
  return it->second;
}

void Instrument::push_error(int code, std::string_view text) {
  // The event status bit is set even when the queue is full and the entry itself is lost.
  esr_ |= esr_bit_for(code);
  // On overflow the newest entry gives way and the oldest ones stay: with a length of 30, the 31st
  // error turns entry 30 into the overflow entry. With a length of 0 nothing is queued.
  if (errors_.size() >= options_.error_queue_length) {
    if (!errors_.empty()) errors_.back() = format_error_entry(scpi_error::kQueueOverflow,
                                                              error_text(scpi_error::kQueueOverflow));
    return;
  }
  errors_.push_back(format_error_entry(code, text));
}

void Instrument::reject_oversized_message() {
  push_error(scpi_error::kTooMuchData, error_text(scpi_error::kTooMuchData));
}

// Units run in order, so a query sees what earlier units of the same message set. Replies gathered
// before a failing unit are still returned.
Instrument::Outcome Instrument::execute(std::string_view message) {
  Outcome outcome;
  Replies replies;
  for (const ProgramUnit& unit : parse_program_message(message)) {
    std::string key;
    const int error = run_unit(unit, replies, key);
    // The key stays empty for a unit the parser rejected, so such a unit is not listed.
    if (!key.empty()) outcome.keys.push_back(std::move(key));
    if (error != 0) {
      push_error(error, error_text(error));
      // Codes from -199 to -100 drop the remaining units. With a code of -200 or below, the next
      // unit still runs.
      if (error <= -100 && error > -200) break;  // a command error ends the message
    }
  }
  // Counts replies rather than characters, so a query that answers an empty string still has a
  // reply.
  outcome.has_reply = !replies.empty();
  for (std::size_t i = 0; i < replies.size(); ++i) {
    if (i) outcome.reply += ';';
    outcome.reply += replies[i];
  }
  return outcome;
}

// The key is set before the command runs and before an undefined header is returned, so callers
// also get the keys of commands that fail.
int Instrument::run_unit(const ProgramUnit& unit, Replies& replies, std::string& key) {
  if (unit.error != 0) return unit.error;
  if (unit.common) {
    key = unit_key(unit, kNoRow);
    return run_common(unit, replies);
  }
  const int row = find_row(unit.nodes);
  key = unit_key(unit, row);
  if (row == kNoRow) return scpi_error::kUndefinedHeader;
  switch (rows_[static_cast<std::size_t>(row)].kind) {
    case CommandKind::IndexedSetting:
      return unit.query ? run_indexed_query(row, unit, replies) : run_indexed_set(row, unit);
    case CommandKind::ProgramStart:
    case CommandKind::ProgramState:
    case CommandKind::ProgramReport:
      return run_program(row, unit, replies);
    case CommandKind::SimulationStart:
    case CommandKind::SimulationState:
    case CommandKind::SimulationReport:
    case CommandKind::Abort:
      return run_simulation(row, unit, replies);
    case CommandKind::BankSine:
    case CommandKind::BankClip:
    case CommandKind::BankIecClip:
    case CommandKind::BankPoint:
    case CommandKind::BankData:
    case CommandKind::BankType:
      return banks_.run(rows_[static_cast<std::size_t>(row)].kind, unit, replies);
    // The remaining kinds share two handlers, which refuse the direction a kind does not support.
    default:
      return unit.query ? run_query(row, unit, replies) : run_set(row, unit);
  }
}

// The sequence run takes its steps and repetitions from these settings when
// it starts.
namespace {
constexpr std::string_view kFirstStepHeader = "PROG:STEP:STAR";
constexpr std::string_view kLastStepHeader = "PROG:STEP:END";
constexpr std::string_view kRepetitionsHeader = "PROG:LOOP";
}  // namespace

// The start is refused as a query and the report as a command. The range is read anew for each
// start or state command, so settings changed since the last one are picked up.
int Instrument::run_program(int row, const ProgramUnit& unit, Replies& replies) {
  switch (rows_[static_cast<std::size_t>(row)].kind) {
    case CommandKind::ProgramStart:
      if (unit.query) return scpi_error::kUndefinedHeader;
      program_.start(program_range());
      return 0;
    case CommandKind::ProgramState:
      if (unit.query) {
        replies.push_back(program_.state_word());
        return 0;
      }
      if (unit.parameters.empty()) return scpi_error::kMissingParameter;
      // A surplus parameter and a word that program_ does not accept give the same error. With a
      // surplus parameter, program_ is not called at all.
      if (unit.parameters.size() > 1 || !program_.command(unit.parameters[0].text, program_range()))
        return scpi_error::kIllegalParameterValue;
      return 0;
    default:
      if (!unit.query) return scpi_error::kUndefinedHeader;
      replies.push_back(program_.report_and_advance());
      return 0;
  }
}

// The simulation run takes its repetitions from this setting when it
// starts; the abort stops both runs.
namespace {
constexpr std::string_view kSimulationRepetitionsHeader = "SIM:REP:COUN";
}  // namespace

int Instrument::run_simulation(int row, const ProgramUnit& unit, Replies& replies) {
  switch (rows_[static_cast<std::size_t>(row)].kind) {
    case CommandKind::Abort:
      if (unit.query) return scpi_error::kUndefinedHeader;
      program_.stop();
      simulation_.stop();
      return 0;
    case CommandKind::SimulationStart:
      if (unit.query) return scpi_error::kUndefinedHeader;
      // One repetition is used when the setting has no whole number to offer.
      simulation_.start(setting_number(kSimulationRepetitionsHeader, 1));
      return 0;
    case CommandKind::SimulationState:
      if (unit.query) {
        replies.push_back(simulation_.state_word());
        return 0;
      }
      if (unit.parameters.empty()) return scpi_error::kMissingParameter;
      if (unit.parameters.size() > 1 ||
          !simulation_.command(unit.parameters[0].text, setting_number(kSimulationRepetitionsHeader, 1)))
        return scpi_error::kIllegalParameterValue;
      return 0;
    default:
      if (!unit.query) return scpi_error::kUndefinedHeader;
      replies.push_back(simulation_.report_and_advance());
      return 0;
  }
}

// The values a new Range starts with serve as fallbacks, each replaced on its own when its setting
// holds a whole number.
ProgramRun::Range Instrument::program_range() {
  ProgramRun::Range range;
  range.first = setting_number(kFirstStepHeader, range.first);
  range.last = setting_number(kLastStepHeader, range.last);
  range.repetitions = setting_number(kRepetitionsHeader, range.repetitions);
  return range;
}

// The header's setting (or default reply) as a whole number; the fallback
// when the header has no row or its value is not a number.
int64_t Instrument::setting_number(std::string_view header, int64_t fallback) {
  // Calls find_row() rather than require_row(), so that a table without this header leads to the
  // fallback and not to an exception.
  const int row = find_row(split_header_nodes(header));
  if (row == kNoRow) return fallback;
  // Only the value for all channels counts; one stored for a single channel is not seen here.
  const std::string text = value_for(row, "", 0);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be consumed: "10" gives 10, while "10.5" stops at the point and gives
  // the fallback.
  return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// The first parameter is the number; a query without a channel list answers
// the value stored for all channels, else the channels' values joined.
int Instrument::run_indexed_query(int row, const ProgramUnit& unit, Replies& replies) {
  if (unit.parameters.empty()) return scpi_error::kMissingParameter;
  const std::string number = upper(unit.parameters[0].text);
  // The reference stays valid because nothing in this function adds a row.
  const std::string& fallback = rows_[static_cast<std::size_t>(row)].default_reply;
  // With 5 stored for channel 0 and 7 for channel 2, the list (@1,2) answers "5,7".
  auto value_of = [&](int channel) {
    for (const int ch : {channel, 0})
      if (const auto it = indexed_.find({row, number, ch}); it != indexed_.end()) return it->second.wire();
    return fallback;
  };
  std::string reply;
  auto append = [&reply](const std::string& value, bool first) {
    if (!first) reply += ',';
    reply += value;
  };
  if (unit.has_channel_list) {
    for (std::size_t i = 0; i < unit.channels.size(); ++i) append(value_of(unit.channels[i]), i == 0);
  } else if (const auto all = indexed_.find({row, number, 0}); all != indexed_.end()) {
    reply = all->second.wire();
  } else {
    // The map is ordered by row, number and channel, so the entries for single channels lie
    // together from channel 1 on. They are joined in ascending channel order until the row or
    // number changes.
    for (auto it = indexed_.lower_bound({row, number, 1});
         it != indexed_.end() && std::get<0>(it->first) == row && std::get<1>(it->first) == number; ++it)
      append(it->second.wire(), reply.empty());
    if (reply.empty()) reply = fallback;
  }
  replies.push_back(std::move(reply));
  return 0;
}

int Instrument::run_indexed_set(int row, const ProgramUnit& unit) {
  if (unit.parameters.size() < 2) return scpi_error::kMissingParameter;
  const std::string number = upper(unit.parameters[0].text);
  Value value;
  // A block keeps its marking only as the sole value. Several values are joined with commas and
  // stored as plain text.
  if (unit.parameters.size() == 2 && unit.parameters[1].block) {
    value = Value{unit.parameters[1].text, true};
  } else {
    for (std::size_t i = 1; i < unit.parameters.size(); ++i) {
      if (i > 1) value.bytes += ',';
      value.bytes += unit.parameters[i].text;
    }
  }
  if (!unit.has_channel_list) {
    // A value for all channels must remove those of single channels, since look-ups try the exact
    // channel first and would keep answering the old ones.
    std::erase_if(indexed_, [&](const auto& entry) {
      return std::get<0>(entry.first) == row && std::get<1>(entry.first) == number;
    });
    indexed_[{row, number, 0}] = std::move(value);
    return 0;
  }
  // An entry for channel 0 is left alone. It still serves the channels outside this list, as well
  // as queries without a list.
  for (const int ch : unit.channels) indexed_[{row, number, ch}] = value;
  return 0;
}

int Instrument::run_query(int row, const ProgramUnit& unit, Replies& replies) {
  switch (rows_[static_cast<std::size_t>(row)].kind) {
    case CommandKind::Event:
    case CommandKind::StatusPreset:
      return scpi_error::kUndefinedHeader;
    case CommandKind::ErrorNext:
      // Reading takes the oldest entry off the queue. An empty queue answers with the entry for
      // code 0.
      replies.push_back(errors_.empty() ? format_error_entry(0, error_text(0)) : errors_.front());
      if (!errors_.empty()) errors_.pop_front();
      return 0;
    case CommandKind::ErrorCount:
      replies.push_back(std::to_string(errors_.size()));
      return 0;
    default:
      break;
  }
  const std::string parameter = unit.parameters.empty() ? "" : upper(unit.parameters[0].text);
  std::string reply;
  if (!unit.has_channel_list) reply = value_for(row, parameter, 0);
  // Without a channel list, channels is empty and the loop adds nothing to the single value above.
  for (std::size_t i = 0; i < unit.channels.size(); ++i) {
    if (i) reply += ',';
    reply += value_for(row, parameter, unit.channels[i]);
  }
  replies.push_back(std::move(reply));
  return 0;
}

// Stored settings answer only a query without a parameter. With 5 stored, "VOLT?" gives 5, but
// "VOLT? MAX" goes to the canned reply for MAX and then to the row's default.
std::string Instrument::value_for(int row, const std::string& parameter, int channel) const {
  if (parameter.empty()) {
    for (const int ch : {channel, 0})
      if (const auto it = settings_.find({row, ch}); it != settings_.end()) return it->second.wire();
  }
  for (const int ch : {channel, 0})
    if (const auto it = canned_.find({row, parameter, ch}); it != canned_.end()) return it->second.wire();
  return rows_[static_cast<std::size_t>(row)].default_reply;
}

int Instrument::run_set(int row, const ProgramUnit& unit) {
  const CommandKind kind = rows_[static_cast<std::size_t>(row)].kind;
  // Events are accepted without looking at their parameters.
  if (kind == CommandKind::Event) return 0;
  if (kind == CommandKind::StatusPreset) return run_status_preset();
  if (kind != CommandKind::Setting && kind != CommandKind::BooleanSetting)
    return scpi_error::kUndefinedHeader;
  if (unit.parameters.empty()) return scpi_error::kMissingParameter;
  Value value;
  if (unit.parameters.size() == 1 && unit.parameters[0].block) {
    value = Value{unit.parameters[0].text, true};
  } else {
    for (std::size_t i = 0; i < unit.parameters.size(); ++i) {
      if (i) value.bytes += ',';
      value.bytes += unit.parameters[i].text;
    }
  }
  // "on" is stored as "1" and "OFF" as "0", so a query answers with the digit. Other text is kept
  // as it was sent.
  if (kind == CommandKind::BooleanSetting) {
    const std::string word = upper(value.bytes);
    if (word == "ON" || word == "OFF") value.bytes.assign(1, word == "ON" ? '1' : '0');
  }
  if (!unit.has_channel_list) {
    // Values of single channels go too, because value_for() would otherwise still prefer them to
    // the new one.
    std::erase_if(settings_, [row](const auto& entry) { return entry.first.first == row; });
    settings_[{row, 0}] = std::move(value);
    return 0;
  }
  for (const int ch : unit.channels) settings_[{row, ch}] = value;
  return 0;
}

// Erases the stored values instead of writing new ones, so later queries fall back to the canned
// or default reply. The masks set by *ESE and *SRE are separate fields and stay.
int Instrument::run_status_preset() {
  std::erase_if(settings_, [this](const auto& entry) {
    return is_status_filter(rows_[static_cast<std::size_t>(entry.first.first)].pattern.text());
  });
  return 0;
}

int Instrument::run_common(const ProgramUnit& unit, Replies& replies) {
  static constexpr std::array<CommonCommand, 14> kCommon{{
      {"*IDN", true, &Instrument::common_idn},
      {"*RST", false, &Instrument::common_rst},
      {"*CLS", false, &Instrument::common_cls},
      {"*ESR", true, &Instrument::common_esr},
      {"*ESE", false, &Instrument::common_ese_set},
      {"*ESE", true, &Instrument::common_ese_query},
      {"*SRE", false, &Instrument::common_sre_set},
      {"*SRE", true, &Instrument::common_sre_query},
      {"*STB", true, &Instrument::common_stb},
      {"*OPC", false, &Instrument::common_opc_set},
      {"*OPC", true, &Instrument::common_opc_query},
      {"*TST", true, &Instrument::common_tst},
      {"*TRG", false, &Instrument::common_trg},
      {"*WAI", false, &Instrument::common_wai},
  }};
  // Name and form must both match, so "*RST?" is an undefined header. The parser has already
  // upper-cased the name.
  for (const CommonCommand& command : kCommon)
    if (command.name == unit.common_name && command.query == unit.query)
      return (this->*command.run)(unit, replies);
  return scpi_error::kUndefinedHeader;
}

int Instrument::common_idn(const ProgramUnit&, Replies& replies) {
  replies.push_back(options_.manufacturer + ',' + options_.model + ',' + options_.serial + ',' +
                    options_.firmware);
  return 0;
}

// Drops settings and ends the runs, but keeps the canned replies, error queue, status registers,
// enable masks and trigger count. Rows added for unknown headers stay as well.
int Instrument::common_rst(const ProgramUnit&, Replies&) {
  settings_.clear();
  indexed_.clear();
  program_.stop();
  simulation_.reset();
  banks_.reset();
  return 0;
}

// The enable masks ese_ and sre_ are kept.
int Instrument::common_cls(const ProgramUnit&, Replies&) {
  esr_ = 0;
  errors_.clear();
  return 0;
}

int Instrument::common_esr(const ProgramUnit&, Replies& replies) {
  replies.push_back(std::to_string(esr_));
  // Reading clears the register, so a second query answers 0 unless a new event has come in
  // between.
  esr_ = 0;
  return 0;
}

int Instrument::read_register_value(const ProgramUnit& unit, uint8_t& target) {
  if (unit.parameters.empty()) return scpi_error::kMissingParameter;
  const std::string& text = unit.parameters[0].text;
  // Parsed as an int so that 256 or -1 is caught by the range check instead of wrapping into the
  // 8-bit target. The target is left unchanged on any error.
  int value = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
    return scpi_error::kIllegalParameterValue;
  target = static_cast<uint8_t>(value);
  return 0;
}

int Instrument::common_ese_set(const ProgramUnit& unit, Replies&) { return read_register_value(unit, ese_); }
int Instrument::common_sre_set(const ProgramUnit& unit, Replies&) { return read_register_value(unit, sre_); }

int Instrument::common_ese_query(const ProgramUnit&, Replies& replies) {
  replies.push_back(std::to_string(ese_));
  return 0;
}

int Instrument::common_sre_query(const ProgramUnit&, Replies& replies) {
  replies.push_back(std::to_string(sre_));
  return 0;
}

// Worked out afresh for each query, and reading it clears nothing. With an error queued, esr_,
// ese_ and sre_ all 0x20, bits 0x04 and 0x20 are set, the latter is enabled, and 0x40 joins them:
// the answer is 100.
uint8_t Instrument::status_byte() const {
  uint8_t stb = 0;
  if (!errors_.empty()) stb |= 0x04;
  if (esr_ & ese_) stb |= 0x20;
  // Must come after the other bits, since it summarises them. Bit 6 is masked out so that it
  // cannot enable itself.
  if (stb & sre_ & ~0x40) stb |= 0x40;
  return stb;
}

int Instrument::common_stb(const ProgramUnit&, Replies& replies) {
  replies.push_back(std::to_string(status_byte()));
  return 0;
}

int Instrument::common_opc_set(const ProgramUnit&, Replies&) {
  // The bit is set at once, without regard to a program or simulation run in progress.
  esr_ |= esr_bit::kOperationComplete;
  return 0;
}

int Instrument::common_opc_query(const ProgramUnit&, Replies& replies) {
  replies.emplace_back("1");
  return 0;
}

int Instrument::common_tst(const ProgramUnit&, Replies& replies) {
  replies.push_back(options_.self_test_result);
  return 0;
}

int Instrument::common_trg(const ProgramUnit&, Replies&) {
  // The count is not reset by *RST or *CLS.
  ++triggers_;
  return 0;
}

int Instrument::common_wai(const ProgramUnit&, Replies&) { return 0; }

}  // namespace vatolbo::emulator
