// A thread cancelled while its call waits on an instrument (to connect, for
// a reply, in a raw read, to send) keeps no memory once it has ended. Each
// case runs in a child process, which counts its own heap before and after
// a run of cancelled calls; the instrument (the emulator, or a listener
// whose accept queue is full) stays in the test's process.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "include/vatolbo.h"
#include "tests/support/child_process.h"
#include "tests/support/heap_growth.h"
#include "tests/support/running_emulator.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::ForkedChild;
using vatolbo::test::HeapInUse;
using vatolbo::test::RunningEmulator;
namespace fault = vatolbo::emulator::fault;

// A loopback listener that never accepts, its one place in the accept queue
// taken: a connect to it waits until its deadline.
class FullListener {
 public:
  FullListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) port_ = 0;
  }
  ~FullListener() {
    ::close(filler_);
    ::close(listener_);
  }
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;

  std::string resource() const { return "TCPIP0::127.0.0.1::" + std::to_string(port_) + "::SOCKET"; }
  bool ready() const { return port_ != 0; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  uint16_t port_ = 0;
};

ViStatus Write(ViSession vi, const std::vector<ViByte>& bytes) {
  ViInt64 count = 0;
  return vatolbo_viWrite(vi, static_cast<ViInt64>(bytes.size()), const_cast<ViByte*>(bytes.data()), &count);
}
std::vector<ViByte> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Runs `call` on a new thread and cancels that thread once the call has
// begun; true when the thread ended cancelled.
bool CancelWhileItCalls(const std::function<void()>& call) {
  struct Run {
    const std::function<void()>* call;
    std::atomic<bool> calling{false};
  } run{&call};
  pthread_t thread;
  if (pthread_create(
          &thread, nullptr,
          [](void* arg) -> void* {
            auto* r = static_cast<Run*>(arg);
            r->calling = true;
            (*r->call)();
            return nullptr;
          },
          &run) != 0)
    return false;
  while (!run.calling) std::this_thread::sleep_for(1ms);
  // A cancellation that comes before the call waits is acted on where it
  // waits; the pause lets most of them find it waiting.
  std::this_thread::sleep_for(20ms);
  pthread_cancel(thread);
  void* result = nullptr;
  return pthread_join(thread, &result) == 0 && result == PTHREAD_CANCELED;
}

enum class Wait { kConnect, kReply, kRead, kWrite };

struct WaitCase {
  const char* name;
  Wait wait;
};
void PrintTo(const WaitCase& waitCase, std::ostream* out) { *out << waitCase.name; }

// The first cancels pay once for what later ones find made (the C
// library's unwinder, loaded at the first cancellation; the calling
// thread's allocator cache, which keeps up to seven freed pieces of a
// size before it gives any back).
constexpr int kWarmUp = 8;
constexpr int kCancels = 20;
// Less than one piece of the smallest size per cancel.
constexpr int64_t kAllowedGrowth = kCancels * 8;

// The child: opens what the wait needs, cancels kWarmUp calls, then counts
// the heap around kCancels more. 0 when the heap did not grow.
int CancelledCallsKeepNothing(Wait wait, const std::string& resource) {
  ViSession vi = VI_NULL;
  if (wait != Wait::kConnect) {
    if (vatolbo_InitWithOptions(const_cast<ViChar*>(resource.c_str()), VI_FALSE, VI_FALSE, "", &vi) != VI_SUCCESS)
      return 2;
    vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, -1);
  }
  const std::vector<ViByte> clear = Bytes("*CLS\n");
  std::vector<ViByte> stalled = Bytes("*WAI\n");
  // More than the socket buffers of both ends take.
  if (wait == Wait::kWrite) stalled.resize(std::size_t{32} << 20, 'x');
  const std::function<void()> call = [&] {
    ViSession opened = VI_NULL;
    ViReal64 value = 0;
    ViByte reply[64];
    ViInt64 count = 0;
    switch (wait) {
      case Wait::kConnect:
        vatolbo_InitWithOptions(const_cast<ViChar*>(resource.c_str()), VI_FALSE, VI_FALSE, "", &opened);
        break;
      case Wait::kReply:
        vatolbo_QueryDataPoint(vi, "Bank4", 1, &value);
        break;
      case Wait::kRead:
        vatolbo_viRead(vi, sizeof reply, reply, &count);
        break;
      case Wait::kWrite:
        Write(vi, stalled);
        break;
    }
  };
  int64_t before = 0;
  for (int i = 0; i < kWarmUp + kCancels; ++i) {
    // The line a cancel left suspect is connected again here, so the next
    // call waits where the case means it to. After a write cut short, the
    // first command is taken as the rest of the cut message and fails.
    if (vi != VI_NULL && Write(vi, clear) != VI_SUCCESS && Write(vi, clear) != VI_SUCCESS) return 3;
    if (i == kWarmUp) before = HeapInUse();
    if (!CancelWhileItCalls(call)) return 4;
  }
  const int64_t growth = HeapInUse() - before;
  if (vi != VI_NULL) vatolbo_close(vi);
  std::fprintf(stderr, "heap growth over %d cancelled calls: %lld bytes\n", kCancels,
               static_cast<long long>(growth));
  return growth > kAllowedGrowth ? 1 : 0;
}

class CancelledWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(CancelledWaits, KeepNoMemory) {
  const Wait wait = GetParam().wait;
  ForkedChild child([&](const std::string& resource) { return CancelledCallsKeepNothing(wait, resource); });
  FullListener listener;
  ASSERT_TRUE(listener.ready());
  RunningEmulator emulator;
  vatolbo::emulator::FaultRule stall = wait == Wait::kWrite ? fault::stop_reading("*WAI") : fault::no_reply("WAVE:DATA:POIN?");
  stall.times = -1;
  emulator->add_fault(stall);
  const std::string resource = wait == Wait::kConnect ? listener.resource() : emulator.resource();

  const auto end = child.Run(resource);
  emulator->resume_reading();
  EXPECT_TRUE(end.ExitedWith(0)) << end.Describe() << " (1: the heap grew; 2-4: a step failed)";
}

INSTANTIATE_TEST_SUITE_P(, CancelledWaits,
                         ::testing::Values(WaitCase{"Connect", Wait::kConnect}, WaitCase{"Reply", Wait::kReply},
                                           WaitCase{"RawRead", Wait::kRead}, WaitCase{"Write", Wait::kWrite}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
