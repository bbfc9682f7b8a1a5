// Work run in another process, so that a crash or a hang there ends only
// that process: the caller waits for it with a time limit and reads how it
// ended.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vatolbo::test {

struct ChildEnd {
  bool started = false;
  bool ended = false;  // false: still running at the limit, then killed
  // Killed early: its threads all waited on locks of the sanitizer's
  // runtime, one of which another thread of the parent held when it forked
  // (that runtime's allocator is not safe across fork).
  bool sanitizerLocked = false;
  int status = 0;  // as waitpid gives it
  // For a child that did not end: where its threads were (their stacks,
  // when gdb is there to read them).
  std::string stacks;
  bool ExitedWith(int code) const;
  std::string Describe() const;  // "exit 0", "signal 11", "no end within the limit", ...
};

// Whether WaitForChild tells a child left waiting on the sanitizer's
// runtime from one that hangs: always without a sanitizer, and with one
// whose runtime is a shared library (gcc's).
bool SanitizerWaitsRecognised();

// Waits for `pid` until `limit` has passed, then kills it. A child made by
// fork ends when its parent does.
ChildEnd WaitForChild(int pid, std::chrono::milliseconds limit);

// Runs `body` in a child made by fork; the child ends with _exit(body()).
ChildEnd RunInChild(const std::function<int()>& body, std::chrono::milliseconds limit);

// Runs the program argv[0] with its arguments, in this process's
// environment with the "NAME=value" variables of `environment` in place.
ChildEnd RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                    const std::vector<std::string>& environment = {});

// A child forked at construction, before the caller starts any thread, that
// waits for Run's text (a resource name, say) and ends with _exit(body(text)).
// So the child starts single-threaded whatever the parent runs meanwhile.
class ForkedChild {
 public:
  explicit ForkedChild(std::function<int(const std::string&)> body);
  ~ForkedChild();
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  ChildEnd Run(const std::string& text, std::chrono::milliseconds limit);

 private:
  int pid_ = -1;
  int toChild_ = -1;
};

}  // namespace vatolbo::test
