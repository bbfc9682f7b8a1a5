// Trace files still open when the process exits: the exit handler ends
// them well-formed at once, in the process that opened them only, and
// nothing is written or created after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/trace/trace_files_at_exit.h"
#include "core/trace/trace_writer.h"
#include "platform/os/file.h"
#include "tests/core/trace/stalled_writes.h"
#include "tests/core/trace/trace_files.h"
#include "tests/core/trace/xml_check.h"

namespace {

using namespace std::chrono_literals;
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

// Starts writer tracing into path.
HRESULT StartTracing(CTraceWriter& writer, const std::string& path) {
  writer.SetTrace(true);
  writer.SetTraceName(path);
  return writer.Start("VarndelTolbo");
}

// A writer tracing into path; kept in static storage and never destroyed,
// as a driver parked for a C session is.
CTraceWriter& StartedWriter(const std::string& path) {
  auto* writer = new CTraceWriter;
  static auto* kept = new std::vector<CTraceWriter*>;  // never destroyed either
  kept->push_back(writer);
  StartTracing(*writer, path);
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
  const std::string inCall = folder.File("in-call");
  const std::string between = folder.File("between");
  ASSERT_TRUE(RunChildThatExits([&] {
    CTraceWriter& first = StartedWriter(inCall);
    CTraceWriter& second = StartedWriter(between);
    WriteRecord(first, "done");
    WriteRecord(second, "done");
    // A call is in flight: its record with a parameter is committed, and
    // text after it is not.
    first.StartElement("Method", true);
    first.WriteAttribute("Name", "open");
    first.StartElement("Parameter", true);
    first.Commit();
    first.EndElement(true);
    first.StartElement("HRESULT", true);
  }));

  const auto parsed = ParseXml(ReadFile(inCall + ".xml"));
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  EXPECT_EQ(parsed.root.name, "TraceRecords");
  const auto methods = parsed.root.ChildrenNamed("Method");
  ASSERT_EQ(methods.size(), 2u);
  EXPECT_EQ(methods[0]->Attribute("Name"), "done");
  EXPECT_EQ(methods[1]->Attribute("Name"), "open");
  EXPECT_EQ(methods[1]->ChildrenNamed("Parameter").size(), 1u);
  EXPECT_TRUE(methods[1]->ChildrenNamed("HRESULT").empty()) << "only committed text is in the file";

  const std::string other = ReadFile(between + ".xml");
  EXPECT_TRUE(other.ends_with("</TraceRecords>\r\n")) << other;
  EXPECT_TRUE(ParseXml(other).wellFormed);
}

TEST(TraceAtExit, AnEndedFileTakesNothingMoreAndNoFileIsCreatedAfterwards) {
  TempFolder folder;
  const std::string ended = folder.File("ended");
  const std::string complete = folder.File("complete");
  ASSERT_EQ(
      [&] {
        CTraceWriter writer;
        StartTracing(writer, complete);
        WriteRecord(writer, "kept");
        return S_OK;
      }(),
      S_OK);
  const std::string completeText = ReadFile(complete + ".xml");
  ASSERT_TRUE(RunChildThatExits([&] {
    CTraceWriter& writer = StartedWriter(ended);
    WriteRecord(writer, "before");
    trace_at_exit::EndListedFiles();  // what exit runs
    WriteRecord(writer, "after");
    writer.Stop();
    // A session opened while exit runs: its file, named as an earlier
    // complete one, is not created.
    CTraceWriter late;
    if (StartTracing(late, complete) != E_ABORT) std::_Exit(3);
    if (late.GetStartProblem().find("the process is exiting") == std::string::npos) std::_Exit(4);
  }));

  const auto parsed = ParseXml(ReadFile(ended + ".xml"));
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  const auto methods = parsed.root.ChildrenNamed("Method");
  ASSERT_EQ(methods.size(), 1u);
  EXPECT_EQ(methods[0]->Attribute("Name"), "before");
  EXPECT_EQ(ReadFile(complete + ".xml"), completeText);
  // Nothing but the two files: no file of a creation left half made.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

TEST(TraceAtExit, ASlotHeldByTheExitingThreadEndsAsLastPublished) {
  TempFolder folder;
  const std::string path = folder.File("held.xml");
  ASSERT_TRUE(RunChildThatExits([&] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    trace_at_exit::FileSlot* slot = trace_at_exit::FileSlot::Claim();
    if (fd < 0 || slot == nullptr) std::_Exit(3);
    slot->SetDescriptor(fd);
    std::string end = "/>";
    (void)os::WriteAt(fd, "<a", 0);
    slot->Publish(2, end);
    // A signal's handler calls exit in the middle of the next write: part
    // of it went out, nothing of it was published.
    (void)os::WriteAt(fd, "><b>half", 2);
  }));
  EXPECT_EQ(ReadFile(path), "<a/>");
}

TEST(TraceAtExit, ExitWaitsAMomentForAWriteOfAnotherThreadAndNoMore) {
  TempFolder folder;
  const std::string briefly = folder.File("briefly.xml");
  const std::string forever = folder.File("forever.xml");
  ASSERT_TRUE(RunChildThatExits([&] {
    auto open = [](const std::string& path, std::string_view first, std::string end) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      trace_at_exit::FileSlot* slot = trace_at_exit::FileSlot::Claim();
      if (fd < 0 || slot == nullptr) std::_Exit(3);
      slot->SetDescriptor(fd);
      (void)os::WriteAt(fd, first, 0);
      slot->Publish(first.size(), end);
      slot->Release();
      return std::pair{slot, fd};
    };
    const auto [brief, briefFd] = open(briefly, "<a", "/>");
    const auto [stuck, stuckFd] = open(forever, "<a", "/>");
    std::atomic<int> holding{0};
    // One write finishes 5 ms into exit; the other never does.
    std::thread([&, slot = brief, fd = briefFd] {
      slot->Hold();
      ++holding;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      (void)os::WriteAt(fd, "><b/>", 2);
      std::string end = "</a>";
      slot->Publish(7, end);
      slot->Release();
    }).detach();
    std::thread([&, slot = stuck] {
      slot->Hold();
      ++holding;
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }).detach();
    while (holding.load() < 2) std::this_thread::yield();
    // What exit runs, timed alone (the rest of an exit, the leak check
    // among it, takes longer the busier the machine): a moment, well
    // short of a lock wait of seconds.
    const auto start = std::chrono::steady_clock::now();
    trace_at_exit::EndListedFiles();
    std::_Exit(std::chrono::steady_clock::now() - start < std::chrono::seconds(2) ? 0 : 7);
  })) << "7: what exit runs took 2 s or more";
  EXPECT_EQ(ReadFile(briefly), "<a><b/></a>");
  EXPECT_EQ(ReadFile(forever), "<a/>");
}

TEST(TraceAtExit, AForkedChildLeavesItsParentsFileAlone) {
  TempFolder folder;
  const std::string path = folder.File("parent");
  CTraceWriter writer;
  ASSERT_EQ(StartTracing(writer, path), S_OK);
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

TEST(TraceAtExit, AFileClosedBeforeExitIsNotTouchedAtExit) {
  TempFolder folder;
  const std::string path = folder.File("gone");
  const std::string reused = folder.File("reused");
  ASSERT_TRUE(RunChildThatExits([&] {
    {
      CTraceWriter writer;
      StartTracing(writer, path);
      WriteRecord(writer, "only");
    }
    // Its slot serves the next file, which exit ends.
    CTraceWriter& next = StartedWriter(reused);
    WriteRecord(next, "next");
  }));
  const std::string ended = ReadFile(path + ".xml");
  const auto parsed = ParseXml(ended);
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  EXPECT_EQ(parsed.root.ChildrenNamed("Method").size(), 1u);
  EXPECT_TRUE(ParseXml(ReadFile(reused + ".xml")).wellFormed);
}

// Waits until a write of another thread is stalled in the child; exits 9
// when none is within a minute.
void WaitForAStalledWrite() {
  for (int i = 0; !trace_test::AWriteIsStalled(); ++i) {
    if (i == 60'000) std::_Exit(9);
    std::this_thread::sleep_for(1ms);
  }
}

class StalledWriteAtExit : public ::testing::TestWithParam<int> {};

// A writer whose every write waits inside the write goes on writing
// records as exit begins, and a later step of exit keeps the process alive
// until well after those writes: the file is what the exit handler left,
// well-formed, whether the handler waited for the stalled write or took it
// over.
TEST_P(StalledWriteAtExit, NothingLandsAfterTheEnd) {
  const auto stall = std::chrono::milliseconds(GetParam());
  TempFolder folder;
  const std::string path = folder.File("stalled");
  ASSERT_TRUE(RunChildThatExits([&] {
    CTraceWriter& writer = StartedWriter(path);
    WriteRecord(writer, "before");
    std::thread([&] {
      trace_test::StallWritesOfThisThread(stall);
      for (int i = 0;; ++i) WriteRecord(writer, "during" + std::to_string(i));
    }).detach();
    WaitForAStalledWrite();
    trace_at_exit::EndListedFiles();  // what exit runs
    const std::string ended = ReadFile(path + ".xml");
    std::this_thread::sleep_for(3 * stall + 300ms);
    std::_Exit(ReadFile(path + ".xml") == ended ? 0 : 5);
  })) << "5: the file changed after the exit handler ended it";

  const auto parsed = ParseXml(ReadFile(path + ".xml"));
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  const auto methods = parsed.root.ChildrenNamed("Method");
  ASSERT_FALSE(methods.empty());
  EXPECT_EQ(methods[0]->Attribute("Name"), "before");
}

// The handler waits 200 ms for a write: stalls shorter and longer.
INSTANTIATE_TEST_SUITE_P(Stalls, StalledWriteAtExit, ::testing::Values(20, 100, 400),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "ms";
                         });

class WrittenOverAtExit : public ::testing::TestWithParam<int> {};

// A trace file of an earlier session is being written over in place as
// exit comes, its first write stalled: it holds an empty trace, well-formed,
// and is the same file as before.
TEST_P(WrittenOverAtExit, TheFileHoldsAnEmptyTrace) {
  const auto stall = std::chrono::milliseconds(GetParam());
  TempFolder folder;
  const std::string path = folder.File("reused");
  {
    CTraceWriter earlier;
    ASSERT_EQ(StartTracing(earlier, path), S_OK);
    for (const char* name : {"one", "two", "three"}) WriteRecord(earlier, name);
  }
  ASSERT_EQ(::chmod((path + ".xml").c_str(), 0600), 0);
  struct stat before {};
  ASSERT_EQ(::stat((path + ".xml").c_str(), &before), 0);

  ASSERT_TRUE(RunChildThatExits([&] {
    std::thread([&] {
      trace_test::StallWritesOfThisThread(stall);
      StartedWriter(path);
    }).detach();
    WaitForAStalledWrite();
    trace_at_exit::EndListedFiles();
    std::this_thread::sleep_for(stall + 300ms);
    std::_Exit(0);
  }));

  const auto parsed = ParseXml(ReadFile(path + ".xml"));
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  EXPECT_EQ(parsed.root.name, "TraceRecords");
  EXPECT_TRUE(parsed.root.children.empty());
  struct stat after {};
  ASSERT_EQ(::stat((path + ".xml").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(Stalls, WrittenOverAtExit, ::testing::Values(50, 400),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "ms";
                         });

}  // namespace
