// A reply of comma-separated doubles read with "%,$Slf" from the minimal
// server in its own process, in turns: through the member Fetch on the item
// OutputPhase1 of a driver (100k doubles), through the session's Queryf,
// and through the anchor, a raw client that receives the whole reply into
// place and parses it with a std::from_chars loop. The session's cost per
// element stays flat from 1k to 1M doubles when the reading is linear.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <charconv>
#include <map>
#include <string>
#include <vector>

#include "bench/initialized_driver.h"
#include "bench/interleave.h"
#include "bench/raw_socket.h"
#include "bench/session/session_peers.h"
#include "bench/session/standalone_session.h"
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

void ListRow(benchmark::State& state, int64_t count, bool pinned) {
  bench::PinningScope pinning(pinned);
  bench::PeerProcess& peer = session_bench::MinimalPeer();
  bench::InitializedDriver driver(peer.resource());
  const ComPtr<IVarndelTolboOutputPhase> phase = driver.OutputPhase("OutputPhase1");
  session_bench::StandaloneSession session(peer.resource());
  bench::RawConnection raw(peer.port());
  if (!phase || !session.ok() || raw.fd() < 0) return state.SkipWithError("no connection");
  const std::string query = session_bench::ListQuery(count);
  const std::string command = query + "\n";
  SafeArray fromMember, fromSession;
  std::string reply;
  std::vector<double> values;
  const auto elements = static_cast<ULONGLONG>(count);

  std::vector<bench::Side> sides{
      {"session", bench::Timed([&](int n) {
         for (int i = 0; i < n; ++i)
           if (FAILED(session->Queryf(query.c_str(), "%,$Slf", fromSession.Receive())) ||
               SafeArrayElementCount(fromSession) != elements)
             return false;
         return true;
       })},
      {"raw", bench::Timed([&](int n) {
         for (int i = 0; i < n; ++i)
           if (!RawListRead(raw.fd(), command, reply, values) || values.size() != elements) return false;
         return true;
       })},
  };
  const bool fetch = count == kFetchCount;
  if (fetch)
    sides.push_back({"member", bench::Timed([&](int n) {
                       for (int i = 0; i < n; ++i)
                         if (FAILED(phase->Fetch(VarndelTolboMeasItemVoltageAC, fromMember.Receive())) ||
                             SafeArrayElementCount(fromMember) != elements)
                           return false;
                       return true;
                     })});
  bench::Interleaving turns(std::move(sides), count < kFetchCount ? 20 : 1);
  if (!bench::RunRounds(state, turns)) return;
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
BENCHMARK_CAPTURE(ListRow, fetch_pinned, kFetchCount, true)->Iterations(80)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListRow, fetch_unpinned, kFetchCount, false)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListRow, 1k_pinned, int64_t{1000}, true)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListRow, 1M_pinned, int64_t{1000000}, true)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
