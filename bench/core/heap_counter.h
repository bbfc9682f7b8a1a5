// Live and peak heap bytes of the whole process: every malloc, calloc,
// realloc and aligned allocation, so operator new, BSTRs and SAFEARRAYs
// alike. Including this header in one benchmark binary replaces the C
// allocator's entry points with counting ones over glibc's own.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* p, size_t bytes);
void* __libc_memalign(size_t alignment, size_t bytes);
void __libc_free(void* p);
}

namespace heap_counter {

inline std::atomic<int64_t> live{0};
inline std::atomic<int64_t> peak{0};

inline void* Counted(void* p) {
  if (p == nullptr) return p;
  const int64_t now = live += static_cast<int64_t>(malloc_usable_size(p));
  int64_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return p;
}

inline void Uncount(void* p) {
  if (p != nullptr) live -= static_cast<int64_t>(malloc_usable_size(p));
}

// The peak above `base` reached while body runs.
template <class Body>
int64_t PeakDuring(Body&& body) {
  const int64_t base = live.load();
  peak = base;
  body();
  return peak.load() - base;
}

}  // namespace heap_counter

extern "C" {
void* malloc(size_t bytes) { return heap_counter::Counted(__libc_malloc(bytes)); }
void* calloc(size_t count, size_t bytes) { return heap_counter::Counted(__libc_calloc(count, bytes)); }
void* realloc(void* p, size_t bytes) {
  heap_counter::Uncount(p);
  void* moved = __libc_realloc(p, bytes);
  if (moved == nullptr && bytes != 0) return heap_counter::Counted(p), nullptr;  // p still held
  return heap_counter::Counted(moved);
}
void free(void* p) {
  heap_counter::Uncount(p);
  __libc_free(p);
}
void* memalign(size_t alignment, size_t bytes) { return heap_counter::Counted(__libc_memalign(alignment, bytes)); }
void* aligned_alloc(size_t alignment, size_t bytes) { return memalign(alignment, bytes); }
int posix_memalign(void** out, size_t alignment, size_t bytes) {
  void* p = memalign(alignment, bytes);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
}
