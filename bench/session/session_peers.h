// The peers of the session benchmarks, each in its own process: the
// minimal server, which answers the identification, the queries of the
// measured members and their anchors, the endless peer, whose one reply
// never ends, and the emulator (one "VOLT" setting). All are forked by main
// before anything else runs.
#pragma once

#include <cstdint>
#include <string>

#include "bench/double_list_text.h"
#include "bench/peer_process.h"
#include "bench/text_samples.h"
#include "tests/support/running_emulator.h"

namespace session_bench {

inline constexpr char kVoltQuery[] = "VOLT? (@1)";
inline constexpr char kVoltAnswer[] = "230.5\n";

// The user data of waveform bank number 5 (the item Bank4), and the query
// that reads it.
inline constexpr int64_t kBlockBytes = int64_t{16} << 20;
inline constexpr char kBlockQuery[] = ":WAVE:DATA:ARB? 5";
inline constexpr char kBlockBank[] = "Bank4";

// "TEXT?" answers kTextBytes of printable ASCII and a line feed.
inline constexpr int64_t kTextBytes = int64_t{64} << 20;
inline constexpr char kTextQuery[] = "TEXT?";

// "ENDLESS?" answers '1' bytes without end (the endless peer).
inline constexpr char kEndlessQuery[] = "ENDLESS?";

// Every "FETC:" query answers kFetchCount doubles; "LIST<n>?" n of them.
inline constexpr int64_t kFetchCount = 100000;
inline std::string ListQuery(int64_t count) { return "LIST" + std::to_string(count) + "?"; }
inline constexpr int64_t kListCounts[] = {1000, kFetchCount, 1000000};

inline bench::PeerProcess& MinimalPeer() {
  static bench::PeerProcess peer([](const std::function<void(uint16_t)>& report) {
    bench::MinimalAnswers answers;
    answers.other = kVoltAnswer;
    answers.byPrefix.emplace_back("*IDN?", "Varndel,TOL1000BO,0,1.0\n");
    answers.byPrefix.emplace_back(kBlockQuery, bench::BlockReply(kBlockBytes));
    answers.byPrefix.emplace_back("FETC:", bench::DoubleListText(kFetchCount) + "\n");
    answers.byPrefix.emplace_back(kTextQuery, bench::AsciiText(kTextBytes) + "\n");
    for (const int64_t count : kListCounts)
      answers.byPrefix.emplace_back(ListQuery(count), bench::DoubleListText(count) + "\n");
    bench::ServeMinimal(report, answers);
  });
  return peer;
}

inline bench::PeerProcess& EndlessPeer() {
  static bench::PeerProcess peer([](const std::function<void(uint16_t)>& report) {
    bench::MinimalAnswers answers;
    answers.other = kVoltAnswer;
    answers.byPrefix.emplace_back("*IDN?", "Varndel,TOL1000BO,0,1.0\n");
    bench::ServeEndless(report, answers, kEndlessQuery);
  });
  return peer;
}

inline bench::PeerProcess& EmulatorPeer() {
  static bench::PeerProcess peer([](const std::function<void(uint16_t)>& report) {
    static vatolbo::test::RunningEmulator emulator;
    emulator.control().set_setting("VOLT", 1, "230.5");
    report(emulator.port());
  });
  return peer;
}

}  // namespace session_bench
