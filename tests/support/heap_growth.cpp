/*
 * Reads the allocator's count of live bytes and finds its highest rise while a callback runs. The
 * callback stays on the caller's thread while a second one samples about every millisecond. A rise
 * and fall between two samples goes unseen.
 */
#include "tests/support/heap_growth.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define VATOLBO_HEAP_BY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VATOLBO_HEAP_BY_SANITIZER 1
#endif
#endif

#ifdef VATOLBO_HEAP_BY_SANITIZER
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vatolbo::test {

int64_t HeapInUse() {
#ifdef VATOLBO_HEAP_BY_SANITIZER
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  // Blocks glibc maps on their own are counted in hblkhd, not in uordblks, so the sum is needed.
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}

int64_t PeakHeapGrowthDuring(const std::function<void()>& call) {
  const int64_t start = HeapInUse();
  std::atomic<int64_t> peak{start};
  std::atomic<bool> done{false};
  std::thread sampler([&] {
    while (!done.load()) {
      const int64_t now = HeapInUse();
      int64_t seen = peak.load();
      while (now > seen && !peak.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  call();
  done = true;
  sampler.join();
  // The last reading catches storage still held at the end that no sample saw.
  return std::max<int64_t>(0, std::max(peak.load(), HeapInUse()) - start);
}

}  // namespace vatolbo::test
