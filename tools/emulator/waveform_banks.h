// The emulated waveform banks 1 to 257: each holds a sine, a peak-clipped
// sine (its crest factor), an IEC-clipped one (its clip factor) or a user
// waveform of 16-bit points, most significant byte first, set point by
// point or as one definite-length block. A bank answers the kind it was
// last given.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/emulator/command_table.h"
#include "tools/emulator/program_parser.h"

namespace vatolbo::emulator {

class WaveformBanks {
 public:
  static constexpr int kFirstBank = 1;
  static constexpr int kLastBank = 257;
  // Points a single point command may name: 0 to kMaxPoint.
  static constexpr int kMaxPoint = 65535;

  // Runs one unit of a bank command kind (command_table.h); returns a SCPI
  // error code or 0.
  int run(CommandKind kind, const ProgramUnit& unit, std::vector<std::string>& replies);
  // Every bank back to a sine without user data.
  void reset();

 private:
  enum class Kind { Sine, Clip, IecClip, User };
  struct Bank {
    Kind kind = Kind::Sine;
    std::string crest_factor = "1.41";
    std::string clip_factor = "0";
    std::string data;  // the user waveform's bytes
  };

  int run_set(CommandKind kind, Bank& bank, const ProgramUnit& unit);
  int run_query(CommandKind kind, const Bank& bank, const ProgramUnit& unit,
                std::vector<std::string>& replies);

  std::array<Bank, kLastBank> banks_{};
};

}  // namespace vatolbo::emulator
