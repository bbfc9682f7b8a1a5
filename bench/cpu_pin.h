// Where the benchmarks run. By default the client and every peer process
// share one CPU: a wake-up on another CPU costs tens of microseconds on a
// VM and makes a round trip bimodal. The CPU is $VATOLBO_BENCH_CPU, or
// else the allowed CPU that was idlest over a short sample. Unpinned, all
// of them may run on every CPU the program was allowed at its start.
#pragma once

#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// The CPUs the program may use, as it started.
inline const cpu_set_t& AllowedCpus() {
  static const cpu_set_t allowed = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) CPU_SET(0, &set);
    return set;
  }();
  return allowed;
}

// Idle ticks of each CPU, by number, from /proc/stat.
inline std::vector<long long> IdleTicks() {
  std::vector<long long> idle;
  FILE* stat = std::fopen("/proc/stat", "r");
  if (stat == nullptr) return idle;
  char line[512];
  while (std::fgets(line, sizeof line, stat) != nullptr) {
    int cpu = 0;
    long long user, nice, system, idleTicks, iowait;
    if (std::sscanf(line, "cpu%d %lld %lld %lld %lld %lld", &cpu, &user, &nice, &system, &idleTicks,
                    &iowait) != 6)
      continue;
    if (cpu >= static_cast<int>(idle.size())) idle.resize(static_cast<size_t>(cpu) + 1, 0);
    idle[static_cast<size_t>(cpu)] = idleTicks + iowait;
  }
  std::fclose(stat);
  return idle;
}

inline int BenchCpu() {
  static const int cpu = [] {
    const cpu_set_t& allowed = AllowedCpus();
    if (const char* chosen = std::getenv("VATOLBO_BENCH_CPU"); chosen != nullptr && *chosen != '\0') {
      const int n = std::atoi(chosen);
      if (n >= 0 && n < CPU_SETSIZE && CPU_ISSET(n, &allowed)) return n;
    }
    const std::vector<long long> before = IdleTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::vector<long long> after = IdleTicks();
    int best = -1;
    long long bestIdle = -1;
    for (int n = 0; n < CPU_SETSIZE; ++n) {
      if (!CPU_ISSET(n, &allowed)) continue;
      const auto i = static_cast<size_t>(n);
      const long long idle = i < before.size() && i < after.size() ? after[i] - before[i] : 0;
      if (best < 0 || idle > bestIdle) best = n, bestIdle = idle;
    }
    return best < 0 ? 0 : best;
  }();
  return cpu;
}

// The processes that serve the client (peers, another client): their
// threads follow the client's pinning.
inline std::vector<pid_t>& PinnedProcesses() {
  static std::vector<pid_t> pids;
  return pids;
}

inline void FollowPinning(pid_t pid) {
  if (pid > 0) PinnedProcesses().push_back(pid);
}

inline void ForgetPinning(pid_t pid) { std::erase(PinnedProcesses(), pid); }

// Pins (or unpins) the calling thread, the threads it starts from now on,
// and every thread of the following processes.
inline void SetPinning(bool pinned) {
  cpu_set_t set = AllowedCpus();
  if (pinned) {
    CPU_ZERO(&set);
    CPU_SET(BenchCpu(), &set);
  }
  ::sched_setaffinity(0, sizeof set, &set);
  for (const pid_t pid : PinnedProcesses()) {
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
      ::sched_setaffinity(static_cast<pid_t>(std::atoi(task.path().filename().c_str())), sizeof set, &set);
  }
}

// One benchmark body's pinning; pinned again after it.
class PinningScope {
 public:
  explicit PinningScope(bool pinned) { SetPinning(pinned); }
  ~PinningScope() { SetPinning(true); }
  PinningScope(const PinningScope&) = delete;
  PinningScope& operator=(const PinningScope&) = delete;
};

// Pins the program by default and says where, once per program.
inline void PinByDefault() {
  SetPinning(true);
  std::printf("client and peers pinned to CPU %d (VATOLBO_BENCH_CPU chooses another)\n", BenchCpu());
  std::fflush(stdout);
}

}  // namespace bench
