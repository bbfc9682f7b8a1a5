// A large block of big-endian int16 values (line feeds among the data) read
// from the emulator with ReadBinaryBlock into a SAFEARRAY, beside, in the
// same iterations, a raw socket recv with a byte-swap loop and a memcpy of
// the same bytes; pyvisa's query_binary_values reads the same block once
// per size. Counters: MB/s of each and the session/raw throughput ratio
// (target: at least 0.9).
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "platform/visa/resource_manager.h"
#include "session/instr_error_poller.h"
#include "session/visa_com_session.h"
#include "tests/support/running_emulator.h"
#include "tests/support/socket_client.h"
#include "tests/support/table_enum_formatter.h"
#include "tools/emulator/value.h"

namespace {

using Clock = std::chrono::steady_clock;

vatolbo::test::RunningEmulator& BlockEmulator() {
  static vatolbo::test::RunningEmulator emulator;
  return emulator;
}

// The query that answers a block of `bytes` bytes, set up once per size.
std::string BlockQuery(int64_t bytes) {
  static std::map<int64_t, std::string> queries;
  auto found = queries.find(bytes);
  if (found != queries.end()) return found->second;
  const std::string query = bytes < (int64_t{4} << 20) ? "SMALL?" : "LARGE?";
  std::string data(static_cast<size_t>(bytes), '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = i % 97 == 5 ? '\n' : static_cast<char>(i * 13);
  auto rule = vatolbo::emulator::fault::raw_reply(query, vatolbo::emulator::encode_block(data) + "\n");
  rule.times = -1;
  BlockEmulator().control().add_fault(rule);
  return queries[bytes] = query;
}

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
  if (!RecvExactly(fd, digits, static_cast<size_t>(n))) return false;
  const size_t length = std::strtoul(digits, nullptr, 10);
  data.resize(length + 1);
  if (!RecvExactly(fd, data.data(), length + 1)) return false;  // with the terminator
  values.resize(length / 2);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<int16_t>(static_cast<uint8_t>(data[2 * i]) << 8 | static_cast<uint8_t>(data[2 * i + 1]));
  return true;
}

// Median seconds of one pyvisa block read, or a negative value without pyvisa.
double PyvisaSeconds(const std::string& query, int64_t bytes) {
  static std::map<int64_t, double> seconds;
  if (auto found = seconds.find(bytes); found != seconds.end()) return found->second;
  const auto script = std::filesystem::path(__FILE__).parent_path() / "pyvisa_query.py";
  const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + BlockEmulator().resource() + "' '" +
                              query + "' 3 block 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  double result = -1;
  char line[128] = {};
  if (pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    char* end = nullptr;
    const double value = std::strtod(line, &end);
    if (end != line && value > 0) result = value;
  }
  return seconds[bytes] = result;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void ReadBinaryBlockInt16(benchmark::State& state) {
  const int64_t bytes = state.range(0);
  const std::string query = BlockQuery(bytes);
  RegisterVisaComClasses();
  CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
  QuietPoller poller;
  TableEnumFormatter formatter;
  CVisaComSession session;
  if (FAILED(session.Open(BlockEmulator().resource(), &poller, &reporter, &formatter)))
    return state.SkipWithError("open failed");
  vatolbo::test::SocketClient raw(BlockEmulator().port());
  const int fd = raw.fd();
  std::vector<char> staging;
  std::vector<int16_t> values;
  std::vector<char> copy(static_cast<size_t>(bytes));
  double sessionTime = 0, rawTime = 0, copyTime = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    SAFEARRAY* array = nullptr;
    HRESULT hr = session.WriteStringNoPoll(query, true, 10000);
    if (SUCCEEDED(hr)) hr = session.ReadBinaryBlockNoPoll(&array, IoElementInt16, false, true, 10000);
    const auto t1 = Clock::now();
    if (FAILED(hr) || SafeArrayElementCount(array) != static_cast<ULONGLONG>(bytes / 2))
      return state.SkipWithError("session read failed");
    SafeArrayDestroy(array);
    const auto t2 = Clock::now();
    if (!RawBlockRead(fd, query, staging, values)) return state.SkipWithError("raw read failed");
    const auto t3 = Clock::now();
    std::memcpy(copy.data(), staging.data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    const auto t4 = Clock::now();
    sessionTime += Seconds(t1 - t0);
    rawTime += Seconds(t3 - t2);
    copyTime += Seconds(t4 - t3);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const double megabytes = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["session_MBps"] = megabytes / sessionTime;
  state.counters["raw_MBps"] = megabytes / rawTime;
  state.counters["memcpy_MBps"] = megabytes / copyTime;
  state.counters["session/raw"] = rawTime / sessionTime;
  const double pyvisa = PyvisaSeconds(query, bytes);
  if (pyvisa > 0) {
    state.counters["pyvisa_MBps"] = static_cast<double>(bytes) / 1e6 / pyvisa;
    state.counters["session/pyvisa"] = pyvisa * static_cast<double>(state.iterations()) / sessionTime;
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

BENCHMARK(ReadBinaryBlockInt16)->Arg(int64_t{1} << 20)->Arg(int64_t{16} << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
