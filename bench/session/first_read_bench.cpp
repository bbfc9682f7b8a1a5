// The first long read of a fresh process: the text reply of 64 MiB read as
// a string, each read in a new process of this program (`--one-read`), to
// which every page is new, back to back and after a pause of 4 s, in which
// this machine may hand the memory the last reads freed back to its host.
// Sides: the IO object's WriteString and ReadString, and the anchor, a raw
// client that widens each piece it receives into a fresh string whose
// memory is plain or on huge pages (bench/session/raw_text_read.h): the
// faster of the two is the row's anchor. Each side reads a unit of each
// page of its string. Only the read is timed, in the child: neither the
// process's start nor the driver's initialization is.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/cpu_pin.h"
#include "bench/initialized_driver.h"
#include "bench/interleave.h"
#include "bench/session/direct_io.h"
#include "bench/session/first_read.h"
#include "bench/session/raw_text_read.h"
#include "bench/session/session_peers.h"
#include "bench/table_row.h"
#include "platform/bstr.h"
#include "platform/visa/visa_constants.h"

extern char** environ;

namespace session_bench {
namespace {

constexpr auto kReplyBytes = static_cast<size_t>(kTextBytes) + 1;
constexpr char kOneRead[] = "--one-read";
enum SideIndex : size_t { kOurs, kPlain, kHuge };
const char* const kSideNames[] = {"ours", "raw_plain", "raw_huge"};

// The read of a side in this process: its seconds, negative on a failure.
double TimeOneRead(const std::string& side, uint16_t port, size_t& sum) {
  const std::string command = std::string(kTextQuery) + "\n";
  if (side == kSideNames[kOurs]) {
    bench::InitializedDriver driver("TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET");
    const ComPtr<IMessage> io = driver.ok() ? DirectIoOf(driver, 20000) : nullptr;
    if (!io) return -1;
    const BStr commandText = BStr::FromUtf8(command);
    const double start = bench::WallSeconds();
    BStr text;
    LONG written = 0;
    if (FAILED(io->WriteString(commandText, &written)) ||
        io->ReadString(LONG{1} << 30, text.Receive()) != VISA_S_TERM_CHAR || text.Length() != kReplyBytes)
      return -1;
    sum = ReadEachPage(text.Get(), SysStringByteLen(text));
    return bench::WallSeconds() - start;
  }
  const UnitMemory memory = side == kSideNames[kHuge] ? UnitMemory::kHuge : UnitMemory::kPlain;
  bench::RawConnection raw(port);
  std::vector<char> piece(64 << 10);
  FreshUnits text;
  const double start = bench::WallSeconds();
  if (raw.fd() < 0 || !RawTextRead(raw.fd(), command, kReplyBytes, piece, memory, text)) return -1;
  sum = ReadEachPage(&text[0], kReplyBytes * sizeof(char16_t));
  return bench::WallSeconds() - start;
}

// One read of a side in a new process of this program: its seconds,
// negative on a failure.
double ReadInFreshProcess(const char* side, uint16_t port) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string portText = std::to_string(port);
  char program[] = "bench_session";
  std::string option = kOneRead, sideText = side;
  char* argv[] = {program, option.data(), sideText.data(), portText.data(), nullptr};
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string said;
  char chunk[256];
  for (ssize_t n; spawned == 0 && (n = ::read(out[0], chunk, sizeof chunk)) > 0;) said.append(chunk, size_t(n));
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return std::atof(said.c_str());
}

// Each read of the batch in a fresh process, after the pause.
bench::Batch InFreshProcesses(const char* side, uint16_t port, int pauseSeconds) {
  return [=](int count, bench::BatchTimes& times) {
    times.wall = 0;
    for (int i = 0; i < count; ++i) {
      std::this_thread::sleep_for(std::chrono::seconds(pauseSeconds));
      const double seconds = ReadInFreshProcess(side, port);
      if (seconds < 0) return false;
      times.wall += seconds;
    }
    return true;
  };
}

void FirstReadRow(benchmark::State& state, bool pinned, int pauseSeconds) {
  bench::PinningScope pinning(pinned);
  const uint16_t port = MinimalPeer().port();
  std::vector<bench::Side> sides;
  for (const char* side : kSideNames) sides.push_back({side, InFreshProcesses(side, port, pauseSeconds)});
  bench::Interleaving turns(std::move(sides), 1);
  if (!bench::RunRounds(state, turns, pauseSeconds > 0 ? 0 : 1)) return;
  const FasterAnchor anchor = Faster(turns, kPlain, kHuge);
  char figure[128];
  std::snprintf(figure, sizeof figure, "%.2fx [ms: %.0f ours, %.0f plain memory, %.0f huge pages]",
                turns.WallRatio(kOurs, anchor.side), turns.Wall(kOurs) * 1e3, turns.Wall(kPlain) * 1e3,
                turns.Wall(kHuge) * 1e3);
  const std::string when = pauseSeconds > 0 ? "each after a pause of " + std::to_string(pauseSeconds) + " s"
                                            : "back to back";
  bench_table::SetRatio(
      "first read of a fresh process: text reply of 64 MiB, ASCII, read as a string (IO object's ReadString), " +
          when,
      std::string("raw client widening each piece into a fresh string, ") + anchor.memory + " (the faster)",
      "<= 1.3x", pinned, figure);
}
BENCHMARK_CAPTURE(FirstReadRow, pinned, true, 0)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstReadRow, unpinned, false, 0)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstReadRow, unpinned_after_pause, false, 4)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

bool IsOneRead(int argc, char** argv) { return argc == 4 && std::string(argv[1]) == kOneRead; }

int RunOneRead(char** argv) {
  size_t sum = 0;
  const double seconds = TimeOneRead(argv[2], static_cast<uint16_t>(std::atoi(argv[3])), sum);
  if (seconds < 0) return 1;
  std::printf("%.9f %zu\n", seconds, sum);
  return 0;
}

}  // namespace session_bench
