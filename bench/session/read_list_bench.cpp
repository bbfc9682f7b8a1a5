// A reply of comma-separated doubles read with "%,$Slf" from the minimal
// server in its own process, in turns: through the member Fetch on the item
// OutputPhase1 of a driver (100k doubles), through the session's Queryf,
// and through the anchor, a raw client that receives the whole reply into
// place and parses it with a std::from_chars loop; each side over several
// connections in turns (bench/session/peer_clients.h). The session's cost per
// element stays flat from 1k to 1M doubles when the reading is linear.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "bench/raw_socket.h"
#include "bench/session/peer_clients.h"
#include "bench/table_row.h"
#include "platform/safearray.h"

namespace {

using session_bench::kFetchCount;
enum SideIndex : size_t { kSession, kRaw, kMember };

// The anchor: the query, the whole reply received into place, then parsed.
bool RawListRead(int fd, const std::string& command, std::string& reply, std::vector<double>& values) {
  if (!bench::SendWhole(fd, command.data(), command.size())) return false;
  size_t got = 0;
  while (got == 0 || reply[got - 1] != '\n') {
    if (got == reply.size()) reply.resize(reply.empty() ? 65536 : 2 * reply.size());
    const ssize_t n = ::recv(fd, reply.data() + got, reply.size() - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  values.clear();
  const char* p = reply.data();
  const char* end = p + got - 1;
  while (p < end) {
    double v;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc()) return false;
    values.push_back(v);
    p = r.ptr + 1;  // the comma
  }
  return true;
}

// The session's nanoseconds per element, by count.
std::map<int64_t, double>& SessionNs() {
  static std::map<int64_t, double> ns;
  return ns;
}

constexpr int kSets = 3;

void ListRow(benchmark::State& state, int64_t count, bool pinned) {
  bench::PinningScope pinning(pinned);
  const auto sets = session_bench::ClientSets(kSets);
  if (sets.empty()) return state.SkipWithError("no connection");
  std::vector<ComPtr<IVarndelTolboOutputPhase>> phases;
  for (const auto& set : sets) {
    phases.push_back(set->driver.OutputPhase("OutputPhase1"));
    if (!phases.back()) return state.SkipWithError("no output phase");
  }
  const std::string query = session_bench::ListQuery(count);
  const std::string command = query + "\n";
  SafeArray fromMember, fromSession;
  std::string reply;
  std::vector<double> values;
  const auto elements = static_cast<ULONGLONG>(count);

  // The i-th read of a batch goes through set i.
  std::vector<bench::Side> sides{
      {"session", bench::Timed([&](int n) {
         for (int i = 0; i < n; ++i)
           if (FAILED(sets[size_t(i % kSets)]->session->Queryf(query.c_str(), "%,$Slf",
                                                               fromSession.Receive())) ||
               SafeArrayElementCount(fromSession) != elements)
             return false;
         return true;
       })},
      {"raw", bench::Timed([&](int n) {
         for (int i = 0; i < n; ++i)
           if (!RawListRead(sets[size_t(i % kSets)]->raw.fd(), command, reply, values) ||
               values.size() != elements)
             return false;
         return true;
       })},
  };
  const bool fetch = count == kFetchCount;
  if (fetch)
    sides.push_back({"member", bench::Timed([&](int n) {
                       for (int i = 0; i < n; ++i)
                         if (FAILED(phases[size_t(i % kSets)]->Fetch(VarndelTolboMeasItemVoltageAC,
                                                                     fromMember.Receive())) ||
                             SafeArrayElementCount(fromMember) != elements)
                           return false;
                       return true;
                     })});
  bench::Interleaving turns(std::move(sides), count < kFetchCount ? 10 * kSets : kSets);
  // The receive windows grow on the first replies.
  if (!bench::RunRounds(state, turns, 10)) return;
  state.SetItemsProcessed(state.iterations() * count);
  const double sessionNs = turns.Wall(kSession) * 1e9 / static_cast<double>(count);
  if (pinned) SessionNs()[count] = sessionNs;
  state.counters["session_ns_per_element"] = sessionNs;

  const char* anchor = "recv of the whole reply + from_chars";
  using bench_table::SetRatio;
  using bench_table::Times;
  if (fetch) {
    SetRatio("100k doubles through the member Fetch on OutputPhase1", anchor, "<= 1.3x", pinned,
             Times(turns.WallRatio(kMember, kRaw)));
    SetRatio("100k doubles through the session (Queryf \"%,$Slf\")", anchor, "<= 1.3x", pinned,
             Times(turns.WallRatio(kSession, kRaw)));
  }
  if (SessionNs().count(1000) && SessionNs().count(1000000))
    bench_table::SetRow("list read through the session, cost per element of 1M doubles / of 1k",
                        Times(SessionNs()[1000000] / SessionNs()[1000]), "<= 1.2x (linear)");
}
BENCHMARK_CAPTURE(ListRow, fetch_pinned, kFetchCount, true)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListRow, fetch_unpinned, kFetchCount, false)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListRow, 1k_pinned, int64_t{1000}, true)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListRow, 1M_pinned, int64_t{1000000}, true)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
