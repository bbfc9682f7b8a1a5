// Replies read as strings, the bytes widened to UTF-16 on the way.
//
// A text reply of 64 MiB of printable ASCII and its line feed, sent at once
// by the minimal server in its own process, read in turns: through the
// system interface's WriteString and ReadString, through the session's
// WriteStringNoPoll and ReadStringNoPoll into a BSTR (which leaves the line
// feed out), and through the
// anchor, a raw client that receives the whole reply into a fresh buffer
// and widens it into a fresh UTF-16 string in a plain loop (the least the
// call does). Each side reads into fresh storage and frees it before the
// next read, over several connections in turns; page faults are counted.
//
// The endless reply: 2^29 bytes of a reply that never ends, read by count
// through the IO object of the direct I/O members as a string (ReadString)
// and, the anchor, as bytes (Read), in turns, unpinned: pinned, the peer's
// sending shares the client's CPU. The timeout is 10 s, so that a loaded
// machine still brings the bytes within it; a read ends by its count
// either way.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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

// The anchor: the query, the whole reply received into a fresh buffer,
// then widened into a fresh string.
bool RawTextRead(int fd, const std::string& command, std::unique_ptr<char16_t[]>& text) {
  if (!bench::SendWhole(fd, command.data(), command.size())) return false;
  const auto bytes = std::make_unique_for_overwrite<char[]>(kReplyBytes);
  size_t got = 0;
  while (got == 0 || bytes[got - 1] != '\n') {
    if (got == kReplyBytes) return false;
    const ssize_t n = ::recv(fd, bytes.get() + got, kReplyBytes - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  text.reset();
  text = std::make_unique_for_overwrite<char16_t[]>(got);
  for (size_t i = 0; i < got; ++i) text[i] = static_cast<unsigned char>(bytes[i]);
  return got == kReplyBytes;
}

// n reads, the i-th read(i, text) into fresh Text freed after it.
template <class Text, class Read>
bench::Batch FreshReads(Read read) {
  return bench::Timed([read](int n) {
    for (int i = 0; i < n; ++i) {
      Text text;
      if (!read(i, text)) return false;
    }
    return true;
  });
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
  const auto raw = [&](int i, std::unique_ptr<char16_t[]>& text) {
    return RawTextRead(sets[size_t(i % kSets)]->raw.fd(), command, text);
  };
  {
    BStr fromSystem, fromSession;
    std::unique_ptr<char16_t[]> fromRaw;
    if (!system(0, fromSystem) || !noPoll(0, fromSession) || !raw(0, fromRaw) ||
        fromSystem.View() != std::u16string_view(fromRaw.get(), kReplyBytes) ||
        fromSession.View() != fromSystem.View().substr(0, kTextBytes))
      return state.SkipWithError("the first reads failed or differ");
  }

  bench::Interleaving turns(
      {
          {"system", FreshReads<BStr>(system)},
          {"session", FreshReads<BStr>(noPoll)},
          {"raw", FreshReads<std::unique_ptr<char16_t[]>>(raw)},
      },
      kSets);
  if (!bench::RunRounds(state, turns, 2)) return;
  state.SetBytesProcessed(state.iterations() * kSets * kTextBytes);

  const char* anchor = "raw recv of the whole reply into a fresh buffer + plain widening loop into a fresh string";
  const auto figure = [&](SideIndex ours) {
    return bench_table::TimesAndFaults(turns.WallRatio(ours, kRaw), turns.Faults(ours), turns.Faults(kRaw), "read");
  };
  bench_table::SetRatio("text reply of 64 MiB, ASCII, read as a string through the system interface (ReadString)",
                        anchor, "<= 1.3x", pinned, figure(kSystem));
  bench_table::SetRatio(
      "text reply of 64 MiB, ASCII, read as a string through the session (WriteStringNoPoll + ReadStringNoPoll)",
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
  std::vector<bench::Side> sides{
      {"read_string", bench::Timed([&](int n) {
         for (int i = 0; i < n; ++i) {
           BStr text;
           if (!ask() || io->ReadString(kEndlessCount, text.Receive()) != VISA_S_MAX_CNT ||
               text.Length() != static_cast<UINT>(kEndlessCount))
             return false;
         }
         return true;
       })},
      {"read", bench::Timed([&](int n) {
         for (int i = 0; i < n; ++i) {
           SafeArray bytes;
           if (!ask() || io->Read(kEndlessCount, bytes.Receive()) != VISA_S_MAX_CNT ||
               SafeArrayElementCount(bytes) != static_cast<ULONGLONG>(kEndlessCount))
             return false;
         }
         return true;
       })},
  };
  bench::Interleaving turns(std::move(sides), 1);
  if (!bench::RunRounds(state, turns, 1)) return;
  char figure[128];
  std::snprintf(figure, sizeof figure, "%s [s: %.2f ours, %.2f anchor]",
                bench_table::Times(turns.WallRatio(0, 1)).c_str(), turns.Wall(0), turns.Wall(1));
  bench_table::SetRatio("2^29 bytes of an endless reply read by count as a string (ReadString of the IO object, "
                        "timeout 10 s), ASCII",
                        "Read of the same bytes", "<= 1.5x and <= 2.5 s", pinned, figure);
}
BENCHMARK_CAPTURE(EndlessReplyRow, unpinned, false)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
