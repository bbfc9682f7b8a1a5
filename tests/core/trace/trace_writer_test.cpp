/*
 * Drives CTraceWriter against real files and checks names, states, layout and endings. Start takes
 * a writer from NewFileNeeded to Recording; Stop, SetTrace(false), or RequestClose followed by
 * CloseIfPending outside any open element takes it back, and CheckSaveInterval can move it to
 * SizeLimitReached in between. Tests that need exact bytes compare the whole file, the others read
 * it back through ParseXml. Closing takes two calls because a request may come while a record is
 * still open.
 */
#include "core/trace/trace_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <memory>

#include "tests/core/trace/trace_files.h"
#include "tests/core/trace/xml_check.h"

namespace {

using trace_test::CurrentFolderScope;
using trace_test::ParseXml;
using trace_test::ReadFile;
using trace_test::TempFolder;

// Holds the CR LF as well, so comparisons of the whole file also check the line ends.
constexpr char kDeclaration[] = "<?xml version=\"1.0\"?>\r\n";

// Gives each test its own temporary folder. A writer made in a test body is destroyed before
// folder_, so its file is ended while the folder member still exists.
class TraceWriterTest : public ::testing::Test {
 protected:
  // A writer tracing into the named file of the temporary folder.
  std::unique_ptr<CTraceWriter> StartedWriter(const std::string& name = "run") {
    auto writer = std::make_unique<CTraceWriter>();
    writer->SetTrace(true);
    writer->SetTraceName(folder_.File(name));
    // A fatal ASSERT needs a function returning void, so a failed start is only noted here and the
    // caller still gets its writer.
    EXPECT_EQ(writer->Start("VarndelTolbo"), S_OK);
    return writer;
  }
  // One element as a record would write it.
  static void WriteRecord(CTraceWriter& writer, const std::string& value) {
    writer.StartElement("Method", true);
    writer.WriteAttribute("Name", value);
    writer.EndElement(true);
    writer.Commit();
  }

  TempFolder folder_;
};

TEST_F(TraceWriterTest, DefaultsOfANewWriter) {
  CTraceWriter writer;
  EXPECT_FALSE(writer.GetTrace());
  EXPECT_EQ(writer.GetTraceName(), "");
  EXPECT_EQ(writer.GetTraceTransform(), "");
  EXPECT_EQ(writer.GetTraceSizeMax(), 1000000);
  EXPECT_FALSE(writer.GetTraceArray());
  EXPECT_EQ(writer.GetTraceArraySizeMax(), 10);
  EXPECT_EQ(writer.GetTraceSaveInterval(), 1);
  EXPECT_EQ(writer.GetState(), TraceState::NewFileNeeded);
  EXPECT_NE(writer.GetProcessId(), 0u);
}

TEST_F(TraceWriterTest, TraceFileNamesFollowTheExtensionAndFolderRules) {
  CurrentFolderScope cwd(folder_.Path());
  // Asked of the system instead of taken from folder_, because the current folder comes back with
  // symbolic links resolved and may be spelled differently.
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    std::string traceName;
    std::string path;
  };
  // A last part without an extension gets ".xml"; an existing extension stays, whatever its letter
  // case, and a dot in a folder name does not count as one. In "logs/./a/../run" the "." drops out
  // and "a/.." cancels, which leaves "logs/run" and then "logs/run.xml".
  const Case cases[] = {
      {"run", here + "/run.xml"},
      {"run.XML", here + "/run.XML"},
      {"run.log", here + "/run.log"},
      {"logs/run", here + "/logs/run.xml"},
      {"logs/./a/../run", here + "/logs/run.xml"},
      {"logs.d/run", here + "/logs.d/run.xml"},
      {"/t/run", "/t/run.xml"},
      {"/t/run.Xml", "/t/run.Xml"},
  };
  CTraceWriter writer;
  for (const auto& c : cases) {
    writer.SetTraceName(c.traceName);
    EXPECT_EQ(writer.TraceFileName(), c.path) << c.traceName;
  }
}

TEST_F(TraceWriterTest, TraceOffCreatesNoFile) {
  CTraceWriter writer;
  writer.SetTraceName(folder_.File("run"));
  // With tracing off Start still succeeds and takes the driver name; it just leaves the state and
  // the disk alone.
  EXPECT_EQ(writer.Start("VarndelTolbo"), S_OK);
  EXPECT_EQ(writer.GetState(), TraceState::NewFileNeeded);
  EXPECT_EQ(writer.GetDriverName(), "VarndelTolbo");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("run.xml")));
}

TEST_F(TraceWriterTest, NewFileIsAnEmptyTraceFromItsStart) {
  auto writer = StartedWriter();
  EXPECT_EQ(writer->GetState(), TraceState::Recording);
  EXPECT_EQ(writer->GetFilePath(), folder_.File("run.xml"));
  // No Commit has run yet: Start itself must write a complete document.
  EXPECT_EQ(ReadFile(folder_.File("run.xml")), std::string(kDeclaration) + "<TraceRecords/>\r\n");
}

TEST_F(TraceWriterTest, EveryCommitLeavesTheFileWellFormed) {
  auto writer = StartedWriter();
  writer->StartElement("Method", true);
  writer->WriteAttribute("Name", "open");
  // Method is still open at this commit, yet the file shows it ended with "/>" and the root
  // closed. That tail is provisional.
  writer->Commit();
  EXPECT_EQ(ReadFile(folder_.File("run.xml")), std::string(kDeclaration) +
                                                   "<TraceRecords>\r\n"
                                                   "\t<Method Name=\"open\"/>\r\n"
                                                   "</TraceRecords>\r\n");
  // A child of the open Method: the next commit must replace the provisional "/>" by ">" and write
  // the closing tags anew after the child, or the file would hold two endings.
  writer->StartElement("Parameter", true);
  writer->EndElement(true);
  writer->EndElement(true);
  writer->Commit();
  EXPECT_EQ(ReadFile(folder_.File("run.xml")), std::string(kDeclaration) +
                                                   "<TraceRecords>\r\n"
                                                   "\t<Method Name=\"open\">\r\n"
                                                   "\t\t<Parameter/>\r\n"
                                                   "\t</Method>\r\n"
                                                   "</TraceRecords>\r\n");
}

TEST_F(TraceWriterTest, ClosingWithoutRecordsLeavesAnEmptyRootElement) {
  auto writer = StartedWriter();
  // The request only sets the pending flag; CloseIfPending ends the file, here at once because no
  // element is open, and clears the flag.
  writer->RequestClose();
  writer->CloseIfPending();
  EXPECT_EQ(writer->GetState(), TraceState::NewFileNeeded);
  EXPECT_FALSE(writer->IsClosePending());
  EXPECT_EQ(ReadFile(folder_.File("run.xml")), std::string(kDeclaration) + "<TraceRecords/>\r\n");
}

TEST_F(TraceWriterTest, ElementsNestWithTabsAndEndOnTheirOwnLine) {
  auto writer = StartedWriter();
  writer->StartElement("Method", true);
  writer->WriteAttribute("Name", "outer");
  writer->StartElement("Method", true);
  writer->WriteAttribute("Name", "a\"b");
  writer->EndElement(true);
  writer->EndElement(true);
  // No start tag is open now: the attribute is dropped.
  writer->WriteAttribute("Lost", "x");
  // Nothing was committed before, so the close itself has to bring the buffered elements into the
  // file.
  writer->RequestClose();
  writer->CloseIfPending();
  EXPECT_EQ(ReadFile(folder_.File("run.xml")),
            std::string(kDeclaration) +
                "<TraceRecords>\r\n"
                "\t<Method Name=\"outer\">\r\n"
                "\t\t<Method Name=\"a&quot;b\"/>\r\n"
                "\t</Method>\r\n"
                "</TraceRecords>\r\n");
}

TEST_F(TraceWriterTest, ExplicitNameReplacesAnEarlierFile) {
  {
    std::ofstream old(folder_.File("run.xml"));
    // These 54 bytes are more than the 40 of an empty trace, so a file that was overwritten but
    // not cut short would show a leftover end.
    old << "an earlier run that is much longer than the new header";
  }
  auto writer = StartedWriter();
  EXPECT_EQ(ReadFile(folder_.File("run.xml")), std::string(kDeclaration) + "<TraceRecords/>\r\n");
}

TEST_F(TraceWriterTest, DefaultNameCarriesDriverNameAndTime) {
  CurrentFolderScope cwd(folder_.Path());
  const std::time_t t = 1709647629;  // some second in 2024
  std::string path;
  ASSERT_EQ(CTraceWriter::DefaultTraceFileName("VarndelTolbo", t, &path), S_OK);
  char stamp[64];
  std::tm local{};
  // The expected stamp is built in local time, as the name is, so the test holds in whatever time
  // zone it runs.
  localtime_r(&t, &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  EXPECT_EQ(path, std::filesystem::current_path().string() + "/VarndelTolbo_" + stamp + ".xml");
}

TEST_F(TraceWriterTest, DefaultNamesInTheSameSecondDoNotOverwriteEachOther) {
  CurrentFolderScope cwd(folder_.Path());
  std::vector<std::unique_ptr<CTraceWriter>> writers;
  std::set<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    writers.push_back(std::make_unique<CTraceWriter>());
    writers.back()->SetTrace(true);
    // No trace name is set, so each Start makes its own default name. The earlier writers stay
    // alive and recording while the later ones choose theirs.
    ASSERT_EQ(writers.back()->Start("VarndelTolbo"), S_OK);
    paths.insert(writers.back()->GetFilePath());
  }
  // Same second for all three: the base name, then "_2" and "_3". A second
  // boundary between the starts gives fresh names instead.
  EXPECT_EQ(paths.size(), 3u);
  const std::string first = writers[0]->GetFilePath();
  // Cuts off the four characters of ".xml" so that the numbered suffix can go before the
  // extension.
  const std::string stem = first.substr(0, first.size() - 4);
  // If the first and third files share a second, the second one does too, and only then are both
  // suffixes certain.
  if (writers[2]->GetCreationTime() == writers[0]->GetCreationTime()) {
    EXPECT_TRUE(paths.count(stem + "_2.xml"));
    EXPECT_TRUE(paths.count(stem + "_3.xml"));
  }
  // Each file records its own path, so a record that went to another writer's file is noticed
  // below.
  for (const auto& w : writers) WriteRecord(*w, w->GetFilePath());
  writers.clear();
  for (const auto& p : paths) {
    const auto parsed = ParseXml(ReadFile(p));
    ASSERT_TRUE(parsed.wellFormed) << p << ": " << parsed.error;
    EXPECT_EQ(parsed.root.children.at(0).Attribute("Name"), p);
  }
}

TEST_F(TraceWriterTest, FileThatCannotBeCreatedLeavesTheWriterWaiting) {
  // A plain open of a FIFO for writing waits for a reader, so a writer that did not look at the
  // file type first could hang here.
  ASSERT_EQ(::mkfifo(folder_.File("fifo.xml").c_str(), 0600), 0);
  std::filesystem::create_directory(folder_.File("folder.xml"));
  ASSERT_EQ(::symlink(folder_.File("fifo.xml").c_str(), folder_.File("link.xml").c_str()), 0);
  // A device would take the writes without an error; only a check of the type can refuse it. The
  // links show that the check applies to the target, not to the link.
  ASSERT_EQ(::symlink("/dev/null", folder_.File("device.xml").c_str()), 0);
  struct Case {
    std::string name;
    HRESULT hr;
  };
  // A missing parent folder has its own error; the four targets that exist but are not regular
  // files share E_ACCESSDENIED.
  const Case cases[] = {
      {folder_.File("missing/run"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
      {folder_.File("fifo.xml"), E_ACCESSDENIED},
      {folder_.File("link.xml"), E_ACCESSDENIED},
      {folder_.File("folder.xml"), E_ACCESSDENIED},
      {folder_.File("device.xml"), E_ACCESSDENIED},
  };
  for (const auto& c : cases) {
    CTraceWriter writer;
    writer.SetTrace(true);
    writer.SetTraceName(c.name);
    EXPECT_EQ(writer.Start("VarndelTolbo"), c.hr) << c.name;
    EXPECT_EQ(writer.GetState(), TraceState::NewFileNeeded);
  }
  // The refused starts must not have deleted the FIFO or put a regular file in its place.
  struct stat st {};
  ASSERT_EQ(::stat(folder_.File("fifo.xml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(TraceWriterTest, StartWhileRecordingIsRefused) {
  auto writer = StartedWriter();
  // The refusal leaves the current file recording. A Start after RequestClose is different: it
  // ends the old file and succeeds.
  EXPECT_EQ(writer->Start("VarndelTolbo"), E_UNEXPECTED);
  EXPECT_EQ(writer->GetState(), TraceState::Recording);
}

// The ways a file can end early; each must leave well-formed XML and a
// writer that traces again at the next Start.
TEST_F(TraceWriterTest, EveryWayOfEndingLeavesWellFormedXml) {
  // The functions take the unique_ptr itself, not the writer, because one of the endings destroys
  // the writer.
  const std::pair<const char*, void (*)(std::unique_ptr<CTraceWriter>&)> endings[] = {
      {"stop after a failed initialize", [](std::unique_ptr<CTraceWriter>& w) { w->Stop(); }},
      {"trace switched off", [](std::unique_ptr<CTraceWriter>& w) { w->SetTrace(false); }},
      {"released without close", [](std::unique_ptr<CTraceWriter>& w) { w.reset(); }},
  };
  for (const auto& [what, end] : endings) {
    auto writer = StartedWriter();
    WriteRecord(*writer, "first");
    // A record still open when the file ends.
    writer->StartElement("Method", true);
    writer->WriteAttribute("Name", "open");
    writer->StartElement("Parameter", true);
    // Parameter, Method and the root are open here, and Parameter's start tag is unfinished; the
    // ending has to close them from the inside out.
    end(writer);
    const auto parsed = ParseXml(ReadFile(folder_.File("run.xml")));
    ASSERT_TRUE(parsed.wellFormed) << what << ": " << parsed.error;
    EXPECT_EQ(parsed.root.name, "TraceRecords") << what;
    // After the reset there is no writer left whose state could be checked.
    if (!writer) continue;
    EXPECT_EQ(writer->GetState(), TraceState::NewFileNeeded) << what;
    writer->SetTrace(true);
    EXPECT_EQ(writer->Start("VarndelTolbo"), S_OK) << what;
    EXPECT_EQ(writer->GetState(), TraceState::Recording) << what;
  }
}

TEST_F(TraceWriterTest, RequestedCloseWaitsForTheOutermostRecord) {
  auto writer = StartedWriter();
  writer->StartElement("Method", true);
  writer->WriteAttribute("Name", "outer");
  writer->RequestClose();
  // A nested record ends: the file stays open.
  writer->StartElement("Method", true);
  writer->EndElement(true);
  // The nested Method has ended but the outer one is still open, so the request must stay pending.
  // Closing now would cut the outer record off.
  writer->CloseIfPending();
  EXPECT_EQ(writer->GetState(), TraceState::Recording);
  EXPECT_TRUE(writer->IsClosePending());
  writer->EndElement(true);
  writer->CloseIfPending();
  EXPECT_EQ(writer->GetState(), TraceState::NewFileNeeded);
  const auto parsed = ParseXml(ReadFile(folder_.File("run.xml")));
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  ASSERT_EQ(parsed.root.children.size(), 1u);
  EXPECT_EQ(parsed.root.children[0].children.size(), 1u);
}

TEST_F(TraceWriterTest, CloseThatNoRecordCarriedOutEndsTheFileAtTheNextStart) {
  auto writer = StartedWriter("first");
  WriteRecord(*writer, "before close");
  writer->RequestClose();
  // The first file is still open at this point; the new name must apply to the next file only.
  writer->SetTraceName(folder_.File("second"));
  ASSERT_EQ(writer->Start("VarndelTolbo"), S_OK);
  EXPECT_FALSE(writer->IsClosePending());
  const auto first = ParseXml(ReadFile(folder_.File("first.xml")));
  ASSERT_TRUE(first.wellFormed) << first.error;
  EXPECT_EQ(first.root.children.size(), 1u);
  EXPECT_EQ(writer->GetFilePath(), folder_.File("second.xml"));
}

TEST_F(TraceWriterTest, SettingsSurviveCloseAndANewStartMakesANewFile) {
  auto writer = StartedWriter("first");
  writer->SetTraceArray(true);
  writer->SetTraceSizeMax(-1);
  writer->RequestClose();
  writer->CloseIfPending();
  writer->SetTraceName(folder_.File("second"));
  ASSERT_EQ(writer->Start("VarndelTolbo"), S_OK);
  EXPECT_TRUE(writer->GetTrace());
  EXPECT_TRUE(writer->GetTraceArray());
  EXPECT_EQ(writer->GetTraceSizeMax(), -1);
  EXPECT_EQ(writer->GetFilePath(), folder_.File("second.xml"));
  // The count belongs to the writer and goes on across a close, so its second file has number 2.
  EXPECT_EQ(writer->GetFileNumber(), 2u);
}

// The size is checked at the save interval; elapsed minutes count, so an
// interval of an hour or more is honoured too.
TEST_F(TraceWriterTest, SizeLimitIsFoundAtTheFirstCheck) {
  for (const int32_t interval : {0, 1, 59, 60, 61, 1440}) {
    auto writer = StartedWriter();
    writer->SetTraceSaveInterval(interval);
    writer->SetTraceSizeMax(40);
    WriteRecord(*writer, "a value long enough to pass the limit");
    // The first check is carried out whatever the interval, even 1440 minutes; otherwise the limit
    // would go unnoticed until the interval had passed.
    writer->CheckSaveInterval();
    EXPECT_EQ(writer->GetState(), TraceState::SizeLimitReached) << interval;
    // Within the interval no further check happens.
    if (interval > 0) {
      // The time of the last check outlives Stop and Start: the new file is past the limit too,
      // but its check falls within the interval and is skipped. An interval of 0 checks at each
      // call, so it is left out.
      writer->Stop();
      writer->SetTrace(true);
      ASSERT_EQ(writer->Start("VarndelTolbo"), S_OK);
      WriteRecord(*writer, "a value long enough to pass the limit");
      writer->CheckSaveInterval();
      EXPECT_EQ(writer->GetState(), TraceState::Recording) << interval;
    }
  }
}

TEST_F(TraceWriterTest, NegativeSizeLimitNeverTriggers) {
  auto writer = StartedWriter();
  // With no interval each of the 20 calls really compares the size, so only the negative limit can
  // keep the state at Recording.
  writer->SetTraceSaveInterval(0);
  writer->SetTraceSizeMax(-1);
  for (int i = 0; i < 20; ++i) {
    WriteRecord(*writer, std::string(100, 'x'));
    writer->CheckSaveInterval();
  }
  EXPECT_EQ(writer->GetState(), TraceState::Recording);
}

TEST_F(TraceWriterTest, SizeLimitKeepsTheFileOpenUntilClose) {
  auto writer = StartedWriter();
  writer->SetTraceSaveInterval(0);
  // A limit of 0 is passed by whatever the file holds, so the first check reports it.
  writer->SetTraceSizeMax(0);
  WriteRecord(*writer, "only");
  writer->CheckSaveInterval();
  ASSERT_EQ(writer->GetState(), TraceState::SizeLimitReached);
  // Reaching the limit does not end the file; it still needs the same two steps as one that is
  // recording.
  writer->RequestClose();
  writer->CloseIfPending();
  EXPECT_EQ(writer->GetState(), TraceState::NewFileNeeded);
  const std::string text = ReadFile(folder_.File("run.xml"));
  EXPECT_TRUE(text.ends_with("</TraceRecords>\r\n"));
  EXPECT_TRUE(ParseXml(text).wellFormed);
}

TEST_F(TraceWriterTest, LargeRecordsReachTheFileWhole) {
  auto writer = StartedWriter();
  std::string big;
  // Four bytes a round, 200000 in total. Escaping turns them into 4 + 5 + 6 + 3 = 18 bytes, so the
  // written value has 900000.
  for (int i = 0; i < 50000; ++i) big += "<&\"\x01";
  WriteRecord(*writer, big);
  writer.reset();
  const auto parsed = ParseXml(ReadFile(folder_.File("run.xml")));
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  // Read back, the three markup characters are one byte each again, while the control character
  // has become a three-byte symbol: 3 + 3 = 6 bytes a round.
  EXPECT_EQ(parsed.root.children.at(0).Attribute("Name").size(), 50000u * 6);
}

}  // namespace
