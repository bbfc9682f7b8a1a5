// A 65536-point user waveform written to a waveform bank and read back
// against the emulator in its own process, each run one write and one
// query, in turns: IVarndelTolboWaveformBank::ConfigureUserData and
// QueryUserData of a driver, and the anchor, the same bytes over a raw
// socket with a vectorised swap each way (bench/raw_block.h for the read).
// Both sides read into a fresh array each run, the last one freed first;
// the page faults per run of each are printed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/initialized_driver.h"
#include "bench/interleave.h"
#include "bench/raw_block.h"
#include "bench/sequence/emulator_peer.h"
#include "bench/table_row.h"
#include "platform/safearray.h"
#include "sequence/waveform_bank_interfaces.h"

namespace {

constexpr size_t kPoints = 65536;
enum SideIndex : size_t { kDriver, kRaw };

std::vector<uint16_t> Waveform() {
  std::vector<uint16_t> values(kPoints);
  for (size_t i = 0; i < kPoints; ++i) values[i] = static_cast<uint16_t>(i * 40503u);
  return values;
}

// The values, most significant byte first, after `at` (any alignment).
void SwapCopy16(const uint16_t* values, size_t count, char* at) {
  for (size_t i = 0; i < count; ++i) {
    const auto swapped = static_cast<uint16_t>(values[i] << 8 | values[i] >> 8);
    std::memcpy(at + 2 * i, &swapped, 2);
  }
}

void UserDataRow(benchmark::State& state, bool pinned) {
  bench::PinningScope pinning(pinned);
  bench::PeerProcess& peer = sequence_bench::EmulatorPeer();
  bench::InitializedDriver driver(peer.resource());
  const ComPtr<IVarndelTolboWaveformBank> bank = driver.WaveformBank("Bank4");
  bench::RawConnection raw(peer.port());
  if (!bank || raw.fd() < 0) return state.SkipWithError("no connection");

  const std::vector<uint16_t> values = Waveform();
  SafeArray block(SafeArrayCreateVector(VT_I2, 0, static_cast<ULONG>(kPoints)));
  void* data = nullptr;
  SafeArrayAccessData(block, &data);
  std::memcpy(data, values.data(), 2 * kPoints);
  SafeArrayUnaccessData(block);
  SafeArray back;
  const std::string header = ":WAVE:DATA:ARB 5,#6" + std::to_string(2 * kPoints);
  std::string message(header.size() + 2 * kPoints + 1, '\0');
  bench::Int16Block backRaw;
  bench::Interleaving turns(
      {
          {"driver", bench::Timed([&](int runs) {
             for (int run = 0; run < runs; ++run) {
               SAFEARRAY* held = block.Get();
               if (FAILED(bank->ConfigureUserData(&held)) || FAILED(bank->QueryUserData(back.Receive())) ||
                   SafeArrayElementCount(back) != kPoints)
                 return false;
             }
             return true;
           })},
          {"raw", bench::Timed([&](int runs) {
             for (int run = 0; run < runs; ++run) {
               std::memcpy(message.data(), header.data(), header.size());
               SwapCopy16(values.data(), kPoints, message.data() + header.size());
               message.back() = '\n';
               if (!bench::SendWhole(raw.fd(), message.data(), message.size()) ||
                   !bench::RawBlockQuery(raw.fd(), ":WAVE:DATA:ARB? 5\n", backRaw) ||
                   backRaw.count != kPoints)
                 return false;
             }
             return true;
           })},
      },
      4);
  // The receive windows grow on the first replies.
  if (!bench::RunRounds(state, turns, 10)) return;
  void* read = nullptr;
  if (FAILED(SafeArrayAccessData(back, &read))) return state.SkipWithError("no data");
  const bool same = std::memcmp(read, values.data(), 2 * kPoints) == 0 &&
                    std::memcmp(backRaw.values.get(), values.data(), 2 * kPoints) == 0;
  SafeArrayUnaccessData(back);
  if (!same) return state.SkipWithError("data differ");
  bench_table::SetRatio("65536-point user waveform written and read back (ConfigureUserData + QueryUserData)",
                        "raw socket + vectorised swap both ways", "<= 1.43x (rate >= 0.7x)", pinned,
                        bench_table::TimesAndFaults(turns.WallRatio(kDriver, kRaw), turns.Faults(kDriver),
                                                    turns.Faults(kRaw), "run"));
}
BENCHMARK_CAPTURE(UserDataRow, pinned, true)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(UserDataRow, unpinned, false)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
