// Test fixture: the SCPI instrument emulator running in-process on a
// loopback ephemeral port, stopped on destruction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/emulator/emulator.h"

namespace vatolbo::test {

class RunningEmulator {
 public:
  explicit RunningEmulator(emulator::EmulatorOptions options = {});
  ~RunningEmulator();
  RunningEmulator(const RunningEmulator&) = delete;
  RunningEmulator& operator=(const RunningEmulator&) = delete;

  emulator::Emulator& control() { return emulator_; }
  emulator::Emulator* operator->() { return &emulator_; }

  uint16_t port() const { return emulator_.port(); }
  // "TCPIP0::127.0.0.1::<port>::SOCKET"
  std::string resource() const { return emulator_.resource_name(); }
  // Every message received so far, without its terminator.
  std::vector<std::string> commands() const { return emulator_.received_commands(); }

 private:
  emulator::Emulator emulator_;
};

}  // namespace vatolbo::test
