// Trace files still open when the process exits: the exit handler ends
// them well-formed, in the process that opened them only.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/trace/trace_writer.h"
#include "tests/core/trace/trace_files.h"
#include "tests/core/trace/xml_check.h"

namespace {

using trace_test::ParseXml;
using trace_test::ReadFile;
using trace_test::TempFolder;

// Runs body in a child process that then calls exit(0), so the exit
// handlers run; true when the child ended that way.
bool RunChildThatExits(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    std::exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts writer tracing into path under the caller lock.
HRESULT StartTracing(CTraceWriter& writer, const std::string& path, trace_at_exit::CallerLock* lock) {
  writer.SetCallerLock(lock);
  writer.SetTrace(true);
  writer.SetTraceName(path);
  return writer.Start("VarndelTolbo");
}

// A writer tracing into path; kept in static storage and never destroyed,
// as a driver parked for a C session is.
CTraceWriter& StartedWriter(const std::string& path, trace_at_exit::CallerLock* lock) {
  auto* writer = new CTraceWriter;
  static auto* kept = new std::vector<CTraceWriter*>;  // never destroyed either
  kept->push_back(writer);
  StartTracing(*writer, path, lock);
  return *writer;
}

void WriteRecord(CTraceWriter& writer, const std::string& name) {
  writer.StartElement("Method", true);
  writer.WriteAttribute("Name", name);
  writer.EndElement(true);
  writer.Commit();
}

TEST(TraceAtExit, FilesOpenWhenTheProcessExitsEndWellFormed) {
  TempFolder folder;
  const std::string locked = folder.File("locked");
  const std::string unlocked = folder.File("unlocked");
  ASSERT_TRUE(RunChildThatExits([&] {
    static trace_at_exit::CallerLock lock;
    CTraceWriter& first = StartedWriter(locked, &lock);
    CTraceWriter& second = StartedWriter(unlocked, nullptr);
    WriteRecord(first, "done");
    WriteRecord(second, "done");
    // The exiting thread is inside a call: it holds the lock and a record
    // with a parameter is open.
    lock.lock();
    first.StartElement("Method", true);
    first.WriteAttribute("Name", "open");
    first.StartElement("Parameter", true);
    first.Commit();
  }));

  const auto parsed = ParseXml(ReadFile(locked + ".xml"));
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  EXPECT_EQ(parsed.root.name, "TraceRecords");
  const auto methods = parsed.root.ChildrenNamed("Method");
  ASSERT_EQ(methods.size(), 2u);
  EXPECT_EQ(methods[0]->Attribute("Name"), "done");
  EXPECT_EQ(methods[1]->Attribute("Name"), "open");
  EXPECT_EQ(methods[1]->ChildrenNamed("Parameter").size(), 1u);

  const std::string other = ReadFile(unlocked + ".xml");
  EXPECT_TRUE(other.ends_with("</TraceRecords>\r\n")) << other;
  EXPECT_TRUE(ParseXml(other).wellFormed);
}

TEST(TraceAtExit, AForkedChildLeavesItsParentsFileAlone) {
  TempFolder folder;
  const std::string path = folder.File("parent");
  trace_at_exit::CallerLock lock;
  CTraceWriter writer;
  ASSERT_EQ(StartTracing(writer, path, &lock), S_OK);
  WriteRecord(writer, "before");
  const std::string before = ReadFile(path + ".xml");

  ASSERT_TRUE(RunChildThatExits([] {}));
  EXPECT_EQ(ReadFile(path + ".xml"), before) << "the child ended nothing";

  WriteRecord(writer, "after");
  writer.Stop();
  const auto parsed = ParseXml(ReadFile(path + ".xml"));
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  EXPECT_EQ(parsed.root.ChildrenNamed("Method").size(), 2u);
}

TEST(TraceAtExit, AWriterGoneBeforeExitIsNotTouchedAtExit) {
  TempFolder folder;
  const std::string path = folder.File("gone");
  {
    trace_at_exit::CallerLock lock;
    CTraceWriter writer;
    ASSERT_EQ(StartTracing(writer, path, &lock), S_OK);
    WriteRecord(writer, "only");
  }
  const std::string ended = ReadFile(path + ".xml");
  ASSERT_TRUE(ParseXml(ended).wellFormed);
  // What the exit handler runs: the writer and its lock are gone, so it
  // must find nothing of them (a sanitizer build sees any touch).
  trace_at_exit::EndListedFiles();
  EXPECT_EQ(ReadFile(path + ".xml"), ended);
}

}  // namespace
