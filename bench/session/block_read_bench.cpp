// A large block of big-endian int16 values (line feeds among the data) read
// with ReadBinaryBlock into a SAFEARRAY, beside, in the same iterations, a
// raw socket recv with a byte-swap loop, and a memcpy of the same bytes.
// Peers, each in its own process: the minimal server (the ratio rows) and
// the emulator. pyvisa's query_binary_values reads the same block once per
// size and peer. Counters: MB/s of each, and the median over iterations of
// the raw/session time ratio (target: at least 0.9).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/peer_process.h"
#include "bench/raw_socket.h"
#include "bench/session/session_peers.h"
#include "core/error_reporter.h"
#include "platform/visa/resource_manager.h"
#include "session/instr_error_poller.h"
#include "session/visa_com_session.h"
#include "tests/support/table_enum_formatter.h"

namespace {

using Clock = std::chrono::steady_clock;

class QuietPoller : public IInstrErrorPoller {
 public:
  HRESULT PollInstrumentErrors() override { return S_OK; }
};

bool RecvExactly(int fd, char* into, size_t count) {
  for (size_t got = 0; got < count;) {
    const ssize_t n = ::recv(fd, into + got, count - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// The baseline: the query, the header, the data straight into `data`, the
// terminator, then the byte swap into `values`.
bool RawBlockRead(int fd, const std::string& query, std::vector<char>& data, std::vector<int16_t>& values) {
  const std::string command = query + "\n";
  if (::send(fd, command.data(), command.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(command.size())) return false;
  char head[2];
  if (!RecvExactly(fd, head, 2)) return false;
  char digits[10] = {};
  const int n = head[1] - '0';
  if (n < 1 || n > 9 || !RecvExactly(fd, digits, static_cast<size_t>(n))) return false;
  const size_t length = std::strtoul(digits, nullptr, 10);
  data.resize(length + 1);
  if (!RecvExactly(fd, data.data(), length + 1)) return false;  // with the terminator
  values.resize(length / 2);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<int16_t>(static_cast<uint8_t>(data[2 * i]) << 8 | static_cast<uint8_t>(data[2 * i + 1]));
  return true;
}

// Median seconds of one pyvisa block read, or a negative value without pyvisa.
double PyvisaSeconds(const std::string& resource, const std::string& query) {
  const auto script = std::filesystem::path(__FILE__).parent_path() / "pyvisa_query.py";
  const std::string command =
      "/usr/bin/python3 '" + script.string() + "' '" + resource + "' '" + query + "' 3 block 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  char line[128] = {};
  if (!pipe || std::fgets(line, sizeof line, pipe.get()) == nullptr) return -1;
  char* end = nullptr;
  const double value = std::strtod(line, &end);
  return end != line && value > 0 ? value : -1;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// The ratios of all repetitions of one size and peer.
std::map<std::string, std::vector<double>>& Ratios() {
  static std::map<std::string, std::vector<double>> ratios;
  return ratios;
}

void ReadBinaryBlockInt16(benchmark::State& state) {
  const int64_t bytes = state.range(0);
  const bool minimal = state.range(1) == 0;
  bench::PeerProcess& peer = minimal ? session_bench::MinimalPeer() : session_bench::EmulatorPeer();
  const std::string query =
      minimal ? session_bench::MinimalBlockQuery(bytes) : session_bench::EmulatorBlockQuery(bytes);
  RegisterVisaComClasses();
  CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
  QuietPoller poller;
  TableEnumFormatter formatter;
  CVisaComSession session;
  if (FAILED(session.Open(peer.resource(), &poller, &reporter, &formatter))) return state.SkipWithError("open failed");
  const int fd = bench::ConnectRaw(peer.port());
  if (fd < 0) return state.SkipWithError("no connection");
  std::vector<char> staging;
  std::vector<int16_t> values;
  std::vector<char> copy(static_cast<size_t>(bytes));
  double sessionTime = 0, rawTime = 0, copyTime = 0;
  const std::string key = std::to_string(bytes >> 20) + " MiB, " + (minimal ? "minimal server" : "emulator");
  std::vector<double>& ratios = Ratios()[key];
  // One untimed read through each path first: both connections and both
  // sides' memory are warm when the timing starts.
  const auto sessionRead = [&](SAFEARRAY** array) {
    const HRESULT hr = session.WriteStringNoPoll(query, true, 10000);
    return SUCCEEDED(hr) ? session.ReadBinaryBlockNoPoll(array, IoElementInt16, false, true, 10000) : hr;
  };
  SAFEARRAY* warm = nullptr;
  if (FAILED(sessionRead(&warm)) || !RawBlockRead(fd, query, staging, values))
    return ::close(fd), state.SkipWithError("warm-up read failed");
  SafeArrayDestroy(warm);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    SAFEARRAY* array = nullptr;
    const HRESULT hr = sessionRead(&array);
    const auto t1 = Clock::now();
    if (FAILED(hr) || SafeArrayElementCount(array) != static_cast<ULONGLONG>(bytes / 2))
      return ::close(fd), state.SkipWithError("session read failed");
    SafeArrayDestroy(array);
    const auto t2 = Clock::now();
    if (!RawBlockRead(fd, query, staging, values)) return ::close(fd), state.SkipWithError("raw read failed");
    const auto t3 = Clock::now();
    std::memcpy(copy.data(), staging.data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    const auto t4 = Clock::now();
    sessionTime += Seconds(t1 - t0);
    rawTime += Seconds(t3 - t2);
    copyTime += Seconds(t4 - t3);
    ratios.push_back(Seconds(t3 - t2) / Seconds(t1 - t0));
    state.SetIterationTime(Seconds(t1 - t0));
  }
  ::close(fd);
  const double megabytes = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["session_MBps"] = megabytes / sessionTime;
  state.counters["raw_MBps"] = megabytes / rawTime;
  state.counters["memcpy_MBps"] = megabytes / copyTime;
  state.counters["session/raw"] = Median(ratios);
  static std::map<std::string, double> pyvisa;
  if (!pyvisa.count(key)) pyvisa[key] = PyvisaSeconds(peer.resource(), query);
  if (pyvisa[key] > 0) {
    state.counters["pyvisa_MBps"] = static_cast<double>(bytes) / 1e6 / pyvisa[key];
    state.counters["session/pyvisa"] = pyvisa[key] * static_cast<double>(state.iterations()) / sessionTime;
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  if (minimal) {
    static std::map<int64_t, size_t> rowOf;
    char row[256];
    std::snprintf(row, sizeof row, "table: int16 block read %lld MiB | %.2fx raw recv + byte swap (minimal server) | >= 0.9x",
                  static_cast<long long>(bytes >> 20), Median(ratios));
    auto& rows = session_bench::TableRows();
    if (auto found = rowOf.find(bytes); found != rowOf.end()) rows[found->second] = row;
    else rowOf[bytes] = rows.size(), rows.push_back(row);
    if (pyvisa[key] > 0) {
      std::snprintf(row, sizeof row, "table: int16 block read %lld MiB, pyvisa-py | %.4fx ReadBinaryBlock throughput | -",
                    static_cast<long long>(bytes >> 20), sessionTime / (pyvisa[key] * static_cast<double>(state.iterations())));
      if (auto found = rowOf.find(-bytes); found != rowOf.end()) rows[found->second] = row;
      else rowOf[-bytes] = rows.size(), rows.push_back(row);
    }
  }
}

BENCHMARK(ReadBinaryBlockInt16)
    ->ArgsProduct({{int64_t{1} << 20, int64_t{16} << 20}, {0, 1}})
    ->ArgNames({"bytes", "emulator"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
