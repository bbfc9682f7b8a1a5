// What the process holds in memory as the system counts it: the resident
// size, its peak (which a test may reset to the resident size), and the
// page faults a thread took. Unlike the heap's count it sees pages mapped
// outside the allocator and memory a call filled but never used.
#pragma once

#include <cstdint>
#include <functional>

namespace vatolbo::test {

// KiB resident now, and at the peak since the last reset (-1 unknown).
int64_t ResidentKb();
int64_t PeakResidentKb();
// The peak becomes the resident size now; false when the system refuses.
bool ResetPeakResident();
// The minor page faults the calling thread took so far: one per page it
// touched first, whatever wrote it.
int64_t MinorFaultsOfThisThread();

// What `call` made resident and touched.
struct MemoryUse {
  int64_t peakGrowthKb = -1;  // the most resident above the start; -1 unknown
  int64_t faults = 0;         // pages the calling thread touched first
};
MemoryUse MemoryUseOf(const std::function<void()>& call);

}  // namespace vatolbo::test
