// The emulated line abnormality simulation. A run repeats its disturbance
// the set number of times; each execution-state query finishes one
// repetition, so a client that polls sees the whole run without a clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vatolbo::emulator {

class SimulationRun {
 public:
  // Starts over; fewer than one repetition runs one.
  void start(int64_t repetitions);
  // "RUN" (starts over) or "STOP", in any case; false for any other word.
  bool command(std::string_view word, int64_t repetitions);
  // "RUN" or "STOP".
  std::string state_word() const;
  // "RUN,n" while repetition n of the run goes on, then "STOP,n" with the
  // repetitions done; "STOP,0" before any run.
  std::string report_and_advance();
  void stop() { running_ = false; }
  // Back to the state before any run.
  void reset();

 private:
  bool running_ = false;
  int64_t repetitions_ = 1;
  int64_t done_ = 0;
};

}  // namespace vatolbo::emulator
