// Replies read as strings, the bytes widened to UTF-16 on the way.
//
// A text reply of 64 MiB of printable ASCII and its line feed, sent at once
// by the minimal server in its own process, read in turns: through the
// system interface's WriteString and ReadString, through the session's
// WriteStringNoPoll and ReadStringNoPoll into a BSTR (which leaves the line
// feed out), and through the anchor, a raw client that receives the whole
// reply into a buffer it keeps and widens it into a fresh UTF-16 string in
// a plain loop, the string's pages asked for huge as the driver asks for
// its own (the least the call does). Each side's string is fresh and freed
// before the next read, over several connections in turns; page faults are
// counted.
// Every side reads a unit of each page of what it got, as a caller reads
// it: a cost the storage leaves for its first use counts.
//
// The endless reply: 2^29 bytes of a reply that never ends, read by count
// through the IO object of the direct I/O members as a string (ReadString)
// and, the anchor, as bytes (Read), in turns, unpinned: pinned, the peer's
// sending shares the client's CPU. The timeout is 10 s, so that a loaded
// machine still brings the bytes within it; a read ends by its count
// either way. Both read a byte of each page of what they got.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/fresh_reads.h"
#include "bench/interleave.h"
#include "bench/raw_socket.h"
#include "bench/session/peer_clients.h"
#include "bench/table_row.h"
#include "platform/bstr.h"
#include "platform/safearray.h"
#include "platform/visa/visa_constants.h"
#include "status/system_interfaces.h"

namespace {

using session_bench::kTextBytes;
constexpr auto kReplyBytes = static_cast<size_t>(kTextBytes) + 1;
enum SideIndex : size_t { kSystem, kSession, kRaw };
constexpr int kSets = 3;

// A fresh string's units on pages of their own, asked for huge as the
// driver asks for a long text's pages.
class FreshUnits {
 public:
  FreshUnits() = default;
  FreshUnits(const FreshUnits&) = delete;
  FreshUnits& operator=(const FreshUnits&) = delete;
  ~FreshUnits() {
    if (units_ != nullptr) ::munmap(units_, bytes_);
  }
  bool Make(size_t count) {
    bytes_ = count * sizeof(char16_t);
    void* pages = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return false;
    ::madvise(pages, bytes_, MADV_HUGEPAGE);
    units_ = static_cast<char16_t*>(pages);
    return true;
  }
  char16_t& operator[](size_t i) { return units_[i]; }

 private:
  char16_t* units_ = nullptr;
  size_t bytes_ = 0;
};

// The anchor, the least the call does: the query, the whole reply
// received into a buffer kept for it, then widened into a fresh string.
bool RawTextRead(int fd, const std::string& command, std::vector<char>& bytes, FreshUnits& text) {
  if (!bench::SendWhole(fd, command.data(), command.size())) return false;
  size_t got = 0;
  while (got == 0 || bytes[got - 1] != '\n') {
    if (got == bytes.size()) return false;
    const ssize_t n = ::recv(fd, bytes.data() + got, bytes.size() - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  if (got != kReplyBytes || !text.Make(got)) return false;
  for (size_t i = 0; i < got; ++i) text[i] = static_cast<unsigned char>(bytes[i]);
  return true;
}

// A byte of each page of `bytes` bytes at `data`, summed.
size_t ReadEachPage(const void* data, size_t bytes) {
  size_t sum = 0;
  for (size_t at = 0; at < bytes; at += 4096) sum += static_cast<const unsigned char*>(data)[at];
  return sum;
}

void TextReplyRow(benchmark::State& state, bool pinned) {
  bench::PinningScope pinning(pinned);
  const auto sets = session_bench::ClientSets(kSets);
  if (sets.empty()) return state.SkipWithError("no connection");
  std::vector<ComPtr<IVarndelTolboSystem>> systems;
  for (const auto& set : sets) {
    systems.push_back(set->driver.Root<IVarndelTolboSystem>());
    if (!systems.back()) return state.SkipWithError("no system interface");
  }
  const std::string query = session_bench::kTextQuery;
  const std::string command = query + "\n";
  const BStr commandText = BStr::FromUtf8(command);

  // The i-th read of a batch goes through set i.
  const auto system = [&](int i, BStr& text) {
    IVarndelTolboSystem* io = systems[size_t(i % kSets)].Get();
    return SUCCEEDED(io->WriteString(commandText)) && SUCCEEDED(io->ReadString(text.Receive())) &&
           text.Length() == kReplyBytes;
  };
  const auto noPoll = [&](int i, BStr& text) {
    session_bench::StandaloneSession& session = sets[size_t(i % kSets)]->session;
    return SUCCEEDED(session->WriteStringNoPoll(query, true, 10000)) &&
           SUCCEEDED(session->ReadStringNoPoll(text.Receive(), 10000)) && text.Length() == kTextBytes;
  };
  std::vector<char> received(kReplyBytes, '\0');
  const auto raw = [&](int i, FreshUnits& text) {
    return RawTextRead(sets[size_t(i % kSets)]->raw.fd(), command, received, text);
  };
  {
    BStr fromSystem, fromSession;
    FreshUnits fromRaw;
    if (!system(0, fromSystem) || !noPoll(0, fromSession) || !raw(0, fromRaw) ||
        fromSystem.View() != std::u16string_view(&fromRaw[0], kReplyBytes) ||
        fromSession.View() != fromSystem.View().substr(0, kTextBytes))
      return state.SkipWithError("the first reads failed or differ");
  }

  // Each page of a string read once, as a caller reads it.
  size_t sum = 0;
  const auto readPages = [&sum](size_t units) {
    return [&sum, units](auto& text) { sum += ReadEachPage(&text[0], units * sizeof(char16_t)); };
  };
  bench::Interleaving turns(
      {
          {"system", bench::FreshReads<BStr>(system, readPages(kReplyBytes))},
          {"session", bench::FreshReads<BStr>(noPoll, readPages(kTextBytes))},
          {"raw", bench::FreshReads<FreshUnits>(raw, readPages(kReplyBytes))},
      },
      kSets);
  if (!bench::RunRounds(state, turns, 2)) return;
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(state.iterations() * kSets * kTextBytes);

  const char* anchor =
      "raw recv of the whole reply into a kept buffer + plain widening loop into a fresh string";
  const auto figure = [&](SideIndex ours) {
    return bench_table::TimesAndFaults(turns.WallRatio(ours, kRaw), turns.Faults(ours), turns.Faults(kRaw),
                                       "read");
  };
  bench_table::SetRatio(
      "text reply of 64 MiB, ASCII, read as a string through the system interface (ReadString)", anchor,
      "<= 1.3x", pinned, figure(kSystem));
  bench_table::SetRatio(
      "text reply of 64 MiB, ASCII, read as a string through the session (WriteStringNoPoll + "
      "ReadStringNoPoll)",
      anchor, "<= 1.3x", pinned, figure(kSession));
}
BENCHMARK_CAPTURE(TextReplyRow, pinned, true)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextReplyRow, unpinned, false)->Iterations(8)->Unit(benchmark::kMillisecond);

constexpr LONG kEndlessCount = LONG{1} << 29;

// The IO object of the direct I/O members of a driver on the endless peer,
// its timeout 10 s.
ComPtr<IMessage> EndlessIo(bench::InitializedDriver& driver) {
  const ComPtr<IVarndelTolboSystem> system = driver.Root<IVarndelTolboSystem>();
  ComPtr<IFormattedIO488> formatted;
  ComPtr<IMessage> io;
  ComPtr<IVisaSession> visa;
  if (!system || FAILED(system->get_DirectIO(formatted.ReleaseAndGetAddressOf())) || !formatted ||
      FAILED(formatted->get_IO(io.ReleaseAndGetAddressOf())) || !io || FAILED(io.As(&visa)) ||
      FAILED(visa->put_Timeout(10000)))
    return nullptr;
  return io;
}

void EndlessReplyRow(benchmark::State& state, bool pinned) {
  bench::PinningScope pinning(pinned);
  bench::InitializedDriver driver(session_bench::EndlessPeer().resource());
  const ComPtr<IMessage> io = driver.ok() ? EndlessIo(driver) : nullptr;
  if (!io) return state.SkipWithError("no IO object");
  const BStr command = BStr::FromUtf8(std::string(session_bench::kEndlessQuery) + "\n");
  const auto ask = [&] {
    LONG written = 0;
    return SUCCEEDED(io->WriteString(command, &written));
  };
  size_t sum = 0;
  std::vector<bench::Side> sides{
      {"read_string", bench::Timed([&](int n) {
         for (int i = 0; i < n; ++i) {
           BStr text;
           if (!ask() || io->ReadString(kEndlessCount, text.Receive()) != VISA_S_MAX_CNT ||
               text.Length() != static_cast<UINT>(kEndlessCount))
             return false;
           sum += ReadEachPage(text.Get(), SysStringByteLen(text));
         }
         return true;
       })},
      {"read", bench::Timed([&](int n) {
         for (int i = 0; i < n; ++i) {
           SafeArray bytes;
           if (!ask() || io->Read(kEndlessCount, bytes.Receive()) != VISA_S_MAX_CNT ||
               SafeArrayElementCount(bytes) != static_cast<ULONGLONG>(kEndlessCount))
             return false;
           sum += ReadEachPage(bytes.Get()->pvData, static_cast<size_t>(kEndlessCount));
         }
         return true;
       })},
  };
  bench::Interleaving turns(std::move(sides), 1);
  if (!bench::RunRounds(state, turns, 1)) return;
  benchmark::DoNotOptimize(sum);
  char figure[128];
  std::snprintf(figure, sizeof figure, "%s [s: %.2f ours, %.2f anchor]",
                bench_table::Times(turns.WallRatio(0, 1)).c_str(), turns.Wall(0), turns.Wall(1));
  bench_table::SetRatio(
      "2^29 bytes of an endless reply read by count as a string (ReadString of the IO object, "
      "timeout 10 s), ASCII",
      "Read of the same bytes", "<= 1.5x and <= 2.5 s", pinned, figure);
}
BENCHMARK_CAPTURE(EndlessReplyRow, unpinned, false)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
