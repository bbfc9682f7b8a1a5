// The call trace of the status and system members: each register traced as
// "val" in its own width, and a model's refusal recorded with its result.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/status/status_fixture.h"

namespace {

// The "Method" record of `member` called through `itf`, or empty.
std::string Record(const std::string& trace, const std::string& member, const std::string& itf) {
  // The closing quote in the search text keeps a longer member name from matching. Each further
  // search starts one character on, so it finds the next record and not the same one again.
  for (size_t start = trace.find("<Method Name=\"" + member + "\""); start != std::string::npos;
       start = trace.find("<Method Name=\"" + member + "\"", start + 1)) {
    const size_t end = trace.find("</Method>", start);
    // When the closing tag is missing, the record runs to the end of the trace.
    const std::string record = trace.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The name alone is not enough: put_EnableRegister is called through three interfaces in this
    // test.
    if (record.find("Interface=\"" + itf + "\"") != std::string::npos) return record;
  }
  return {};
}

TEST(StatusTrace, RegistersAreTracedInTheirWidthAndRefusalsWithTheirResult) {
  const std::string name = ::testing::TempDir() + "status-trace";
  // Removes a trace left by an earlier run, whose records could otherwise satisfy the checks.
  std::remove((name + ".xml").c_str());
  {
    // The driver lives in its own block, so it is closed and destroyed before the file is read.
    status_test::Driver driver;
    ASSERT_EQ(driver.Initialize("TCPIP0::nowhere::1::SOCKET",
                                "Simulate=true, DriverSetup=Trace=true, TraceName=" + name),
              S_OK);
    // The values need the width they are traced in: 200 exceeds a signed byte, -2 needs a sign,
    // and 70000 does not fit in 16 bits.
    EXPECT_EQ(driver.Get<IVarndelTolboStatusStatusByte>()->put_EnableRegister(200), S_OK);
    EXPECT_EQ(driver.Get<IVarndelTolboStatusQuestionable>()->put_EnableRegister(-2), S_OK);
    EXPECT_EQ(driver.Get<IVarndelTolboStatusOperationInstrument>()->put_EnableRegister(70000), S_OK);
    // The refused call must still leave a record, with the failing result in it as hexadecimal
    // text.
    EXPECT_TRUE(FAILED(driver.Get<IVarndelTolboSystemConfiguration>()->put_Wiring(3)));
    ASSERT_EQ(driver.Close(), S_OK);
  }
  std::ifstream file(name + ".xml");
  std::stringstream text;
  text << file.rdbuf();
  const std::string trace = text.str();

  struct Expected {
    std::string member, itf;
    std::vector<std::string> parts;
  };
  const std::vector<Expected> expected = {
      {"put_EnableRegister", "IVarndelTolboStatusStatusByte", {"DataType=\"Byte\"", "200"}},
      {"put_EnableRegister", "IVarndelTolboStatusQuestionable", {"DataType=\"Int16\"", "-2"}},
      {"put_EnableRegister", "IVarndelTolboStatusOperationInstrument", {"DataType=\"Int32\"", "70000"}},
      {"put_Wiring", "IVarndelTolboSystemConfiguration", {"DataType=\"Int32\"", "0x80044216"}},
  };
  // Each record must contain both parts, the data type and the value or result, wherever they
  // stand in it.
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.itf + "." + e.member);
    const std::string record = Record(trace, e.member, e.itf);
    ASSERT_FALSE(record.empty()) << trace;
    for (const std::string& part : e.parts)
      EXPECT_NE(record.find(part), std::string::npos) << part << "\n" << record;
  }
  std::remove((name + ".xml").c_str());
}

}  // namespace
