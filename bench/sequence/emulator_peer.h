// The peer of the sequence benchmarks: the instrument emulator in a process
// of its own, forked by main before anything else runs. The emulator logs
// every message it receives; the peer empties that log now and then.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "bench/peer_process.h"
#include "tests/support/running_emulator.h"

namespace sequence_bench {

inline bench::PeerProcess& EmulatorPeer() {
  static bench::PeerProcess peer([](const std::function<void(uint16_t)>& report) {
    static vatolbo::test::RunningEmulator emulator;
    report(emulator.port());
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      emulator->clear_received();
    }
  });
  return peer;
}

}  // namespace sequence_bench
