#include "core/trace/trace_files_at_exit.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/trace/trace_writer.h"
#include "platform/never_destroyed.h"
#include "platform/os/fork_safety.h"
#include "platform/os/process.h"

namespace trace_at_exit {

namespace {

constexpr auto kLockWait = std::chrono::seconds(2);

struct Listed {
  CTraceWriter* writer;
  CallerLock* lock;
  uint32_t processId;
};

// Recursive: ending a file unlists its writer while the handler holds it.
struct Registry {
  std::recursive_mutex mutex;
  std::vector<Listed> writers;
  bool handlerInstalled = false;
  const fork_safety::Registration forkGuard{mutex, fork_safety::Level::kTraceFiles};
};

Registry& TheRegistry() {
  static NeverDestroyed<Registry> registry;
  return *registry;
}

// The process that last listed a file; the handler of a forked child
// returns before it touches a lock its parent may have held.
std::atomic<uint32_t> g_listingProcess{0};

void AtExit() { EndListedFiles(); }

}  // namespace

void List(CTraceWriter* writer, CallerLock* lock) {
  Registry& registry = TheRegistry();
  const uint32_t self = os::CurrentProcessId();
  std::lock_guard hold(registry.mutex);
  g_listingProcess.store(self);
  for (Listed& listed : registry.writers) {
    if (listed.writer == writer) {
      listed = {writer, lock, self};
      return;
    }
  }
  registry.writers.push_back({writer, lock, self});
  // The library's one handler run at exit. It destroys nothing: each file
  // is ended under the lock its callers hold, so a call still running on
  // another thread finds its writer stopped, never gone.
  if (!registry.handlerInstalled) registry.handlerInstalled = std::atexit(AtExit) == 0;
}

void Unlist(CTraceWriter* writer) {
  Registry& registry = TheRegistry();
  std::lock_guard hold(registry.mutex);
  std::erase_if(registry.writers, [&](const Listed& listed) { return listed.writer == writer; });
}

void EndListedFiles() {
  const uint32_t self = os::CurrentProcessId();
  if (g_listingProcess.load() != self) return;
  Registry& registry = TheRegistry();
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    bool waiting = false;
    {
      std::lock_guard hold(registry.mutex);
      // Ending a file unlists it: walk a copy.
      const std::vector<Listed> listed = registry.writers;
      for (const Listed& entry : listed) {
        if (entry.processId != self) continue;
        if (entry.lock != nullptr && !entry.lock->try_lock()) {
          waiting = true;
          continue;
        }
        entry.writer->Stop();
        if (entry.lock != nullptr) entry.lock->unlock();
      }
    }
    if (!waiting || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace trace_at_exit
