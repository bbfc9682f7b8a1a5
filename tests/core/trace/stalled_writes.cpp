/*
 * Both write wrappers pass through StallIfArmed, then forward their arguments unchanged to the
 * next definition, looked up once. The marks are per thread, so other threads' writes go straight
 * through; g_stalled and g_heldGo are process-wide and stay true once set.
 */
#include "tests/core/trace/stalled_writes.h"

#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace trace_test {

namespace {

constinit thread_local std::chrono::milliseconds::rep t_stallMs = 0;
constinit thread_local bool t_held = false;
std::atomic<bool> g_stalled{false};

std::mutex g_holdLock;
std::condition_variable g_letGo;
bool g_heldGo = false;

void StallIfArmed() {
  if (t_stallMs == 0 && !t_held) return;
  // Set before waiting, so a poller of AWriteIsStalled sees it while the write is still unmade.
  g_stalled = true;
  // A hold outranks a stall: with both set, the sleep is skipped.
  if (t_held) {
    std::unique_lock<std::mutex> lock(g_holdLock);
    // The predicate lets a write arriving after the release pass at once.
    g_letGo.wait(lock, [] { return g_heldGo; });
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(t_stallMs));
}

template <class Function>
Function Next(const char* name) {
  // RTLD_NEXT searches past this binary, so a wrapper doesn't find itself and recurse.
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void StallWritesOfThisThread(std::chrono::milliseconds stall) { t_stallMs = stall.count(); }

bool AWriteIsStalled() { return g_stalled.load(); }

void HoldWritesOfThisThread() { t_held = true; }

void LetHeldWritesGo() {
  const std::lock_guard<std::mutex> lock(g_holdLock);
  g_heldGo = true;
  g_letGo.notify_all();
}

}  // namespace trace_test

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  static const auto next = trace_test::Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  trace_test::StallIfArmed();
  return next(fd, bytes, count, offset);
}

extern "C" ssize_t pwritev(int fd, const iovec* pieces, int count, off_t offset) {
  static const auto next = trace_test::Next<ssize_t (*)(int, const iovec*, int, off_t)>("pwritev");
  trace_test::StallIfArmed();
  return next(fd, pieces, count, offset);
}
