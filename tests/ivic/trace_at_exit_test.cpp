// Programs that exit with traced sessions open: every trace file ends
// well-formed at once, whatever the calls are doing (waiting on an
// instrument, opening or closing a session) and however exit is reached
// (a return from main, exit, exit from a signal's handler); nothing more
// reaches the instrument at exit. Each run is a program of its own.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "include/vatolbo.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/event_wait.h"
#include "tests/support/line_peer.h"
#include "tests/support/running_emulator.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::ChildEnd;
using vatolbo::test::LinePeer;
using vatolbo::test::RunningEmulator;
using vatolbo::test::RunProgram;

// The exit status of the program that opens a traced session on resource,
// sets one voltage and returns from main without closing; -1 when it did
// not end by itself.
int RunProgramWithoutClose(const std::string& resource, const std::string& traceName) {
  const char* program = VATOLBO_EXIT_WITHOUT_CLOSE;
  std::vector<char*> argv = {const_cast<char*>(program), const_cast<char*>(resource.c_str()),
                             const_cast<char*>(traceName.c_str()), nullptr};
  pid_t child = -1;
  if (::posix_spawn(&child, program, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The root element of a well-formed document, or null; the parse error
// text otherwise.
xmlDocPtr ParseStrictly(const std::string& text, const std::string& name) {
  return xmlReadMemory(text.data(), static_cast<int>(text.size()), name.c_str(), nullptr,
                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

int64_t MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// A fresh folder below the temporary folder, removed at the end.
struct Folder {
  std::filesystem::path path;
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "exit-traces-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Folder() { std::filesystem::remove_all(path); }
  // Each file of the folder that is not a well-formed trace, with why.
  std::vector<std::string> Faults() const {
    std::vector<std::string> faults;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      const std::string file = entry.path().string();
      if (entry.path().extension() != ".xml") {
        faults.push_back(file + ": not a trace file");
        continue;
      }
      const std::string text = ReadText(file);
      xmlDocPtr document = ParseStrictly(text, file);
      if (document == nullptr)
        faults.push_back(file + " (" + std::to_string(text.size()) + " bytes) is not well-formed; it ends: " +
                         text.substr(text.size() > 80 ? text.size() - 80 : 0));
      else
        xmlFreeDoc(document);
    }
    return faults;
  }
};

TEST(TraceAtExit, AProgramThatExitsWithoutCloseLeavesAWellFormedTrace) {
  RunningEmulator emulator;
  const std::string name =
      (std::filesystem::temp_directory_path() / ("exit-trace-" + std::to_string(::getpid()))).string();
  const std::string file = name + ".xml";

  ASSERT_EQ(RunProgramWithoutClose(emulator.resource(), name), 0);

  const std::string text = ReadText(file);
  EXPECT_TRUE(text.ends_with("</TraceRecords>\r\n")) << text;
  EXPECT_NE(text.find("VoltageLevel"), std::string::npos) << text;
  xmlDocPtr document = ParseStrictly(text, file);
  EXPECT_NE(document, nullptr) << text;
  if (document != nullptr) xmlFreeDoc(document);
  std::filesystem::remove(file);

  // The identity query and the one setting; nothing was sent at exit.
  ASSERT_TRUE(emulator->wait_for_received(2, vatolbo::test::kEventLimit));
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{"*IDN?", "VOLT 5, (@2)"}));
}

TEST(TraceAtExit, ExitWhileATracedCallWaitsOnTheInstrumentEndsAtOnce) {
  // Answers the identification, and no query after it.
  LinePeer silent([](std::string_view line) {
    return line == "*IDN?" ? LinePeer::Usual(line) : std::vector<LinePeer::Piece>{};
  });
  Folder folder;
  const std::string name = (folder.path / "waiting").string();
  const std::string exitTime = (folder.path / "exit-time").string();

  // Without the leak check, which runs at exit too and takes longer the
  // busier the machine: the time is exit's own.
  const ChildEnd end = RunProgram({VATOLBO_EXIT_WITH_TRACES, "waiting", silent.resource(), name, exitTime},
                                  {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
  const int64_t endedAt = MonotonicNs();
  ASSERT_TRUE(end.ExitedWith(0)) << end.Describe();

  // exit waited on no call: well under the two seconds the driver's lock
  // was once waited for, with room for a loaded machine.
  const int64_t exitCalledAt = std::stoll(ReadText(exitTime));
  RecordProperty("exit_ms", std::to_string((endedAt - exitCalledAt) / 1'000'000));
  EXPECT_LT(endedAt - exitCalledAt, 1'500'000'000)
      << "exit took " << (endedAt - exitCalledAt) / 1'000'000 << " ms";

  // The record of the call in flight ends without its result.
  const std::string text = ReadText(name + ".xml");
  xmlDocPtr document = ParseStrictly(text, name);
  ASSERT_NE(document, nullptr) << text;
  xmlFreeDoc(document);
  const size_t inFlight = text.rfind("<Method Name=\"get_VoltageLevel\"");
  ASSERT_NE(inFlight, std::string::npos) << text;
  EXPECT_EQ(text.find("<HRESULT", inFlight), std::string::npos) << text;
  std::filesystem::remove(exitTime);
}

struct ChurnCase {
  const char* name;
  int threads;
  bool bySignal;
  int runs;
};
void PrintTo(const ChurnCase& churn, std::ostream* os) { *os << churn.name; }

class ExitWhileSessionsOpenAndClose : public testing::TestWithParam<ChurnCase> {};

// Threads open traced sessions (names reused), set a voltage and close
// them; exit comes 0-20 ms in. Every run ends by itself with status 0, and
// every file is a well-formed trace: none empty, none cut inside a record,
// none left half made.
TEST_P(ExitWhileSessionsOpenAndClose, EveryRunEndsAndEveryFileIsWellFormed) {
  const ChurnCase& churn = GetParam();
  // exit from a signal's handler that interrupted the sanitizer's
  // allocator would hang in its leak check, which is not the library's.
  const std::vector<std::string> environment = {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
  std::vector<std::string> failures;
  int runs = 0;
  int inSanitizer = 0;
  for (; runs < churn.runs && failures.size() < 3; ++runs) {
    Folder folder;
    std::vector<std::string> argv = {VATOLBO_EXIT_WITH_TRACES, "churn", std::to_string(churn.threads),
                                     std::to_string(runs % 21), folder.path.string()};
    if (churn.bySignal) argv.push_back("signal");
    // A run takes well under a second; one that hangs is killed.
    const ChildEnd end = RunProgram(argv, churn.bySignal ? environment : std::vector<std::string>{});
    if (end.sanitizerLocked) {
      ++inSanitizer;
      continue;
    }
    if (!end.ExitedWith(0)) {
      failures.push_back("run " + std::to_string(runs) + ": " + end.Describe());
      continue;
    }
    for (const std::string& fault : folder.Faults())
      failures.push_back("run " + std::to_string(runs) + ": " + fault);
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " faults in " << runs
                                << " runs; the first: " << failures[0];
  EXPECT_LT(inSanitizer, runs / 2) << "runs left waiting on the sanitizer's locks";
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kChurnRuns = 15;
#else
constexpr int kChurnRuns = 40;
#endif

INSTANTIATE_TEST_SUITE_P(
    Exits, ExitWhileSessionsOpenAndClose,
    testing::Values(ChurnCase{"TwoThreadsThenExit", 2, false, kChurnRuns},
                    ChurnCase{"SixteenThreadsThenExitFromASignalHandler", 16, true, kChurnRuns}),
    [](const testing::TestParamInfo<ChurnCase>& info) { return std::string(info.param.name); });

}  // namespace
