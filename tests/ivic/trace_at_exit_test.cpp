// A program that exits without vatolbo_close: its trace file still ends
// well-formed, and nothing more reaches the instrument at exit.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "include/vatolbo.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using vatolbo::test::RunningEmulator;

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

TEST(TraceAtExit, AProgramThatExitsWithoutCloseLeavesAWellFormedTrace) {
  RunningEmulator emulator;
  const std::string name =
      (std::filesystem::temp_directory_path() / ("exit-trace-" + std::to_string(::getpid()))).string();
  const std::string file = name + ".xml";

  ASSERT_EQ(RunProgramWithoutClose(emulator.resource(), name), 0);

  const std::string text = ReadText(file);
  EXPECT_TRUE(text.ends_with("</TraceRecords>\r\n")) << text;
  EXPECT_NE(text.find("VoltageLevel"), std::string::npos) << text;
  xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), file.c_str(), nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  EXPECT_NE(document, nullptr) << text;
  if (document != nullptr) xmlFreeDoc(document);
  std::filesystem::remove(file);

  // The identity query and the one setting; nothing was sent at exit.
  ASSERT_TRUE(emulator->wait_for_received(2, std::chrono::seconds(5)));
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{"*IDN?", "VOLT 5, (@2)"}));
}

}  // namespace
