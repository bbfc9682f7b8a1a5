#include "platform/growing_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/built_at_load.h"

namespace {

// The mapping freed last, up to this size, is kept for the next storage
// that goes onto pages: its pages are there already, so replies of like
// sizes read in turn cost no page faults, as the heap's reuse spares
// smaller ones. Its size is kept in its first bytes.
constexpr std::size_t kKeptAtMost = std::size_t{32} << 20;
std::atomic<char*> kept{nullptr};

// MADV_POPULATE_WRITE, which older headers lack. A system that refuses it
// is not asked again.
constexpr int kPopulateWrite = 23;
std::atomic<bool> populateRefused{false};

std::size_t PageSize() {
  static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  (void)BuiltAtLoad<&PageSize>::kCalled;
  return page;
}

std::size_t RoundUpToPages(std::size_t bytes) {
  const std::size_t page = PageSize();
  return (bytes + page - 1) / page * page;
}

void Unmap(char* base) {
  if (base == nullptr) return;
  std::size_t mapped;
  std::memcpy(&mapped, base, sizeof mapped);
  ::munmap(base, mapped);
}

// Pages for at least `bytes` (whole pages): the kept mapping, grown in
// place when it is short, else new ones; null without memory. `present`:
// the bytes from the start whose pages are there already (the kept
// mapping's, which its last owner wrote).
char* NewPages(std::size_t bytes, std::size_t* mapped, std::size_t* present) {
  *present = 0;
  char* base = kept.exchange(nullptr);
  if (base != nullptr) {
    std::memcpy(mapped, base, sizeof *mapped);
    *present = *mapped;
    if (*mapped < bytes) {
      void* grown = ::mremap(base, *mapped, bytes, MREMAP_MAYMOVE);
      if (grown == MAP_FAILED) {
        ::munmap(base, *mapped);
        base = nullptr;
        *present = 0;
      } else {
        base = static_cast<char*>(grown);
        *mapped = bytes;
      }
    }
  }
  if (base == nullptr) {
    // Pages untouched cost nothing: a reservation is not counted as taken.
    void* pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    base = static_cast<char*>(pages);
    *mapped = bytes;
  }
  return base;
}

}  // namespace

void GrowingBytes::FreeStorage(char* base, std::size_t mapped) {
  if (mapped == 0) {
    std::free(base);
  } else if (mapped > kKeptAtMost) {
    ::munmap(base, mapped);
  } else {
    std::memcpy(base, &mapped, sizeof mapped);
    Unmap(kept.exchange(base));
  }
}

bool GrowingBytes::ResizeStorage(char** base, std::size_t* mapped, std::size_t bytes) {
  if (*mapped > 0) {
    // Pages move and the pages behind go back: nothing is copied.
    const std::size_t want = RoundUpToPages(std::max<std::size_t>(bytes, 1));
    if (want == *mapped) return true;
    void* moved = ::mremap(*base, *mapped, want, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return false;
    *base = static_cast<char*>(moved);
    *mapped = want;
    return true;
  }
  void* grown = std::realloc(*base, std::max<std::size_t>(bytes, 1));
  if (grown == nullptr) return false;
  *base = static_cast<char*>(grown);
  return true;
}

bool GrowingBytes::Resize(std::size_t size) {
  if (size > room_) {
    const std::size_t room = std::max(size, room_ * 2);
    char* base = base_;
    std::size_t mapped = mapped_;
    if (mapped == 0 && room >= kOnPagesFrom) {
      // Onto pages of their own, the few bytes so far copied once.
      const std::size_t want = RoundUpToPages(room);
      if (want < room) return false;  // past the address space
      const std::size_t reserve = RoundUpToPages(reserve_);
      std::size_t present = 0;
      base = reserve > want ? NewPages(reserve, &mapped, &present) : nullptr;
      if (base == nullptr) base = NewPages(want, &mapped, &present);
      if (base == nullptr) return false;
      if (size_ > 0) std::memcpy(base, base_, size_);
      std::free(base_);
      present_ = std::max(present, size_);
    } else if (!ResizeStorage(&base, &mapped, room)) {
      return false;
    }
    base_ = base;
    mapped_ = mapped;
    room_ = mapped > 0 ? mapped : room;
  }
  size_ = size;
  return true;
}

bool GrowingBytes::ResizeToWrite(std::size_t size) {
  if (!Resize(size)) return false;
  if (mapped_ == 0 || size <= present_) return true;
  // Whole pages past those present: a page partly written is there already.
  const std::size_t first = RoundUpToPages(present_);
  const std::size_t end = RoundUpToPages(size);
  if (end > first && !populateRefused.load(std::memory_order_relaxed) &&
      ::madvise(base_ + first, end - first, kPopulateWrite) != 0 && errno == EINVAL)
    populateRefused.store(true, std::memory_order_relaxed);  // the writes fault as before
  present_ = size;  // about to be written either way
  return true;
}

void GrowingBytes::Trim(std::size_t size) {
  size_ = std::min(size_, size);
  if (mapped_ == 0 || RoundUpToPages(std::max<std::size_t>(size, 1)) >= mapped_) return;
  char* base = base_;
  std::size_t mapped = mapped_;
  if (!ResizeStorage(&base, &mapped, size)) return;  // the room stays
  base_ = base;
  room_ = mapped_ = mapped;
  present_ = std::min(present_, mapped);
}
