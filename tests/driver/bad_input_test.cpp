// Hostile or careless input at Initialize and registration, one row per
// case: each is refused with its described error, sends nothing to the
// instrument, allocates nothing large and touches no file but the one named.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>
#include <string>

#include "core/message_ids.h"
#include "driver/module/com_server_module.h"
#include "driver/module/entry_points.h"
#include "platform/registry.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/running_emulator.h"

#if defined(__SANITIZE_ADDRESS__)
// The two branches cover compilers that announce the address sanitizer by a macro and those that
// answer __has_feature. In other builds the hooks are left out and g_largestAllocation stays 0.
#define VATOLBO_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VATOLBO_COUNTS_ALLOCATIONS 1
#endif
#endif
#ifdef VATOLBO_COUNTS_ALLOCATIONS
// The sanitizer runtime's allocation hooks (not every compiler ships its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

namespace fs = std::filesystem;

// No single allocation of a refused input may come near the size its
// content claims.
constexpr size_t kAllocationLimit = 1 << 20;

// Atomic because the hook runs on whichever thread allocates.
std::atomic<size_t> g_largestAllocation{0};

#ifdef VATOLBO_COUNTS_ALLOCATIONS
// Keeps the maximum without a lock. A failed exchange reloads seen, so the loop ends as soon as
// another thread has stored a larger size: with 300 stored, a waiting 200 gives up. It must not
// allocate, or it would call itself.
void OnAllocation(const volatile void*, size_t size) {
  size_t seen = g_largestAllocation.load(std::memory_order_relaxed);
  while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
  }
}
// Does nothing, but the hooks are installed as a pair.
void OnFree(const volatile void*) {}
#endif

void WatchAllocations() {
#ifdef VATOLBO_COUNTS_ALLOCATIONS
  // A static, so the hooks go in once for the process however many rows call this.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree) != 0;
  (void)installed;
#endif
  g_largestAllocation = 0;
}

// Every file below a folder with its size and change time.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const fs::path& folder) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Only a regular file has a meaningful size; asking a folder or a FIFO for it can throw, so
    // they count as 0.
    const uintmax_t size = entry.is_regular_file() ? entry.file_size() : 0;
    files[entry.path().string()] = {size, fs::last_write_time(entry.path())};
  }
  return files;
}

// A small store with one simulated session, PS1, the name the store rows pass as their resource.
// The argument is inserted as ready XML, without escaping.
std::string Store(const std::string& virtualNames) {
  return "<IviConfigurationStore><SoftwareModules><SoftwareModule name=\"vatolbo\"/></SoftwareModules>"
         "<DriverSessions><DriverSession name=\"PS1\" simulate=\"true\"><VirtualNames>" +
         virtualNames + "</VirtualNames></DriverSession></DriverSessions></IviConfigurationStore>";
}

class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart; the removal below clears
    // what an earlier process with the same id may have left.
    folder_ = fs::temp_directory_path() / ("vatolbo-bad-input-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    unsetenv("IVI_CONFIG_STORE");
    unsetenv("VATOLBO_REGISTRY");
    // Comes after the variables are unset, so that the reload no longer goes to the file a row had
    // named.
    RegistryReload();
    fs::remove_all(folder_);
  }

  std::string Path(const char* name) const { return (folder_ / name).string(); }
  void Fifo(const std::string& path) const { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

  fs::path folder_;
  // Lives for the whole test and is not restarted between rows, so its command list also covers
  // the rows before.
  vatolbo::test::RunningEmulator emulator_;
};

TEST_F(BadInput, EachIsRefusedWithItsDescriptionAndNothingElseHappens) {
  const std::string store = Path("store.xml"), trace = Path("trace.xml"), registry = Path("registry.txt");
  std::string ranges;
  // Each range claims 2147483648 names, and 30 of them about 64 billion, far past the 100000
  // allowed. Building the list before counting would show up as a huge allocation.
  for (int i = 0; i < 30; ++i)
    ranges += "<VirtualName name=\"R" + std::to_string(i) +
              "\" mapTo=\"OutputPhase\"><VirtualRange min=\"0\" max=\"2147483647\" "
              "startingPhysicalIndex=\"1\"/></VirtualName>";
  // A resource that really answers: if the driver opened it before refusing the options, the
  // emulator could see commands.
  const std::string instrument = emulator_.resource();

  struct Row {
    const char* what;
    std::function<void()> prepare;  // makes the named file and sets the environment
    std::function<std::pair<HRESULT, std::string>()> run;  // the result and its description
    HRESULT expected;
    std::string description;  // a part of the error's description
  };
  auto initialize = [](std::string resource, std::string options) {
    // Captured by value because the returned function runs long after this call's parameters are
    // gone.
    return [resource, options] {
      TestDriver d;
      // The result is stored first so that the description is taken after the call has failed, and
      // while the driver still exists.
      const HRESULT hr = d.Initialize(resource, options);
      return std::pair(hr, TakeErrorDescription());
    };
  };
  auto register_ = [] {
    const HRESULT hr = ComServerModule(VarndelTolboObjectMap()).RegisterServer();
    return std::pair(hr, TakeErrorDescription());
  };
  auto useStore = [&] { setenv("IVI_CONFIG_STORE", store.c_str(), 1); };
  const HRESULT accessDenied = E_ACCESSDENIED;
  const Row rows[] = {
      {"store names a FIFO", [&] {
         // Opening a FIFO for reading waits for a writer, so the driver has to refuse it by its
         // type.
         Fifo(store);
         useStore();
       }, initialize("PS1", "Simulate=true"),
       MessageResult(msg::kCannotOpenFile), "'" + store + "' is not a regular file"},
      {"store names a folder", [&] {
         fs::create_directory(store);
         useStore();
       },
       initialize("PS1", "Simulate=true"), MessageResult(msg::kCannotOpenFile),
       "'" + store + "' is not a regular file"},
      {"store larger than a store can be",
       [&] {
         std::ofstream(store) << Store("");
         // One byte more than 64 << 20 = 67108864, the limit named in the expected description.
         fs::resize_file(store, (64u << 20) + 1);  // sparse
         useStore();
       },
       initialize("PS1", "Simulate=true"), MessageResult(msg::kCannotOpenFile),
       "'" + store + "' is larger than 67108864 bytes"},
      {"virtual-name ranges past the total",
       [&] {
         std::ofstream(store) << Store(ranges);
         useStore();
       },
       initialize("PS1", "Simulate=true"), MessageResult(msg::kInvalidFileFormat),
       "stand for more than 100000 names"},
      {"trace file names a FIFO", [&] { Fifo(trace); },
       initialize("GPIB0::1::INSTR", "Simulate=true, DriverSetup=Trace=true, TraceName=" + trace),
       accessDenied, "The trace file '" + trace + "' is not a regular file."},
      {"trace file names a folder", [&] { fs::create_directory(trace); },
       initialize("GPIB0::1::INSTR", "Simulate=true, DriverSetup=Trace=true, TraceName=" + trace),
       accessDenied, "The trace file '" + trace + "' is not a regular file."},
      {"trace file in a missing folder", [] {},
       initialize("GPIB0::1::INSTR", "Simulate=true, DriverSetup=Trace=true, TraceName=" + Path("no/run")),
       HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "The trace file '" + Path("no/run.xml") + "' cannot be created"},
      {"flag value refused before the instrument is opened", [] {}, initialize(instrument, "Simulate=maybe"),
       MessageResult(msg::kUnknownOptionValue), "'maybe'"},
      {"DriverSetup value refused before the instrument is opened", [] {},
       initialize(instrument, "DriverSetup=Trace=true, Trace=maybe"), MessageResult(msg::kUnknownOptionValue),
       "'maybe'"},
      {"resource of a class not supported", [] {}, initialize("GPIB0::1::INSTR", ""),
       MessageResult(msg::kIoError), "resource not supported"},
      {"resource with a command after it", [] {}, initialize(instrument + "\n*RST", ""),
       MessageResult(msg::kIoError), "invalid resource name"},
      {"registry names a FIFO",
       [&] {
         Fifo(registry);
         setenv("VATOLBO_REGISTRY", registry.c_str(), 1);
         // The variable alone is not enough: the reload makes the registry turn to the file it now
         // names.
         RegistryReload();
       },
       register_,
       HRESULT_FROM_WIN32(ERROR_CANTWRITE), "The registry file '" + registry + "' is not a regular file."},
      {"registry names a folder",
       [&] {
         fs::create_directory(registry);
         setenv("VATOLBO_REGISTRY", registry.c_str(), 1);
         RegistryReload();
       },
       register_,
       HRESULT_FROM_WIN32(ERROR_CANTWRITE), "The registry file '" + registry + "' is not a regular file."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The framework has already run SetUp once, so each row first undoes that or the previous row,
    // then starts with an empty folder and unset variables. The framework's own TearDown cleans up
    // after the last row.
    TearDown();
    SetUp();
    row.prepare();
    // Taken after prepare, so that the files the row makes for itself do not count as touched.
    const auto before = Snapshot(folder_);
    // Resets the maximum last, so that the allocations of prepare and Snapshot are not charged to
    // the driver.
    WatchAllocations();
    const auto [hr, description] = row.run();
    // Read before the checks below, which allocate memory themselves.
    const size_t largest = g_largestAllocation.load();
    EXPECT_EQ(hr, row.expected);
    EXPECT_NE(description.find(row.description), std::string::npos) << description;
    EXPECT_EQ(Snapshot(folder_), before) << "a file was touched";
    EXPECT_LE(largest, kAllocationLimit);
#ifdef VATOLBO_COUNTS_ALLOCATIONS
    // The run at least builds strings, so a maximum of 0 means that the hooks did not work and the
    // limit above proved nothing.
    EXPECT_GT(largest, 0u) << "allocations are not watched";
#endif
    EXPECT_EQ(emulator_.commands(), std::vector<std::string>{}) << "sent to the instrument";
  }
}

}  // namespace
