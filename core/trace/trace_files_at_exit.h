// Trace files end well-formed whenever the process exits through exit() or
// a return from main. Each open file has a slot: its descriptor, how many
// of its bytes are written and the text that ends them. A writer holds its
// slot only while it writes a piece of text, and allocates nothing then;
// each piece goes out with the end after it, so the file is whole after
// every write.
//
// The exit handler ends every file of this process at once: it allocates
// nothing, takes no lock and waits on no call. Once it began, no writer
// takes its slot again. A slot held by another thread is waited for a
// moment (a write is short), then taken over: the writer's descriptor is
// turned away from the file, so that a write it has yet to make lands
// nowhere. One held by the thread that runs exit (exit from a signal
// handler) is ended as its last published state stands. After the handler
// no file is created, and the writers write nothing more into the ended
// files.
//
// A forked child gets none of its parent's files: every descriptor of a
// trace file is listed in its slot whenever a fork can see it, and the
// child turns each away from its file, so that it never writes them. Their
// writer's lock (os::TakeWriterLock) is the open file's, which the child
// shares until then: the parent releases it itself as it lets a file go,
// here and in its writer.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/os/signals.h"

namespace trace_at_exit {

class FileSlot {
 public:
  // A free slot held by the calling thread for a file about to be created;
  // null once exit has begun (the file is then not created).
  static FileSlot* Claim();

  // Holds the slot for a write; false once exit has begun or ended the
  // file, which then takes nothing more.
  bool Hold();
  // Whether the calling thread holds the slot (exit did not take it over).
  bool HeldHere() const;
  // Lets a held slot go (nothing when exit took it meanwhile).
  void Release();
  // Gives the slot up, held or ended; its writer lets the file go. False
  // in a forked child for a slot of its parent, which stays as it is.
  bool Free();

  // While held: the file's descriptor.
  void SetDescriptor(int fd) { fd_.store(fd); }
  // While held: the first `size` bytes are written and `end` ends them.
  // `end` is swapped with the slot's spare text, and comes back with what
  // that held.
  void Publish(uint64_t size, std::string& end);
  uint64_t Size() const { return published_.load() >> 1; }
  uint64_t EndSize() const;
  // Writes the published end after the written bytes and cuts the file
  // there, whatever a write left past them; 0, or the errno value of the
  // failure. Only async-signal-safe calls.
  int WriteEnd() const;

  // What the exit handler does with the slot.
  void EndAtExit(uint32_t process, uintptr_t self, int64_t waitUntilNs);
  // What a forked child does with a slot of its parent: the file is ended
  // for the child, and its descriptor turned to a pipe's reading end,
  // where writes fail, so the number stays taken.
  void TurnAwayInChild();

 private:
  static constexpr uintptr_t kFree = 0;
  static constexpr uintptr_t kIdle = 1;
  static constexpr uintptr_t kEnded = 2;
  // Any other state: held by the thread whose pthread_self() it is.

  bool TryClaim(uintptr_t self);
  int WriteEndTo(int fd) const;
  void EndHeld(bool takenOver);

  std::atomic<uintptr_t> state_{kFree};
  std::atomic<uint32_t> process_{0};
  std::atomic<int> fd_{-1};
  std::atomic<uint64_t> published_{0};  // size << 1 | which of ends_
  std::string ends_[2];
};

// What the exit handler runs: ends the files of this process.
void EndListedFiles();

// Held from before a trace file's descriptor is opened until it is listed
// in its slot (SetDescriptor), and from before it is taken off (Free) until
// it is closed. A fork waits for it. Every signal is held off the thread
// meanwhile: a signal's handler that exits finds the file with its slot,
// and one that forks does not wait on the lock its thread holds.
class CListingHeld {
 public:
  CListingHeld();
  ~CListingHeld();
  CListingHeld(const CListingHeld&) = delete;
  CListingHeld& operator=(const CListingHeld&) = delete;

 private:
  const os::CSignalsHeldOff signals_;  // made before the lock is taken
};

}  // namespace trace_at_exit
