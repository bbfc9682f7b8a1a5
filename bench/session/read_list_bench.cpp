// A reply of comma-separated doubles read with Queryf "%,$Slf" through the
// session's instrument buffer from the emulator, beside, in the same
// iterations, a raw socket client that receives the same reply and parses
// it with a std::from_chars loop. Counters: the session/raw time ratio
// (target: at most 1.5) and the nanoseconds per element of each, which
// stay flat from 1k to 1M elements when the reading is linear. The medians
// over the runs are printed when the program ends, with the table row.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bench/double_list_text.h"
#include "core/error_reporter.h"
#include "platform/visa/resource_manager.h"
#include "session/instr_error_poller.h"
#include "session/visa_com_session.h"
#include "tests/support/running_emulator.h"
#include "tests/support/socket_client.h"
#include "tests/support/table_enum_formatter.h"
#include "tools/emulator/fault.h"

namespace {

using Clock = std::chrono::steady_clock;

vatolbo::test::RunningEmulator& ListEmulator() {
  static vatolbo::test::RunningEmulator emulator;
  return emulator;
}

// The query that answers `count` doubles, set up once per count.
std::string ListQuery(int64_t count) {
  static std::map<int64_t, std::string> queries;
  if (auto found = queries.find(count); found != queries.end()) return found->second;
  const std::string query = "LIST" + std::to_string(count) + "?";
  auto rule = vatolbo::emulator::fault::raw_reply(query, bench::DoubleListText(count) + "\n");
  rule.times = -1;
  ListEmulator().control().add_fault(rule);
  return queries[count] = query;
}

class QuietPoller : public IInstrErrorPoller {
 public:
  HRESULT PollInstrumentErrors() override { return S_OK; }
};

// The baseline: the query, the whole reply received, then parsed.
bool RawListRead(int fd, const std::string& query, std::string& reply, std::vector<double>& values) {
  const std::string command = query + "\n";
  if (::send(fd, command.data(), command.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(command.size()))
    return false;
  reply.clear();
  char chunk[65536];
  while (reply.empty() || reply.back() != '\n') {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    reply.append(chunk, static_cast<size_t>(n));
  }
  values.clear();
  const char* p = reply.data();
  const char* end = p + reply.size() - 1;
  while (p < end) {
    double v;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc()) return false;
    values.push_back(v);
    p = r.ptr + 1;  // the comma
  }
  return true;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The session/raw ratio and the session's nanoseconds per element of every
// iteration, by element count (each iteration runs both, one after the
// other, so that a load on the machine meets both alike); printed after the folder's main (the query
// benchmark's) has printed its own figures.
struct ListFigures {
  std::map<int64_t, std::vector<double>> ratios, sessionNs;

  ~ListFigures() {
    if (ratios.empty()) return;
    std::printf("\nList read through the session / raw recv + from_chars (medians of the iterations):\n");
    for (const auto& [count, runs] : ratios)
      std::printf("  %8lld elements: %5.2f  (session %.1f ns per element)\n", static_cast<long long>(count),
                  Median(runs), Median(sessionNs[count]));
    if (sessionNs.count(1000) && sessionNs.count(1000000) && Median(sessionNs[1000]) > 0)
      std::printf("  per element, 1M against 1k: %.2f (linear: at most 1.2)\n",
                  Median(sessionNs[1000000]) / Median(sessionNs[1000]));
    if (ratios.count(100000))
      std::printf("table: parse 100k comma-separated doubles through CInstrBuffer over a socket | %.2fx from_chars "
                  "| <= 1.5x\n",
                  Median(ratios[100000]));
  }
};

ListFigures& Figures() {
  static ListFigures figures;
  return figures;
}

void ReadDoubleListThroughSession(benchmark::State& state) {
  const int64_t count = state.range(0);
  const std::string query = ListQuery(count);
  RegisterVisaComClasses();
  CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
  QuietPoller poller;
  TableEnumFormatter formatter;
  CVisaComSession session;
  if (FAILED(session.Open(ListEmulator().resource(), &poller, &reporter, &formatter)))
    return state.SkipWithError("open failed");
  vatolbo::test::SocketClient raw(ListEmulator().port());
  std::string reply;
  std::vector<double> values;
  double sessionTime = 0, rawTime = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    SAFEARRAY* array = nullptr;
    const HRESULT hr = session.Queryf(query.c_str(), "%,$Slf", &array);
    const auto t1 = Clock::now();
    if (FAILED(hr) || SafeArrayElementCount(array) != static_cast<ULONGLONG>(count))
      return state.SkipWithError("session read failed");
    SafeArrayDestroy(array);
    const auto t2 = Clock::now();
    if (!RawListRead(raw.fd(), query, reply, values) || values.size() != static_cast<size_t>(count))
      return state.SkipWithError("raw read failed");
    benchmark::DoNotOptimize(values.data());
    const auto t3 = Clock::now();
    sessionTime += Seconds(t1 - t0);
    rawTime += Seconds(t3 - t2);
    Figures().ratios[count].push_back(Seconds(t1 - t0) / Seconds(t3 - t2));
    Figures().sessionNs[count].push_back(Seconds(t1 - t0) * 1e9 / static_cast<double>(count));
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const double elements = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["session/raw"] = sessionTime / rawTime;
  state.counters["session_ns_per_element"] = sessionTime * 1e9 / elements;
  state.counters["raw_ns_per_element"] = rawTime * 1e9 / elements;
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(ReadDoubleListThroughSession)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
