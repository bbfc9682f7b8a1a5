/*
 * Counts the finished repetitions of a run that moves on only when polled. start() clears the
 * count, stop() keeps it for the next report, and reset() clears it again.
 */
#include "tools/emulator/simulation_run.h"

#include <algorithm>

#include "tools/emulator/text.h"

namespace vatolbo::emulator {

void SimulationRun::start(int64_t repetitions) {
  repetitions_ = std::max<int64_t>(repetitions, 1);
  done_ = 0;
  running_ = true;
}

bool SimulationRun::command(std::string_view word, int64_t repetitions) {
  const std::string w = upper(word);
  if (w == "RUN") {
    start(repetitions);
  } else if (w == "STOP") {
    stop();
  } else {
    return false;
  }
  return true;
}

std::string SimulationRun::state_word() const { return running_ ? "RUN" : "STOP"; }

std::string SimulationRun::report_and_advance() {
  // Two repetitions answer RUN,1 then RUN,2 then STOP,2, so state_word() still says RUN until that
  // third poll.
  if (running_ && done_ < repetitions_) {
    ++done_;
    return "RUN," + std::to_string(done_);
  }
  running_ = false;
  return "STOP," + std::to_string(done_);
}

void SimulationRun::reset() {
  running_ = false;
  repetitions_ = 1;
  done_ = 0;
}

}  // namespace vatolbo::emulator
