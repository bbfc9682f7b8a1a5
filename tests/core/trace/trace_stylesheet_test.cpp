/*
 * Checks how a trace writer picks its stylesheet and names it in the new file's xml-stylesheet
 * instruction. A case lays out a registry root and files under root_, may set transform_, and
 * calls Instruction(), which runs a whole writer into out_, parses the file and leaves the path
 * the writer settled on in resolved_. An empty result means that no such instruction was found.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/trace/trace_writer.h"
#include "platform/registry.h"
#include "tests/core/trace/trace_files.h"
#include "tests/core/trace/xml_check.h"

namespace {

using trace_test::ParseXml;
using trace_test::ReadFile;
using trace_test::TempFolder;

class TraceStylesheetTest : public ::testing::Test {
 protected:
  // A root left in the registry could reach the next test, and two cases begin by expecting none.
  void TearDown() override { RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI"); }

  void SetIviRoot(const std::string& folder) {
    ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", "IviStandardRootDir", folder), 0);
  }
  std::string MakeFile(const std::string& relative) {
    const std::string path = root_.File(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "<xsl/>";
    return path;
  }
  // The content of the stylesheet instruction of a new trace file, empty
  // when it has none.
  std::string Instruction() {
    CTraceWriter writer;
    writer.SetTrace(true);
    writer.SetTraceName(out_.File("run"));
    writer.SetTraceTransform(transform_);
    EXPECT_EQ(writer.Start("VarndelTolbo"), S_OK);
    resolved_ = writer.GetTraceTransform();
    writer.Stop();
    const auto parsed = ParseXml(ReadFile(out_.File("run.xml")));
    EXPECT_TRUE(parsed.wellFormed) << parsed.error;
    for (const auto& [name, content] : parsed.instructions)
      if (name == "xml-stylesheet") return content;
    return {};
  }
  static std::string Href(const std::string& path) { return "type=\"text/xsl\" href=\"file://" + path + "\""; }

  TempFolder root_;
  TempFolder out_;
  std::string transform_;
  std::string resolved_;
};

TEST_F(TraceStylesheetTest, IviRootComesFromTheRegistry) {
  EXPECT_EQ(CTraceWriter::IviStandardRootDir(), "");
  SetIviRoot(root_.Path());
  EXPECT_EQ(CTraceWriter::IviStandardRootDir(), root_.Path());
  // A number under the same name does not count as a folder: the root reads as empty again.
  ASSERT_EQ(RegSetDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", "IviStandardRootDir", 5), 0);
  EXPECT_EQ(CTraceWriter::IviStandardRootDir(), "");
}

TEST_F(TraceStylesheetTest, WithoutAStylesheetThereIsNoInstruction) {
  EXPECT_EQ(Instruction(), "");
  EXPECT_EQ(resolved_, "Components/Quorvane/trace.xslt");
  SetIviRoot(root_.Path());
  EXPECT_EQ(Instruction(), "");
  EXPECT_EQ(resolved_, root_.File("Components/Quorvane/trace.xslt"));
}

TEST_F(TraceStylesheetTest, VendorFolderComesBeforeTheSharedOne) {
  SetIviRoot(root_.Path());
  const std::string shared = MakeFile("Components/Quorvane/trace.xslt");
  EXPECT_EQ(Instruction(), Href(shared));
  const std::string vendor = MakeFile("Components/Varndel/trace.xslt");
  transform_.clear();
  EXPECT_EQ(Instruction(), Href(vendor));
}

TEST_F(TraceStylesheetTest, TransformNamesAFileOrAPath) {
  SetIviRoot(root_.Path());
  const std::string mine = MakeFile("Components/Quorvane/my.xslt");
  // A bare name gets ".xslt" and is looked up in the shared folder under the root.
  transform_ = "my";
  EXPECT_EQ(Instruction(), Href(mine));
  EXPECT_EQ(resolved_, mine);
  const std::string elsewhere = MakeFile("x/my.xsl");
  transform_ = elsewhere;
  EXPECT_EQ(Instruction(), Href(elsewhere));
  // A full path to no file yields no instruction, yet it is still reported as given, with no
  // extension added.
  transform_ = root_.File("x/absent");
  EXPECT_EQ(Instruction(), "");
  EXPECT_EQ(resolved_, root_.File("x/absent"));
}

TEST_F(TraceStylesheetTest, PathInTheInstructionIsEscaped) {
  // The "?>" in this name would end the instruction early and the quotes would end href, so they
  // must be written as entities.
  const std::string odd = MakeFile("a&b \"q\" <c> ?>d.xslt");
  transform_ = odd;
  const std::string instruction = Instruction();
  const std::string escaped = root_.Path() + "/a&amp;b &quot;q&quot; &lt;c&gt; ?&gt;d.xslt";
  EXPECT_EQ(instruction, Href(escaped));
}

}  // namespace
