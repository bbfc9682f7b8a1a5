// Trace files of C sessions: one whose folder fills goes on with its calls
// and ends well-formed at close (a file size limit stands for the full
// folder; each session runs in a child process of its own), and a file is
// written by one session at a time, free for the next the moment it closes.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "include/vatolbo.h"
#include "tests/support/child_process.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::RunInChild;

constexpr int kCalls = 40;

// 0 when every call of a traced simulated session succeeded.
int TracedSession(const std::string& traceName) {
  const std::string options = "Simulate=true, DriverSetup=Trace=true, TraceName=" + traceName;
  ViSession vi = VI_NULL;
  if (vatolbo_InitWithOptions(const_cast<ViChar*>("GPIB0::1::INSTR"), VI_FALSE, VI_FALSE, options.c_str(),
                              &vi) != VI_SUCCESS)
    return 2;
  for (int i = 0; i < kCalls; ++i)
    if (vatolbo_ConfigureVoltageLevel(vi, const_cast<ViChar*>("OutputPhase1"), 100.0 + i) != VI_SUCCESS)
      return 3;
  return vatolbo_close(vi) == VI_SUCCESS ? 0 : 4;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WellFormed(const std::string& text) {
  xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "trace", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (document == nullptr) return false;
  xmlFreeDoc(document);
  return true;
}

TEST(TraceFolderFills, TheCallsGoOnAndTheClosedFileIsWellFormed) {
  std::string pattern = (std::filesystem::temp_directory_path() / "full-traces-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  ASSERT_EQ(TracedSession((folder / "whole").string()), 0);
  const auto whole = static_cast<rlim_t>(std::filesystem::file_size(folder / "whole.xml"));

  // The size limit's signal ends the process by default: the library's
  // writes past it must not raise it.
  for (const auto disposition : {SIG_DFL, SIG_IGN}) {
    for (const rlim_t limit : {whole / 8, whole / 3, whole / 2, whole - 100, whole - 1}) {
      const std::string what =
          std::string(disposition == SIG_DFL ? "SIGXFSZ at its default" : "SIGXFSZ ignored") + ", limit " +
          std::to_string(limit);
      const std::string name = (folder / ("limit" + std::to_string(limit))).string();
      std::filesystem::remove(name + ".xml");
      const auto end = RunInChild(
          [&] {
            ::signal(SIGXFSZ, disposition);
            const rlimit size{limit, limit};
            return ::setrlimit(RLIMIT_FSIZE, &size) == 0 ? TracedSession(name) : 1;
          });
      EXPECT_TRUE(end.ExitedWith(0)) << what << ": " << end.Describe()
                                     << " (2: init failed; 3: a call failed; 4: close failed)";
      const std::string text = ReadText(name + ".xml");
      EXPECT_LE(text.size(), limit);
      EXPECT_TRUE(WellFormed(text)) << what << "; it ends: "
                                    << text.substr(text.size() > 120 ? text.size() - 120 : 0);
    }
  }
  std::filesystem::remove_all(folder);
}

// Two instruments opened with one option string name one trace file: the
// second is refused, says why, and the first traces on to a whole file.
TEST(TraceFileSharing, ASecondSessionNamingTheFileIsRefusedUntilTheFirstCloses) {
  std::string pattern = (std::filesystem::temp_directory_path() / "shared-trace-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  const std::string name = (folder / "shared").string();
  const std::string options = "Simulate=true, DriverSetup=Trace=true, TraceName=" + name;
  const auto open = [&](ViSession* vi) {
    return vatolbo_InitWithOptions(const_cast<ViChar*>("GPIB0::1::INSTR"), VI_FALSE, VI_FALSE,
                                   options.c_str(), vi);
  };

  ViSession first = VI_NULL;
  ASSERT_EQ(open(&first), VI_SUCCESS);
  ASSERT_EQ(vatolbo_ConfigureVoltageLevel(first, const_cast<ViChar*>("OutputPhase1"), 101.0), VI_SUCCESS);
  const std::string before = ReadText(name + ".xml");

  ViSession second = VI_NULL;
  EXPECT_EQ(open(&second), static_cast<ViStatus>(0x80000000));
  EXPECT_EQ(second, VI_NULL);
  ViStatus code = 0;
  ViChar text[1024] = "";
  EXPECT_EQ(vatolbo_GetError(VI_NULL, &code, sizeof text, text), VI_SUCCESS);
  EXPECT_EQ(std::string(text), "The trace file '" + name + ".xml' is being written by another session.");
  EXPECT_EQ(ReadText(name + ".xml"), before);

  ASSERT_EQ(vatolbo_ConfigureVoltageLevel(first, const_cast<ViChar*>("OutputPhase1"), 102.0), VI_SUCCESS);
  ASSERT_EQ(vatolbo_close(first), VI_SUCCESS);
  const std::string closed = ReadText(name + ".xml");
  EXPECT_TRUE(WellFormed(closed)) << closed;
  EXPECT_NE(closed.find("102"), std::string::npos) << closed;

  ASSERT_EQ(open(&second), VI_SUCCESS) << "free again once the first closed";
  EXPECT_EQ(vatolbo_close(second), VI_SUCCESS);
  std::filesystem::remove_all(folder);
}

// A session closed right after a fork, whose child lives on, leaves its file
// free for the next session at once, whether or not the child has run its
// fork step yet: a program of its own, round after round.
TEST(TraceFileSharing, TheNextSessionOpensTheFileTheMomentOneClosesAfterAFork) {
  std::string pattern = (std::filesystem::temp_directory_path() / "free-after-fork-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const auto end = vatolbo::test::RunProgram({VATOLBO_TRACE_FREE_AFTER_FORK, pattern, "200"});
  EXPECT_TRUE(end.ExitedWith(0)) << end.Describe() << " (2: a session was refused)";
  std::filesystem::remove_all(pattern);
}

}  // namespace
