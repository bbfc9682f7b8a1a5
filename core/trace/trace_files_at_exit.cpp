#include "core/trace/trace_files_at_exit.h"

#include <pthread.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/os/file.h"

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
constinit std::once_flag g_handlerInstalled;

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

}  // namespace

FileSlot* FileSlot::Claim() {
  std::call_once(g_handlerInstalled, [] { (void)std::atexit(AtExit); });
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
    if (state_.compare_exchange_weak(state, self)) return true;
    if (state == kEnded) return false;
    if (state == kIdle) continue;
    // Held by a thread of the parent of this forked process: never let go.
    if (process_.load() != ThisProcess()) return false;
    Pause();  // the exit handler is ending the file
  }
}

void FileSlot::Release() {
  uintptr_t state = Self();
  state_.compare_exchange_strong(state, kIdle);
}

void FileSlot::Free() {
  const uintptr_t self = Self();
  for (;;) {
    uintptr_t state = state_.load();
    if (state != self && state != kEnded) {
      Pause();  // the exit handler took the slot over: it ends the file at once
      continue;
    }
    fd_.store(-1);
    pending_.store(false);
    published_.store(0);
    if (state_.compare_exchange_strong(state, kFree)) return;
  }
}

void FileSlot::SetPendingName(std::string& name) {
  pendingName_.swap(name);
  pending_.store(true);
}

void FileSlot::Publish(uint64_t size, std::string& end) {
  const uint64_t spare = (published_.load() & 1) ^ 1;
  ends_[spare].swap(end);
  published_.store(size << 1 | spare);
}

void FileSlot::WriteEnd() const {
  const int fd = fd_.load();
  if (fd < 0) return;
  const uint64_t published = published_.load();
  const auto size = static_cast<int64_t>(published >> 1);
  (void)::ftruncate(fd, static_cast<off_t>(size));
  (void)os::WriteAt(fd, ends_[published & 1], size);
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
      EndHeld();
      return;
    }
    Pause();
  }
}

void FileSlot::EndHeld() {
  WriteEnd();
  // A file not yet in place of its name is removed: the file of that name
  // stays as it was. (Once in place, its old name is gone.)
  if (pending_.load()) (void)::unlink(pendingName_.c_str());
  state_.store(kEnded);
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
