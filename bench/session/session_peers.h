// The peers of the session benchmarks, each in its own process: the
// emulator (one "VOLT" setting and two block queries set up) and the
// minimal server. Both are forked by main before anything else runs. The
// benchmarks leave their target rows here for main to print.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/peer_process.h"
#include "tests/support/running_emulator.h"
#include "tools/emulator/fault.h"

namespace session_bench {

inline constexpr char kVoltQuery[] = "VOLT? (@1)";
inline constexpr char kVoltAnswer[] = "230.5\n";

// The emulator's block queries: "SMALL?" answers 1 MiB, "LARGE?" 16 MiB.
inline std::string EmulatorBlockQuery(int64_t bytes) { return bytes < (int64_t{4} << 20) ? "SMALL?" : "LARGE?"; }
inline std::string MinimalBlockQuery(int64_t bytes) { return "BLOCK? " + std::to_string(bytes); }

inline bench::PeerProcess& EmulatorPeer() {
  static bench::PeerProcess peer([](const std::function<void(uint16_t)>& report) {
    static vatolbo::test::RunningEmulator emulator;
    emulator.control().set_setting("VOLT", 1, "230.5");
    for (const int64_t bytes : {int64_t{1} << 20, int64_t{16} << 20}) {
      auto rule = vatolbo::emulator::fault::raw_reply(EmulatorBlockQuery(bytes), bench::BlockReply(bytes));
      rule.times = -1;
      emulator.control().add_fault(rule);
    }
    report(emulator.port());
  });
  return peer;
}

inline bench::PeerProcess& MinimalPeer() {
  static bench::PeerProcess peer(
      [](const std::function<void(uint16_t)>& report) { bench::ServeMinimal(report, kVoltAnswer); });
  return peer;
}

// "table: ..." lines, printed by main after the benchmarks.
inline std::vector<std::string>& TableRows() {
  static std::vector<std::string> rows;
  return rows;
}

}  // namespace session_bench
