// The emulated instrument's state and its SCPI engine: settings per header
// and channel, canned replies, the error queue and the IEEE 488.2 status
// registers. Not synchronised; the server serialises access.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "tools/emulator/command_table.h"
#include "tools/emulator/header_pattern.h"
#include "tools/emulator/program_parser.h"
#include "tools/emulator/program_run.h"
#include "tools/emulator/simulation_run.h"
#include "tools/emulator/value.h"
#include "tools/emulator/waveform_banks.h"

namespace vatolbo::emulator {

struct InstrumentOptions {
  std::string manufacturer = "Varndel";
  std::string model = "TOL1000BO";
  std::string serial = "SN000001";
  std::string firmware = "1.0";
  std::string self_test_result = "0";
  // Unknown headers become settings of their own instead of errors.
  bool accept_unknown_headers = false;
  std::size_t error_queue_length = 30;
};

class Instrument {
 public:
  explicit Instrument(InstrumentOptions options);

  struct Outcome {
    std::string reply;  // the replies joined by ';', without terminator
    bool has_reply = false;
    std::vector<std::string> keys;  // command keys of the executed units
  };

  // Runs one program message (terminator removed).
  Outcome execute(std::string_view message);
  // A message too long to keep: queued as -223 "Too much data".
  void reject_oversized_message();

  // The key a unit with this header gets ("VOLT?", "*IDN?", "SOUR:VOLT 5"
  // all work; parameters are ignored). Faults match commands by key.
  std::string command_key(std::string_view header);

  void add_command(const CommandDef& def);
  // Throws std::invalid_argument for a header no row matches.
  void set_canned(std::string_view header, std::string_view parameter, int channel, Value value);
  void set_setting(std::string_view header, int channel, Value value);
  std::optional<Value> setting(std::string_view header, int channel);

  void set_event_status(uint8_t bits) { esr_ |= bits; }
  uint8_t event_status() const { return esr_; }
  void push_error(int code, std::string_view text);
  std::vector<std::string> errors() const { return {errors_.begin(), errors_.end()}; }
  int trigger_count() const { return triggers_; }

 private:
  struct Row {
    HeaderPattern pattern;
    CommandKind kind;
    std::string default_reply;
  };
  using Replies = std::vector<std::string>;
  struct CommonCommand;

  int find_row(const std::vector<std::string>& nodes);
  int require_row(std::string_view header);
  std::string unit_key(const ProgramUnit& unit, int row) const;

  int run_unit(const ProgramUnit& unit, Replies& replies, std::string& key);
  int run_common(const ProgramUnit& unit, Replies& replies);
  int run_query(int row, const ProgramUnit& unit, Replies& replies);
  int run_set(int row, const ProgramUnit& unit);
  int run_status_preset();
  std::string value_for(int row, const std::string& parameter, int channel) const;
  int run_indexed_query(int row, const ProgramUnit& unit, Replies& replies);
  int run_indexed_set(int row, const ProgramUnit& unit);
  int run_program(int row, const ProgramUnit& unit, Replies& replies);
  ProgramRun::Range program_range();
  int run_simulation(int row, const ProgramUnit& unit, Replies& replies);
  int64_t setting_number(std::string_view header, int64_t fallback);
  uint8_t status_byte() const;

  int common_idn(const ProgramUnit&, Replies&);
  int common_rst(const ProgramUnit&, Replies&);
  int common_cls(const ProgramUnit&, Replies&);
  int common_esr(const ProgramUnit&, Replies&);
  int common_ese_set(const ProgramUnit&, Replies&);
  int common_ese_query(const ProgramUnit&, Replies&);
  int common_sre_set(const ProgramUnit&, Replies&);
  int common_sre_query(const ProgramUnit&, Replies&);
  int common_stb(const ProgramUnit&, Replies&);
  int common_opc_set(const ProgramUnit&, Replies&);
  int common_opc_query(const ProgramUnit&, Replies&);
  int common_tst(const ProgramUnit&, Replies&);
  int common_trg(const ProgramUnit&, Replies&);
  int common_wai(const ProgramUnit&, Replies&);
  int read_register_value(const ProgramUnit& unit, uint8_t& target);

  InstrumentOptions options_;
  std::vector<Row> rows_;
  std::unordered_map<std::string, int> row_cache_;
  std::map<std::pair<int, int>, Value> settings_;
  // Indexed settings: row, number (upper case), channel.
  std::map<std::tuple<int, std::string, int>, Value> indexed_;
  std::map<std::tuple<int, std::string, int>, Value> canned_;
  std::deque<std::string> errors_;
  uint8_t esr_ = 0;
  uint8_t ese_ = 0;
  uint8_t sre_ = 0;
  int triggers_ = 0;
  ProgramRun program_;
  SimulationRun simulation_;
  WaveformBanks banks_;
};

}  // namespace vatolbo::emulator
