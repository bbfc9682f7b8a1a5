// The library's process-wide locks across fork. Each is registered with
// the level it nests at. When a thread forks, it first takes every
// registered lock, level by level, so that no other thread holds one and
// what each guards is whole at the fork; the parent then lets them go, and
// the child makes them anew (unlocked, nobody waiting) and runs the steps
// registered for it. Locks that belong to one session are not registered:
// a session of the parent is not the child's to use.
//
// Every registration of the library is made as it loads: each belongs to
// a static built then (platform/built_at_load.h), before any thread of the
// library can fork. One made while another thread forks could be missed
// by that fork.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace fork_safety {

// Outermost first: a thread that holds a lock of one level takes only locks
// of later levels.
enum class Level : uint8_t {
  kModule,        // the COM server module's class objects
  kRegistration,  // registrations of the runtime's services
  kTable,         // tables and records whose holders take no other registered lock
};

// Registered while it lives. The registered object must outlive it.
class Registration {
 public:
  Registration(std::mutex& mutex, Level level) noexcept;
  Registration(std::recursive_mutex& mutex, Level level) noexcept;
  // Waited on under a registered mutex: made anew in the child.
  explicit Registration(std::condition_variable& condition) noexcept;
  // Run in the child, after every registered lock is made anew.
  explicit Registration(void (*childStep)()) noexcept;
  ~Registration();
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  int slot_;  // -1: not registered (no slot left)
};

}  // namespace fork_safety
