// pyvisa with its pure-Python backend as one more client of the same peer:
// /usr/bin/python3 runs pyvisa_query.py in a process of its own, which
// runs batches of the query on request, so that its batches take turns
// with the others. Not available when Debian's python3-pyvisa and
// python3-pyvisa-py are not installed (scripts/bench-deps.sh).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/cpu_pin.h"
#include "bench/interleave.h"

namespace bench {

class PyvisaClient {
 public:
  PyvisaClient(const std::string& resource, const std::string& query) {
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "pyvisa_query.py").string();
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0) return;
    if (::pipe(fromChild) != 0) {
      ::close(toChild[0]);
      ::close(toChild[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(toChild[0], 0);
      ::dup2(fromChild[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, 2);
      for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
      ::execl("/usr/bin/python3", "python3", script.c_str(), resource.c_str(), query.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    to_ = toChild[1];
    from_ = ::fdopen(fromChild[0], "r");
    char line[64] = {};
    ready_ = pid_ > 0 && from_ != nullptr && std::fgets(line, sizeof line, from_) != nullptr &&
             std::strncmp(line, "ready", 5) == 0;
    if (ready_) FollowPinning(pid_);
  }
  ~PyvisaClient() {
    if (to_ >= 0) ::close(to_);
    if (from_ != nullptr) std::fclose(from_);
    if (pid_ <= 0) return;
    ForgetPinning(pid_);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  PyvisaClient(const PyvisaClient&) = delete;
  PyvisaClient& operator=(const PyvisaClient&) = delete;

  bool ready() const { return ready_; }

  // A batch timed by the Python process itself: wall and process CPU.
  Batch AsBatch() {
    return [this](int count, BatchTimes& times) {
      const std::string request = std::to_string(count) + "\n";
      char line[128] = {};
      return ready_ && ::write(to_, request.data(), request.size()) == static_cast<ssize_t>(request.size()) &&
             std::fgets(line, sizeof line, from_) != nullptr &&
             std::sscanf(line, "%lf %lf", &times.wall, &times.cpu) == 2;
    };
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  FILE* from_ = nullptr;
  bool ready_ = false;
};

}  // namespace bench
