// A 65536-point user waveform written to a waveform bank and read back
// against the emulator, each run one write and one query: (a) the same
// bytes over a raw socket, swapped to most significant byte first and back
// by the client, (b) IVarndelTolboWaveformBank::ConfigureUserData and
// QueryUserData of the driver. Prints both rates in MB/s, the median time
// of each of the two members, and the ratio b/a of the rates (target: at
// least 0.7).
#include "bench/sequence/user_data_bench.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/raw_socket.h"
#include "bench/sequence/emulated_driver.h"
#include "core/ivi_interfaces.h"
#include "driver/varndeltolbo.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "platform/safearray.h"
#include "sequence/waveform_bank_interfaces.h"
#include "tests/support/running_emulator.h"

namespace {

constexpr size_t kPoints = 65536;
constexpr int64_t kBytesPerRun = 2 * 2 * static_cast<int64_t>(kPoints);  // written and read
constexpr char kRaw[] = "RawSocketUserData65536";
constexpr char kDriver[] = "DriverUserData65536";

std::vector<int16_t> Waveform() {
  std::vector<int16_t> values(kPoints);
  for (size_t i = 0; i < kPoints; ++i) values[i] = static_cast<int16_t>(i * 40503u);
  return values;
}

// Seconds of each ConfigureUserData and QueryUserData call, for the split.
std::vector<double>& WriteSeconds() {
  static std::vector<double> seconds;
  return seconds;
}
std::vector<double>& ReadSeconds() {
  static std::vector<double> seconds;
  return seconds;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

using bench::ConnectRaw;
using bench::SendWhole;
using sequence_bench::ClearLog;
using sequence_bench::DriverOnEmulator;
using sequence_bench::Emulator;

void RawSocketUserData(benchmark::State& state) {
  const int fd = ConnectRaw(Emulator().port());
  if (fd < 0) return state.SkipWithError("no connection");
  const std::vector<int16_t> values = Waveform();
  const std::string header = ":WAVE:DATA:ARB 5,#6" + std::to_string(2 * kPoints);
  const std::string query = ":WAVE:DATA:ARB? 5\n";
  std::string message(header.size() + 2 * kPoints + 1, '\0');
  std::vector<char> reply(2 * kPoints + 64);
  std::vector<int16_t> back(kPoints);
  for (auto _ : state) {
    std::memcpy(message.data(), header.data(), header.size());
    char* data = message.data() + header.size();
    for (size_t i = 0; i < kPoints; ++i) {
      const auto bits = static_cast<uint16_t>(values[i]);
      data[2 * i] = static_cast<char>(bits >> 8);
      data[2 * i + 1] = static_cast<char>(bits & 0xFF);
    }
    message.back() = '\n';
    if (!SendWhole(fd, message.data(), message.size()) || !SendWhole(fd, query.data(), query.size()))
      return ::close(fd), state.SkipWithError("send failed");
    // "#6131072", the data, "\n".
    const size_t whole = 8 + 2 * kPoints + 1;
    size_t got = 0;
    while (got < whole) {
      const ssize_t n = ::recv(fd, reply.data() + got, reply.size() - got, 0);
      if (n <= 0) return ::close(fd), state.SkipWithError("connection lost");
      got += static_cast<size_t>(n);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(reply.data() + 8);
    for (size_t i = 0; i < kPoints; ++i)
      back[i] = static_cast<int16_t>(static_cast<uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]));
    benchmark::DoNotOptimize(back.data());
    ClearLog(state);
  }
  state.SetBytesProcessed(state.iterations() * kBytesPerRun);
  if (back != values) state.SkipWithError("data differ");
  ::close(fd);
}

void DriverUserData(benchmark::State& state) {
  ComPtr<ComObject<VarndelTolbo>> root = DriverOnEmulator(state);
  if (!root) return;
  IIviDriver* driver = &root->AsIviDriver();
  ComPtr<IVarndelTolboWaveformBanks> banks;
  driver->QueryInterface(IidOf<IVarndelTolboWaveformBanks>, banks.ReleaseAndGetVoidAddressOf());
  ComPtr<IVarndelTolboWaveformBank> bank;
  if (!banks || FAILED(banks->get_Item(BStr::FromUtf8("Bank4"), bank.ReleaseAndGetAddressOf())))
    return state.SkipWithError("no bank");
  const std::vector<int16_t> values = Waveform();
  SafeArray block(SafeArrayCreateVector(VT_I2, 0, static_cast<ULONG>(kPoints)));
  void* data = nullptr;
  SafeArrayAccessData(block, &data);
  std::memcpy(data, values.data(), 2 * kPoints);
  SafeArrayUnaccessData(block);
  SafeArray back;
  for (auto _ : state) {
    SAFEARRAY* held = block.Get();
    const auto t0 = std::chrono::steady_clock::now();
    if (FAILED(bank->ConfigureUserData(&held))) return state.SkipWithError("ConfigureUserData failed");
    const auto t1 = std::chrono::steady_clock::now();
    if (FAILED(bank->QueryUserData(back.Receive()))) return state.SkipWithError("QueryUserData failed");
    const auto t2 = std::chrono::steady_clock::now();
    WriteSeconds().push_back(std::chrono::duration<double>(t1 - t0).count());
    ReadSeconds().push_back(std::chrono::duration<double>(t2 - t1).count());
    ClearLog(state);
  }
  state.SetBytesProcessed(state.iterations() * kBytesPerRun);
  state.counters["write_us"] = Median(WriteSeconds()) * 1e6;
  state.counters["read_us"] = Median(ReadSeconds()) * 1e6;
  void* read = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(back, &read))) {
    if (std::memcmp(read, values.data(), 2 * kPoints) != 0) state.SkipWithError("data differ");
    SafeArrayUnaccessData(back);
  }
  bank = nullptr;
  banks = nullptr;
  driver->Close();
}

BENCHMARK(RawSocketUserData)->Name(kRaw)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(DriverUserData)->Name(kDriver)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Bytes per microsecond (MB/s) of a benchmark's median run, or -1.
double Rate(const std::map<std::string, double>& medians, const char* name) {
  const auto it = medians.find(name);
  return it != medians.end() && it->second > 0 ? static_cast<double>(kBytesPerRun) / it->second : -1.0;
}

}  // namespace

void PrintUserDataSummary(const std::map<std::string, double>& medians) {
  const double a = Rate(medians, kRaw);
  const double b = Rate(medians, kDriver);
  std::printf("\nMedian rate of one %zu-point user waveform written and read back (%lld bytes):\n", kPoints,
              static_cast<long long>(kBytesPerRun));
  std::printf("  (a) %-36s %8.1f MB/s\n", "raw socket, bytes swapped by hand", a);
  std::printf("  (b) %-36s %8.1f MB/s\n", "driver, ConfigureUserData+QueryUserData", b);
  std::printf("  (b) split, medians: ConfigureUserData %.1f us, QueryUserData %.1f us\n", Median(WriteSeconds()) * 1e6,
              Median(ReadSeconds()) * 1e6);
  if (a > 0 && b > 0) {
    std::printf("  b/a %6.2f (target at least 0.7)\n", b / a);
    std::printf("table: 65536-point user waveform written and read back | %.2fx raw socket + byte swap | >= 0.7x\n",
                b / a);
  }
}
