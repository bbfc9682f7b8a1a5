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
  int status = 0;      // as waitpid gives it
  bool ExitedWith(int code) const;
  std::string Describe() const;  // "exit 0", "signal 11", "no end within the limit", ...
};

// Waits for `pid` until `limit` has passed, then kills it.
ChildEnd WaitForChild(int pid, std::chrono::milliseconds limit);

// Runs `body` in a child made by fork; the child ends with _exit(body()).
ChildEnd RunInChild(const std::function<int()>& body, std::chrono::milliseconds limit);

// Runs the program argv[0] with its arguments.
ChildEnd RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace vatolbo::test
