/*
 * Keeps the state, repetition and step of a run that moves only when it is commanded or polled.
 * start() and stop() set all three together, so a stopped run has repetition 0 and step -1.
 * command() turns words into these changes, and report_and_advance() steps the run and ends it
 * through stop().
 */
#include "tools/emulator/program_run.h"

#include <algorithm>

#include "tools/emulator/text.h"

namespace vatolbo::emulator {

void ProgramRun::start(const Range& range) {
  range_ = range;
  range_.last = std::max(range.last, range.first);
  range_.repetitions = std::max<int64_t>(range.repetitions, 1);
  state_ = State::Run;
  repetition_ = 1;
  step_ = range_.first;
}

bool ProgramRun::command(std::string_view word, const Range& range) {
  const std::string w = upper(word);
  if (w == "RUN") {
    start(range);
  } else if (w == "STOP") {
    stop();
  } else if (w == "PAUS") {
    if (state_ == State::Run) state_ = State::Pause;
  } else if (w == "CONT") {
    if (state_ == State::Pause) state_ = State::Run;
  } else {
    return false;
  }
  return true;
}

std::string ProgramRun::state_word() const {
  switch (state_) {
    case State::Run: return "RUN";
    case State::Pause: return "PAUS";
    case State::Stop: break;
  }
  return "STOP";
}

std::string ProgramRun::report_and_advance() {
  if (state_ == State::Stop) return "STOP,0,0,-1";
  std::string report = state_word() + ",0," + std::to_string(repetition_) + ',' + std::to_string(step_);
  // A paused run repeats its step, since ++step_ is evaluated only in state Run. Steps 1 to 2 with
  // two repetitions report 1,1 then 1,2 then 2,1 then 2,2 before STOP.
  if (state_ == State::Run && ++step_ > range_.last) {
    step_ = range_.first;
    if (++repetition_ > range_.repetitions) stop();
  }
  return report;
}

void ProgramRun::stop() {
  state_ = State::Stop;
  repetition_ = 0;
  step_ = -1;
}

}  // namespace vatolbo::emulator
