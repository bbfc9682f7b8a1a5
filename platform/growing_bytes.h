// Bytes whose storage grows with what arrives, never filled: on the heap
// while their room is short of kOnPagesFrom, then on pages of their own,
// whose address range grows in place (the system moves pages, it never
// copies the bytes) and where a page costs memory only once a byte is
// written on it. The pages of the last storage freed, up to 32 MiB, are
// kept for the next one to go onto pages, so that reads of like sizes in
// turn touch no fresh pages. The storage may change owner whole: a byte
// array's data or a stream's storage take it without a copy.
#pragma once

#include <cstddef>
#include <utility>

class GrowingBytes {
 public:
  // Room this large or larger is on pages of its own.
  static constexpr std::size_t kOnPagesFrom = std::size_t{1} << 20;

  GrowingBytes() = default;
  ~GrowingBytes() { FreeStorage(std::exchange(base_, nullptr), std::exchange(mapped_, 0)); }
  GrowingBytes(GrowingBytes&& other) noexcept { Swap(other); }
  GrowingBytes& operator=(GrowingBytes&& other) noexcept {
    GrowingBytes gone(std::move(other));
    Swap(gone);
    return *this;
  }
  GrowingBytes(const GrowingBytes&) = delete;
  GrowingBytes& operator=(const GrowingBytes&) = delete;

  // Address space for `bytes` is taken at once when the storage goes onto
  // pages, so that it never moves as it grows: on some systems a page that
  // moved costs a fault again where it is next touched. Pages still cost
  // memory only where bytes are written.
  void ReserveForUpTo(std::size_t bytes) { reserve_ = bytes; }

  char* Data() const { return base_; }
  std::size_t Size() const { return size_; }
  bool OnPages() const { return mapped_ > 0; }

  // `size` bytes; room that must grow at least doubles. Bytes added are
  // not set. False without memory, the bytes as they were.
  bool Resize(std::size_t size);
  // Resize for bytes about to be written: on pages, the pages behind them
  // not there yet (neither written nor kept from the last storage freed)
  // are made present in one call first, where the system can, where each
  // page's first write would cost a fault of its own.
  bool ResizeToWrite(std::size_t size);
  // Pages behind the first `size` bytes go back, and the size is at most
  // that.
  void Trim(std::size_t size);

  // Hands the storage over, the bytes left empty: for FreeStorage with
  // `*mapped` (0 for heap storage).
  char* TakeStorage(std::size_t* mapped) {
    *mapped = std::exchange(mapped_, 0);
    size_ = room_ = present_ = 0;
    return std::exchange(base_, nullptr);
  }
  // Frees what TakeStorage handed over.
  static void FreeStorage(char* base, std::size_t mapped);
  // Resizes what TakeStorage handed over to `bytes` (no storage: nothing
  // to free), keeping the bytes both hold: false without memory, the
  // storage as it was.
  static bool ResizeStorage(char** base, std::size_t* mapped, std::size_t bytes);

 private:
  void Swap(GrowingBytes& other) noexcept {
    std::swap(base_, other.base_);
    std::swap(size_, other.size_);
    std::swap(room_, other.room_);
    std::swap(mapped_, other.mapped_);
    std::swap(present_, other.present_);
    std::swap(reserve_, other.reserve_);
  }

  char* base_ = nullptr;
  std::size_t size_ = 0;
  std::size_t room_ = 0;    // bytes the storage holds
  std::size_t mapped_ = 0;  // on pages: the bytes mapped (room_); 0 on the heap
  std::size_t present_ = 0;  // on pages: the bytes from the start whose pages are there
  std::size_t reserve_ = 0;
};
