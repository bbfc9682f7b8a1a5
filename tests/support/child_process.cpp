#include "tests/support/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace vatolbo::test {

bool ChildEnd::ExitedWith(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string ChildEnd::Describe() const {
  if (!started) return "not started";
  if (!ended) return "no end within the limit";
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

ChildEnd WaitForChild(int pid, std::chrono::milliseconds limit) {
  ChildEnd end;
  if (pid <= 0) return end;
  end.started = true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const pid_t done = ::waitpid(pid, &end.status, WNOHANG);
    if (done == pid) {
      end.ended = true;
      return end;
    }
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  int ignored = 0;
  ::waitpid(pid, &ignored, 0);
  return end;
}

ChildEnd RunInChild(const std::function<int()>& body, std::chrono::milliseconds limit) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return WaitForChild(pid, limit);
}

ChildEnd RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return {};
  return WaitForChild(pid, limit);
}

}  // namespace vatolbo::test
