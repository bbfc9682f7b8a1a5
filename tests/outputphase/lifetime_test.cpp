// The driver's end while members run on items that callers hold on other
// threads: Close, or the last release of the root without Close, waits for
// a member in flight or leaves it nothing to touch; held items then answer
// message 12, and once they go too nothing of the driver is left.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "driver/varndeltolbo.h"
#include "outputphase/interfaces.h"
#include "platform/bstr.h"
#include "platform/com_module.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "tests/support/running_emulator.h"

namespace {

constexpr HRESULT kNotInitialized = VATOLBO_HR(0x8004701Du);  // message 12
constexpr int kThreads = 6;

ComPtr<IIviDriver> NewDriver() {
  ComPtr<IIviDriver> driver;
  EXPECT_EQ(CreateComInstance<VarndelTolbo>(nullptr, IidOf<IIviDriver>,
                                            reinterpret_cast<void**>(driver.ReleaseAndGetAddressOf())),
            S_OK);
  return driver;
}

HRESULT Initialize(IIviDriver& driver, const std::string& resource, const std::string& options) {
  BSTR name = SysAllocStringUtf8(resource);
  BSTR optionText = SysAllocStringUtf8(options);
  const HRESULT hr = driver.Initialize(name, VARIANT_FALSE, VARIANT_FALSE, optionText);
  SysFreeString(name);
  SysFreeString(optionText);
  return hr;
}

// The output phase items of an initialized driver, one reference each.
std::vector<ComPtr<IVarndelTolboOutputPhase>> Phases(IIviDriver& driver) {
  auto& root = VarndelTolbo::FromIviDriver(driver);
  std::vector<ComPtr<IVarndelTolboOutputPhase>> phases;
  for (CNode* item : *root.FindChildren("VarndelTolboOutputPhase")) {
    ComPtr<IVarndelTolboOutputPhase> phase;
    item->QueryInterface(IidOf<IVarndelTolboOutputPhase>, reinterpret_cast<void**>(phase.ReleaseAndGetAddressOf()));
    phases.push_back(phase);
  }
  return phases;
}

struct Round {
  const char* name;
  std::string resource;
  std::string options;
  bool close;  // Close before the last release, or only the release
};

// Six threads call get_VoltageLevel on held items while the main thread
// ends the driver. Every call answers S_OK or message 12, nothing else.
void RunRounds(const Round& round, int rounds) {
  const LONG modules = ModuleLockCount();
  for (int n = 0; n < rounds; ++n) {
    ComPtr<IIviDriver> driver = NewDriver();
    ASSERT_EQ(Initialize(*driver, round.resource, round.options), S_OK);
    const auto phases = Phases(*driver);
    ASSERT_EQ(phases.size(), 3u);
    std::atomic<int> calls{0};
    std::atomic<int> unexpected{0};
    std::atomic<bool> ended{false};
    std::atomic<int> afterEnd{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      ComPtr<IVarndelTolboOutputPhase> phase = phases[static_cast<size_t>(t) % phases.size()];
      threads.emplace_back([&, phase] {
        // A few calls more once the driver has ended, on the item held.
        while (afterEnd.load() < 3 * kThreads) {
          const bool endedBefore = ended.load();
          double volts = -1;
          const HRESULT hr = phase->get_VoltageLevel(&volts);
          if (hr != S_OK && hr != kNotInitialized) ++unexpected;
          if (endedBefore) {
            if (hr != kNotInitialized) ++unexpected;
            ++afterEnd;
          }
          ++calls;
        }
      });
    }
    while (calls.load() < 2 * kThreads) std::this_thread::yield();
    if (round.close) {
      EXPECT_EQ(driver->Close(), S_OK);
    }
    driver.Reset();  // the last reference of the caller's own
    ended = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(unexpected.load(), 0) << round.name << ", round " << n;
    EXPECT_GT(ModuleLockCount(), modules);  // the items the caller still holds
  }
  EXPECT_EQ(ModuleLockCount(), modules);
}

TEST(PhaseLifetime, CloseOrTheLastReleaseWhileMembersRunOnHeldItems) {
  for (const bool close : {true, false}) {
    SCOPED_TRACE(close ? "Close, then release" : "release without Close");
    RunRounds({"simulated", "TCPIP0::nowhere::1::SOCKET", "Simulate=true", close}, 40);
    vatolbo::test::RunningEmulator emulator;
    RunRounds({"on the instrument", emulator.resource(), "", close}, 8);
  }
}

TEST(PhaseLifetime, TheLastReleaseWithoutCloseEndsTheTraceAndLeavesNothing) {
  const std::string name = (std::filesystem::temp_directory_path() /
                            ("lifetime-trace-" + std::to_string(::getpid())))
                               .string();
  const LONG modules = ModuleLockCount();
  ComPtr<IVarndelTolboOutputPhase> kept;
  {
    ComPtr<IIviDriver> driver = NewDriver();
    ASSERT_EQ(Initialize(*driver, "TCPIP0::nowhere::1::SOCKET",
                         "Simulate=true, DriverSetup=Trace=true, TraceName=" + name),
              S_OK);
    kept = Phases(*driver)[1];
    EXPECT_EQ(kept->put_VoltageLevel(230.5), S_OK);
    EXPECT_GT(ModuleLockCount(), modules + 800);  // the root and its 860 items
  }
  EXPECT_EQ(ModuleLockCount(), modules + 1);  // only the item kept
  double volts = -1;
  EXPECT_EQ(kept->get_VoltageLevel(&volts), kNotInitialized);
  EXPECT_EQ(kept->put_VoltageLevel(1), kNotInitialized);
  kept.Reset();
  EXPECT_EQ(ModuleLockCount(), modules);

  const std::string file = name + ".xml";
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("put_VoltageLevel"), std::string::npos);
  xmlDocPtr document = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  EXPECT_NE(document, nullptr) << text;  // well formed: its closing tags were written
  if (document != nullptr) xmlFreeDoc(document);
  std::filesystem::remove(file);
}

}  // namespace
