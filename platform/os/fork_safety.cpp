#include "platform/os/fork_safety.h"

#include <pthread.h>

#include <atomic>
#include <new>

#include "platform/built_at_load.h"

namespace fork_safety {

namespace {

enum class Kind : uint8_t { kMutex, kRecursiveMutex, kCondition, kChildStep };

// A slot is free, being filled, or registered.
enum SlotState : uint8_t { kFree, kBusy, kRegistered };

struct Slot {
  std::atomic<uint8_t> state{kFree};
  Kind kind = Kind::kMutex;
  Level level = Level::kTable;
  void* object = nullptr;
  void (*childStep)() = nullptr;
};

// More than the library registers; one bit each in a fork's record.
constexpr int kSlots = 64;
constinit Slot g_slots[kSlots];

// The slots the forking thread took in Prepare, for Parent.
constinit thread_local uint64_t t_taken = 0;

bool Registered(const Slot& slot) { return slot.state.load(std::memory_order_acquire) == kRegistered; }

void Prepare() {
  uint64_t taken = 0;
  for (const Level level : {Level::kModule, Level::kRegistration, Level::kTable}) {
    for (int i = 0; i < kSlots; ++i) {
      Slot& slot = g_slots[i];
      if (!Registered(slot) || slot.level != level) continue;
      if (slot.kind == Kind::kMutex) {
        static_cast<std::mutex*>(slot.object)->lock();
      } else if (slot.kind == Kind::kRecursiveMutex) {
        static_cast<std::recursive_mutex*>(slot.object)->lock();
      } else {
        continue;
      }
      taken |= uint64_t{1} << i;
    }
  }
  t_taken = taken;
}

void Parent() {
  for (int i = kSlots - 1; i >= 0; --i) {
    if ((t_taken & (uint64_t{1} << i)) == 0) continue;
    Slot& slot = g_slots[i];
    if (slot.kind == Kind::kMutex)
      static_cast<std::mutex*>(slot.object)->unlock();
    else
      static_cast<std::recursive_mutex*>(slot.object)->unlock();
  }
  t_taken = 0;
}

// The child has one thread, this one. A lock taken in Prepare belongs to
// the parent's thread id, so it is made anew rather than unlocked; so is
// every registered lock, whoever held it.
void Child() {
  for (Slot& slot : g_slots) {
    if (!Registered(slot)) continue;
    switch (slot.kind) {
      case Kind::kMutex: ::new (slot.object) std::mutex; break;
      case Kind::kRecursiveMutex: ::new (slot.object) std::recursive_mutex; break;
      case Kind::kCondition: ::new (slot.object) std::condition_variable; break;
      case Kind::kChildStep: break;
    }
  }
  t_taken = 0;
  for (const Slot& slot : g_slots)
    if (Registered(slot) && slot.kind == Kind::kChildStep) slot.childStep();
}

// The fork handlers, installed once.
bool Installed() {
  static const bool installed = pthread_atfork(&Prepare, &Parent, &Child) == 0;
  (void)BuiltAtLoad<&Installed>::kCalled;
  return installed;
}

int Register(Kind kind, Level level, void* object, void (*childStep)()) noexcept {
  if (!Installed()) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = g_slots[i];
    uint8_t free = kFree;
    if (!slot.state.compare_exchange_strong(free, kBusy, std::memory_order_acquire)) continue;
    slot.kind = kind;
    slot.level = level;
    slot.object = object;
    slot.childStep = childStep;
    slot.state.store(kRegistered, std::memory_order_release);
    return i;
  }
  return -1;
}

}  // namespace

Registration::Registration(std::mutex& mutex, Level level) noexcept
    : slot_(Register(Kind::kMutex, level, &mutex, nullptr)) {}

Registration::Registration(std::recursive_mutex& mutex, Level level) noexcept
    : slot_(Register(Kind::kRecursiveMutex, level, &mutex, nullptr)) {}

Registration::Registration(std::condition_variable& condition) noexcept
    : slot_(Register(Kind::kCondition, Level::kTable, &condition, nullptr)) {}

Registration::Registration(void (*childStep)()) noexcept
    : slot_(Register(Kind::kChildStep, Level::kTable, nullptr, childStep)) {}

Registration::~Registration() {
  if (slot_ >= 0) g_slots[slot_].state.store(kFree, std::memory_order_release);
}

}  // namespace fork_safety
