// The emulated sequence run. A run goes from the first to the last step and
// starts over until its repetitions are done; each execution-state query
// reports the step now running and moves the run on by one step, so a
// client that polls sees the whole run without a clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vatolbo::emulator {

class ProgramRun {
 public:
  // The steps and repetitions a run covers; a last step before the first
  // runs the first step alone, fewer than one repetition runs one.
  struct Range {
    int64_t first = 0;
    int64_t last = 0;
    int64_t repetitions = 1;
  };

  void start(const Range& range);
  // "RUN" (starts over), "STOP", "PAUS" (a running program), "CONT" (a
  // paused one), in any case; false for any other word.
  bool command(std::string_view word, const Range& range);
  // "RUN", "PAUS" or "STOP".
  std::string state_word() const;
  // "state,elapsed,repetition,step": "STOP,0,0,-1" when no program runs.
  std::string report_and_advance();
  void stop();

 private:
  enum class State { Stop, Run, Pause };
  State state_ = State::Stop;
  Range range_;
  int64_t repetition_ = 0;
  int64_t step_ = -1;
};

}  // namespace vatolbo::emulator
