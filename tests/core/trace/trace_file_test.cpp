// The trace file on disk: a name given for the trace is written in place,
// as the name stands, and a file whose folder fills ends well-formed.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/trace/trace_writer.h"
#include "tests/core/trace/trace_files.h"
#include "tests/core/trace/xml_check.h"
#include "tests/support/child_process.h"

namespace {

using namespace std::chrono_literals;
using trace_test::ParseXml;
using trace_test::ReadFile;
using trace_test::TempFolder;
using vatolbo::test::RunInChild;

constexpr uid_t kNobody = 65534;

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct stat StatOf(const std::string& path, bool follow = true) {
  struct stat st {};
  EXPECT_EQ(follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// A traced session in miniature: a file started under `name`, one record,
// then closed. S_OK or why it failed.
HRESULT TraceOneRecord(const std::string& name, std::string* problem = nullptr) {
  CTraceWriter writer;
  writer.SetTrace(true);
  writer.SetTraceName(name);
  const HRESULT hr = writer.Start("VarndelTolbo");
  if (problem != nullptr) *problem = writer.GetStartProblem();
  if (FAILED(hr)) return hr;
  writer.StartElement("Method", true);
  writer.WriteAttribute("Name", "one");
  writer.EndElement(true);
  writer.Commit();
  writer.Stop();
  return S_OK;
}

// Whether text is a whole trace holding the one record.
::testing::AssertionResult HoldsTheRecord(const std::string& text) {
  const auto parsed = ParseXml(text);
  if (!parsed.wellFormed) return ::testing::AssertionFailure() << parsed.error << ": " << text;
  const auto methods = parsed.root.ChildrenNamed("Method");
  if (methods.size() != 1 || methods[0]->Attribute("Name") != "one")
    return ::testing::AssertionFailure() << "not the one record: " << text;
  return ::testing::AssertionSuccess();
}

constexpr char kOldText[] = "an earlier file's text, longer than nothing";

// A name that exists before the session: made by `make` in the folder,
// looked at by `check` after it. The trace goes to `name` + ".xml".
struct ExistingName {
  const char* what;
  std::string name;
  std::function<void(const TempFolder&)> make;
  std::function<void(const TempFolder&)> check;
};
void PrintTo(const ExistingName& existing, std::ostream* os) { *os << existing.what; }

std::vector<ExistingName> ExistingNames() {
  const std::string longStem(255 - 4, 'n');
  return {
      {"a file of mode 0600 keeps it", "private",
       [](const TempFolder& f) {
         WriteText(f.File("private.xml"), kOldText);
         ::chmod(f.File("private.xml").c_str(), 0600);
       },
       [](const TempFolder& f) {
         EXPECT_EQ(StatOf(f.File("private.xml")).st_mode & 07777, 0600u);
         EXPECT_TRUE(HoldsTheRecord(ReadFile(f.File("private.xml"))));
       }},
      {"a symbolic link is written through", "link",
       [](const TempFolder& f) {
         WriteText(f.File("target.xml"), kOldText);
         ASSERT_EQ(::symlink("target.xml", f.File("link.xml").c_str()), 0);
       },
       [](const TempFolder& f) {
         EXPECT_TRUE(S_ISLNK(StatOf(f.File("link.xml"), false).st_mode));
         EXPECT_TRUE(HoldsTheRecord(ReadFile(f.File("target.xml"))));
       }},
      {"a file with a second hard link stays one file", "linked",
       [](const TempFolder& f) {
         WriteText(f.File("linked.xml"), kOldText);
         ASSERT_EQ(::link(f.File("linked.xml").c_str(), f.File("other.xml").c_str()), 0);
       },
       [](const TempFolder& f) {
         EXPECT_EQ(StatOf(f.File("linked.xml")).st_ino, StatOf(f.File("other.xml")).st_ino);
         EXPECT_EQ(StatOf(f.File("linked.xml")).st_nlink, 2u);
         EXPECT_TRUE(HoldsTheRecord(ReadFile(f.File("other.xml"))));
       }},
      {"a name of 255 bytes", longStem,
       [longStem](const TempFolder& f) { WriteText(f.File(longStem + ".xml"), kOldText); },
       [longStem](const TempFolder& f) { EXPECT_TRUE(HoldsTheRecord(ReadFile(f.File(longStem + ".xml")))); }},
      {"a new name of 255 bytes", longStem, [](const TempFolder&) {},
       [longStem](const TempFolder& f) { EXPECT_TRUE(HoldsTheRecord(ReadFile(f.File(longStem + ".xml")))); }},
  };
}

class TraceFileInPlace : public ::testing::TestWithParam<ExistingName> {};

TEST_P(TraceFileInPlace, TheNameIsWrittenAsItStands) {
  const ExistingName& existing = GetParam();
  TempFolder folder;
  existing.make(folder);
  ASSERT_EQ(TraceOneRecord(folder.File(existing.name)), S_OK);
  existing.check(folder);
  // Nothing else was left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(TraceName, TraceFileInPlace, ::testing::ValuesIn(ExistingNames()),
                         [](const ::testing::TestParamInfo<ExistingName>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.what))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// A trace file made writable beforehand in a folder the process may not
// write (as for a service): traced into all the same. Run by a user
// other than root, who may write anywhere.
TEST(TraceFileInPlace, AWritableFileInAFolderTheProcessCannotWrite) {
  TempFolder folder;
  const std::string locked = folder.File("locked");
  ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
  const std::string file = locked + "/service.xml";
  WriteText(file, kOldText);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

  const auto end = RunInChild(
      [&] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
          return 2;
        // The folder is shut to this user indeed.
        if (::access(locked.c_str(), W_OK) == 0) return 3;
        std::string problem;
        if (TraceOneRecord(locked + "/service", &problem) != S_OK) {
          std::fprintf(stderr, "%s\n", problem.c_str());
          return 4;
        }
        return 0;
      });
  ASSERT_TRUE(end.ExitedWith(0)) << end.Describe() << " (3: the folder is writable; 4: the trace failed)";
  EXPECT_TRUE(HoldsTheRecord(ReadFile(file)));
  ::chmod(locked.c_str(), 0755);
}

// A file that exists but may not be written: refused, named as existing,
// and left as it was.
TEST(TraceFileInPlace, AFileThatCannotBeOpenedForWritingIsRefusedAsSuch) {
  TempFolder folder;
  const std::string file = folder.File("readonly.xml");
  WriteText(file, kOldText);
  ASSERT_EQ(::chmod(file.c_str(), 0400), 0);
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  const auto end = RunInChild(
      [&] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
          return 2;
        std::string problem;
        if (TraceOneRecord(folder.File("readonly"), &problem) != E_ACCESSDENIED) return 3;
        const std::string expected =
            "The trace file '" + file + "' cannot be opened for writing (Permission denied).";
        if (problem != expected) {
          std::fprintf(stderr, "%s\n", problem.c_str());
          return 4;
        }
        return 0;
      });
  EXPECT_TRUE(end.ExitedWith(0)) << end.Describe() << " (3: not refused; 4: another text)";
  EXPECT_EQ(ReadFile(file), kOldText);
}

// Sessions of records on a folder that fills: a file size limit stands for
// it, cutting writes short at a chosen byte. Each record is written in two
// pieces: one that opens it and one, smaller, that ends it.
constexpr int kRecords = 40;

void WriteRecords(CTraceWriter& writer) {
  for (int i = 0; i < kRecords; ++i) {
    writer.StartElement("Method", true);
    writer.WriteAttribute("Name", "m" + std::to_string(i));
    writer.StartElement("Parameter", true);
    writer.WriteAttribute("Value", std::string(static_cast<size_t>(i * 37 % 300), 'v'));
    writer.Commit();
    writer.EndElement(true);
    writer.EndElement(true);
    writer.Commit();
  }
}

// The size of the file a whole session leaves, and of an empty trace.
std::pair<off_t, off_t> ReferenceSizes(const TempFolder& folder) {
  CTraceWriter writer;
  writer.SetTrace(true);
  writer.SetTraceName(folder.File("empty"));
  EXPECT_EQ(writer.Start("VarndelTolbo"), S_OK);
  writer.Stop();
  writer.SetTrace(true);
  writer.SetTraceName(folder.File("whole"));
  EXPECT_EQ(writer.Start("VarndelTolbo"), S_OK);
  WriteRecords(writer);
  writer.Stop();
  return {StatOf(folder.File("whole.xml")).st_size, StatOf(folder.File("empty.xml")).st_size};
}

TEST(TraceFileFull, AFileWhoseFolderFillsEndsWellFormedWhereItStood) {
  TempFolder folder;
  const auto [whole, empty] = ReferenceSizes(folder);
  ASSERT_GT(whole, empty);
  std::vector<off_t> limits;
  for (off_t limit = empty; limit < whole; limit += 1 + (whole - empty) / 97) limits.push_back(limit);
  for (const off_t near : {empty + 1, empty + 2, whole - 1}) limits.push_back(near);

  for (const off_t limit : limits) {
    const std::string name = folder.File("limit" + std::to_string(limit));
    const auto end = RunInChild(
        [&] {
          ::signal(SIGXFSZ, SIG_IGN);
          const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
          if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return 2;
          CTraceWriter writer;
          writer.SetTrace(true);
          writer.SetTraceName(name);
          if (writer.Start("VarndelTolbo") != S_OK) return 3;
          WriteRecords(writer);
          writer.Stop();
          return 0;
        });
    ASSERT_TRUE(end.ExitedWith(0)) << "limit " << limit << ": " << end.Describe();
    const std::string text = ReadFile(name + ".xml");
    EXPECT_LE(static_cast<off_t>(text.size()), limit);
    const auto parsed = ParseXml(text);
    ASSERT_TRUE(parsed.wellFormed) << "limit " << limit << ": " << parsed.error
                                   << "; it ends: " << text.substr(text.size() > 120 ? text.size() - 120 : 0);
    // The records that fit, in order; at most the last one without its end.
    const auto methods = parsed.root.ChildrenNamed("Method");
    for (size_t i = 0; i < methods.size(); ++i)
      EXPECT_EQ(methods[i]->Attribute("Name"), "m" + std::to_string(i)) << "limit " << limit;
    EXPECT_LT(methods.size(), size_t{kRecords}) << "limit " << limit;
  }
}

TEST(TraceFileFull, AFileWhoseEmptyTraceDoesNotFitIsNotStarted) {
  TempFolder folder;
  const std::string name = folder.File("tiny");
  const auto end = RunInChild(
      [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{16, 16};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return 2;
        std::string problem;
        if (SUCCEEDED(TraceOneRecord(name, &problem))) return 3;
        return problem.find("cannot be written (File too large)") != std::string::npos ? 0 : 4;
      });
  EXPECT_TRUE(end.ExitedWith(0)) << end.Describe();
}

}  // namespace
