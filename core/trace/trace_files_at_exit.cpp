#include "core/trace/trace_files_at_exit.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/never_destroyed.h"
#include "platform/os/file.h"
#include "platform/os/fork_safety.h"

namespace trace_at_exit {

namespace {

// How long the handler waits for writes of other threads, in all.
constexpr int64_t kWaitForWritesNs = 200'000'000;
constexpr size_t kSlotsPerBlock = 32;

// Slots come in blocks that are never freed, so the handler walks them
// while files open and close.
struct Block {
  FileSlot slots[kSlotsPerBlock];
  std::atomic<Block*> next{nullptr};
};

constinit std::atomic<Block*> g_first{nullptr};
constinit std::atomic<bool> g_exiting{false};
constinit std::mutex g_listing;

uintptr_t Self() { return static_cast<uintptr_t>(::pthread_self()); }
uint32_t ThisProcess() { return static_cast<uint32_t>(::getpid()); }

int64_t NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// A moment for the thread that holds a slot.
void Pause() {
  const timespec moment{0, 20'000};
  ::nanosleep(&moment, nullptr);
}

// The library's one handler run at exit. It destroys nothing.
void AtExit() { EndListedFiles(); }

// Turns `fd` to a pipe's reading end, where a write fails; the number
// stays taken. False when no pipe could be made.
bool TurnAway(int fd) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return false;
  const bool turned = ::dup3(pipe[0], fd, O_CLOEXEC) >= 0;
  ::close(pipe[0]);
  ::close(pipe[1]);
  return turned;
}

// In a forked child, after the fork's locks are made anew.
void TurnParentsFilesAway() {
  for (Block* block = g_first.load(); block != nullptr; block = block->next.load())
    for (FileSlot& slot : block->slots) slot.TurnAwayInChild();
}

// Installed as the library loads, before any thread of it can fork or exit.
[[maybe_unused]] const bool g_atExitInstalled = std::atexit(AtExit) == 0;
const NeverDestroyed<fork_safety::Registration> g_listingAcrossFork(g_listing, fork_safety::Level::kTable);
const NeverDestroyed<fork_safety::Registration> g_childStep(&TurnParentsFilesAway);

}  // namespace

CListingHeld::CListingHeld() { g_listing.lock(); }
CListingHeld::~CListingHeld() { g_listing.unlock(); }

FileSlot* FileSlot::Claim() {
  const uintptr_t self = Self();
  std::atomic<Block*>* link = &g_first;
  for (;;) {
    Block* block = link->load();
    if (block == nullptr) {
      auto* fresh = new Block;
      if (link->compare_exchange_strong(block, fresh))
        block = fresh;
      else
        delete fresh;
    }
    for (FileSlot& slot : block->slots) {
      if (!slot.TryClaim(self)) continue;
      // After the claim: a handler that began before it is seen here, one
      // that begins after it sees the slot.
      if (!g_exiting.load()) return &slot;
      slot.Free();
      return nullptr;
    }
    link = &block->next;
  }
}

bool FileSlot::TryClaim(uintptr_t self) {
  uintptr_t state = kFree;
  if (!state_.compare_exchange_strong(state, self)) return false;
  process_.store(ThisProcess());
  return true;
}

bool FileSlot::Hold() {
  const uintptr_t self = Self();
  for (;;) {
    uintptr_t state = kIdle;
    if (state_.compare_exchange_weak(state, self)) {
      // After the hold: a handler that began before it is seen here, one
      // that begins after it finds the slot held and waits.
      if (!g_exiting.load()) return true;
      Release();
      return false;
    }
    if (state == kEnded) return false;
    if (state == kIdle) continue;
    // Held by a thread of the parent of this forked process: never let go.
    if (process_.load() != ThisProcess()) return false;
    // Held by the exit handler, which is ending the file.
    if (g_exiting.load()) return false;
    Pause();
  }
}

bool FileSlot::HeldHere() const { return state_.load() == Self(); }

void FileSlot::Release() {
  uintptr_t state = Self();
  state_.compare_exchange_strong(state, kIdle);
}

bool FileSlot::Free() {
  // A slot of the parent of this forked process is not the child's.
  if (process_.load() != ThisProcess()) return false;
  const uintptr_t self = Self();
  for (;;) {
    uintptr_t state = state_.load();
    if (state == kIdle || state == kEnded) {
      if (!state_.compare_exchange_strong(state, self)) continue;
    } else if (state != self) {
      Pause();  // the exit handler took the slot over: it ends the file at once
      continue;
    }
    // The published state stays: a handler that takes the slot over now
    // still ends the file as it stands.
    fd_.store(-1);
    state = self;
    if (state_.compare_exchange_strong(state, kFree)) return true;
  }
}

void FileSlot::Publish(uint64_t size, std::string& end) {
  const uint64_t spare = (published_.load() & 1) ^ 1;
  ends_[spare].swap(end);
  published_.store(size << 1 | spare);
}

uint64_t FileSlot::EndSize() const { return ends_[published_.load() & 1].size(); }

int FileSlot::WriteEnd() const { return WriteEndTo(fd_.load()); }

int FileSlot::WriteEndTo(int fd) const {
  if (fd < 0) return 0;
  const uint64_t published = published_.load();
  const std::string& end = ends_[published & 1];
  const auto size = static_cast<int64_t>(published >> 1);
  // Over the bytes that are there, then cut: the end takes no room that
  // the file does not have already, unless a write failed short of it.
  if (FAILED(os::WriteAt(fd, end, size))) return errno;
  if (::ftruncate(fd, static_cast<off_t>(size + static_cast<int64_t>(end.size()))) != 0) return errno;
  return 0;
}

void FileSlot::EndAtExit(uint32_t process, uintptr_t self, int64_t waitUntilNs) {
  if (process_.load() != process) return;
  for (;;) {
    uintptr_t state = state_.load();
    if (state == kFree || state == kEnded) return;
    // Idle; held by this thread, which exit interrupted; or held by another
    // one past the wait, whose write is taken over.
    if (state == kIdle || state == self || NowNs() >= waitUntilNs) {
      if (state != self && !state_.compare_exchange_strong(state, self)) continue;
      EndHeld(state != kIdle && state != self);
      return;
    }
    Pause();
  }
}

void FileSlot::EndHeld(bool takenOver) {
  int fd = fd_.load();
  int own = -1;
  if (takenOver && fd >= 0) {
    // The writer's descriptor is turned away, so that a write it has yet
    // to make fails; the file is ended through a copy.
    own = ::dup(fd);
    if (own >= 0 && TurnAway(fd)) fd = own;
  }
  (void)WriteEndTo(fd);
  // Free for another session at once, whatever children forked before
  // still hold a copy of the descriptor.
  if (fd >= 0) os::ReleaseWriterLock(fd);
  if (own >= 0) ::close(own);
  state_.store(kEnded);
}

void FileSlot::TurnAwayInChild() {
  if (state_.load() == kFree) return;
  state_.store(kEnded);
  const int fd = fd_.load();
  // Not turned away, the descriptor is closed: nothing of the child may
  // hold the file.
  if (fd >= 0 && !TurnAway(fd)) {
    ::close(fd);
    fd_.store(-1);
  }
}

void EndListedFiles() {
  g_exiting.store(true);
  const uint32_t process = ThisProcess();
  const uintptr_t self = Self();
  const int64_t waitUntil = NowNs() + kWaitForWritesNs;
  for (Block* block = g_first.load(); block != nullptr; block = block->next.load())
    for (FileSlot& slot : block->slots) slot.EndAtExit(process, self, waitUntil);
}

}  // namespace trace_at_exit
