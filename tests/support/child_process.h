// Work run in another process, so that a crash or a hang there ends only
// that process: the caller waits for it and reads how it ended. A child is
// taken as hung once neither it nor any process under it has run at all
// for kHangLimit: load slows a child, it never stops it, so only a hang
// ends a wait early, however busy the machine. The test's own time limit
// (tests/support/test_watchdog.h) bounds the whole.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/process_tree.h"

namespace vatolbo::test {

struct ChildEnd {
  bool started = false;
  bool ended = false;  // false: hung, then killed
  std::chrono::seconds hang{0};  // how long it did not run, when hung
  // Killed early: its threads all waited on locks of the sanitizer's
  // runtime, one of which another thread of the parent held when it forked
  // (that runtime's allocator is not safe across fork).
  bool sanitizerLocked = false;
  int status = 0;  // as waitpid gives it
  // For a hung child: where its threads were (their stacks, when gdb is
  // there to read them).
  std::string stacks;
  bool ExitedWith(int code) const;
  std::string Describe() const;  // "exit 0", "signal 11", "hung: ...", ...
};

// Whether WaitForChild tells a child left waiting on the sanitizer's
// runtime from one that hangs: always without a sanitizer, and with one
// whose runtime is a shared library (gcc's).
bool SanitizerWaitsRecognised();

// A child whose tree has not run at all for this long is hung.
constexpr std::chrono::seconds kHangLimit{VATOLBO_HANG_SECONDS};

// Waits for `pid` to end; kills it once it is hung (`hang` for the tests
// of this wait). A child made by fork ends when its parent does.
ChildEnd WaitForChild(int pid, std::chrono::seconds hang = kHangLimit);

// Runs `body` in a child made by fork; the child ends with _exit(body()).
ChildEnd RunInChild(const std::function<int()>& body, std::chrono::seconds hang = kHangLimit);

// Runs the program argv[0] with its arguments, in this process's
// environment with the "NAME=value" variables of `environment` in place.
ChildEnd RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

// A child forked at construction, before the caller starts any thread, that
// waits for Run's text (a resource name, say) and ends with _exit(body(text)).
// So the child starts single-threaded whatever the parent runs meanwhile.
class ForkedChild {
 public:
  explicit ForkedChild(std::function<int(const std::string&)> body);
  ~ForkedChild();
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  ChildEnd Run(const std::string& text);

 private:
  int pid_ = -1;
  int toChild_ = -1;
};

}  // namespace vatolbo::test
