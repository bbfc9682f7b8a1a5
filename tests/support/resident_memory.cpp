/*
 * Reads the process's resident size and its peak from /proc, and the calling thread's minor page
 * faults, to show what a callback cost in memory.
 */
#include "tests/support/resident_memory.h"

#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <string>

namespace vatolbo::test {

namespace {

// stoll skips the blanks before the number and stops at the unit; -1 means no such line.
int64_t StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key)));
  return -1;
}

}  // namespace

int64_t ResidentKb() { return StatusKb("VmRSS:"); }
int64_t PeakResidentKb() { return StatusKb("VmHWM:"); }
bool ResetPeakResident() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

int64_t MinorFaultsOfThisThread() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

MemoryUse MemoryUseOf(const std::function<void()>& call) {
  const int64_t before = ResidentKb();
  const bool reset = ResetPeakResident();
  const int64_t faults = MinorFaultsOfThisThread();
  call();
  MemoryUse use;
  // Read before PeakResidentKb, whose file reading could add faults of its own.
  use.faults = MinorFaultsOfThisThread() - faults;
  // Without a reset the peak may predate the call, so the field keeps its default.
  if (reset && before >= 0) use.peakGrowthKb = PeakResidentKb() - before;
  return use;
}

}  // namespace vatolbo::test
