// A traced session whose trace folder fills: the calls go on as before and
// the file ends well-formed at close. A file size limit stands for the full
// folder; each session runs in a child process of its own.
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

  for (const rlim_t limit : {whole / 8, whole / 3, whole / 2, whole - 100, whole - 1}) {
    const std::string name = (folder / ("limit" + std::to_string(limit))).string();
    const auto end = RunInChild(
        [&] {
          ::signal(SIGXFSZ, SIG_IGN);
          const rlimit size{limit, limit};
          return ::setrlimit(RLIMIT_FSIZE, &size) == 0 ? TracedSession(name) : 1;
        },
        60s);
    EXPECT_TRUE(end.ExitedWith(0)) << "limit " << limit << ": " << end.Describe()
                                   << " (2: init failed; 3: a call failed; 4: close failed)";
    const std::string text = ReadText(name + ".xml");
    EXPECT_LE(text.size(), limit);
    EXPECT_TRUE(WellFormed(text)) << "limit " << limit
                                  << "; it ends: " << text.substr(text.size() > 120 ? text.size() - 120 : 0);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
