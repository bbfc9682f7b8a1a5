// The anchor of the string-read rows: a raw client that asks for the text
// reply, receives it a piece at a time into a buffer it keeps and widens
// each piece into a fresh UTF-16 string, in a plain loop. The string's
// memory is taken as a plain program takes it (malloc), or asked for huge
// pages; a row keeps whichever of the two is faster as its anchor.
#pragma once

#include <sys/mman.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "bench/interleave.h"
#include "bench/raw_socket.h"

namespace session_bench {

enum class UnitMemory { kPlain, kHuge };

// A fresh string's units, freed with it.
class FreshUnits {
 public:
  FreshUnits() = default;
  FreshUnits(const FreshUnits&) = delete;
  FreshUnits& operator=(const FreshUnits&) = delete;
  ~FreshUnits() {
    if (units_ == nullptr) return;
    if (memory_ == UnitMemory::kHuge) {
      ::munmap(units_, bytes_);
    } else {
      std::free(units_);
    }
  }
  bool Make(size_t count, UnitMemory memory) {
    memory_ = memory;
    bytes_ = count * sizeof(char16_t);
    if (memory == UnitMemory::kPlain) {
      units_ = static_cast<char16_t*>(std::malloc(bytes_));
      return units_ != nullptr;
    }
    void* pages = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return false;
    ::madvise(pages, bytes_, MADV_HUGEPAGE);
    units_ = static_cast<char16_t*>(pages);
    return true;
  }
  char16_t& operator[](size_t i) { return units_[i]; }

 private:
  char16_t* units_ = nullptr;
  size_t bytes_ = 0;
  UnitMemory memory_ = UnitMemory::kPlain;
};

// The least the call does: the query, then the reply of `replyBytes`
// (ending in a line feed) received a piece at a time into `piece` and
// widened into a fresh string.
inline bool RawTextRead(int fd, std::string_view command, size_t replyBytes, std::vector<char>& piece,
                        UnitMemory memory, FreshUnits& text) {
  if (!bench::SendWhole(fd, command.data(), command.size()) || !text.Make(replyBytes, memory)) return false;
  size_t got = 0;
  while (got < replyBytes) {
    const ssize_t n = ::recv(fd, piece.data(), piece.size(), 0);
    if (n <= 0 || got + static_cast<size_t>(n) > replyBytes) return false;
    for (ssize_t i = 0; i < n; ++i) text[got + static_cast<size_t>(i)] = static_cast<unsigned char>(piece[size_t(i)]);
    got += static_cast<size_t>(n);
  }
  return text[replyBytes - 1] == u'\n';
}

// A byte of each page of `bytes` bytes at `data`, summed: what was read is
// used, so a cost its storage leaves for first use counts.
inline size_t ReadEachPage(const void* data, size_t bytes) {
  size_t sum = 0;
  for (size_t at = 0; at < bytes; at += 4096) sum += static_cast<const unsigned char*>(data)[at];
  return sum;
}

// The faster anchor of a row, by its median time: plain memory or huge
// pages.
struct FasterAnchor {
  size_t side;
  const char* memory;
};
inline FasterAnchor Faster(const bench::Interleaving& turns, size_t plain, size_t huge) {
  return turns.Wall(huge) < turns.Wall(plain) ? FasterAnchor{huge, "huge pages"} : FasterAnchor{plain, "plain memory"};
}

}  // namespace session_bench
