// How far the heap in use rose while a call ran: the allocator's own count
// of the bytes handed out and not yet freed (under the address sanitizer its
// count, else glibc's), sampled from another thread. Unlike the resident
// size it is not blurred by memory an allocator keeps after a free or by the
// sanitizer's quarantine, and it sees storage that grew and was freed again
// within the call.
#pragma once

#include <cstdint>
#include <functional>

namespace vatolbo::test {

// The bytes in use on the heap now.
int64_t HeapInUse();

// The most the heap in use rose above its level at the start while `call`
// ran (0 when it never rose).
int64_t PeakHeapGrowthDuring(const std::function<void()>& call);

}  // namespace vatolbo::test
