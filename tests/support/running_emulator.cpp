/*
 * Asks for port 0, so the system picks a free port for each fixture.
 */
#include "tests/support/running_emulator.h"

namespace vatolbo::test {

RunningEmulator::RunningEmulator(emulator::EmulatorOptions options) : emulator_(std::move(options)) {
  emulator_.start("127.0.0.1", 0);
}

RunningEmulator::~RunningEmulator() { emulator_.stop(); }

}  // namespace vatolbo::test
