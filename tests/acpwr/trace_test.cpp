// The call trace of the class-compliant phase members: every parameter under
// its name, in signature order, with its direction and type, including the
// over-voltage enable that voltage Configure never sends and the fetches,
// which are traced like every member.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "platform/bstr.h"
#include "platform/errorinfo.h"
#include "platform/safearray.h"
#include "tests/outputphase/phase_fixture.h"

namespace {

// The text of the first "Method" record of `member` on interface `itf`.
std::string Record(const std::string& trace, const std::string& itf, const std::string& member) {
  // The quote after the member name keeps a longer name from matching. Several interfaces share
  // names such as Configure and QueryCapabilities, so a hit on another interface is passed over
  // and the search resumes one character further on.
  for (size_t start = trace.find("<Method Name=\"" + member + "\""); start != std::string::npos;
       start = trace.find("<Method Name=\"" + member + "\"", start + 1)) {
    const size_t end = trace.find("</Method>", start);
    // A record without a closing tag runs to the end of the trace; the npos case is handled apart
    // because substr takes a length, not an end position.
    std::string record = trace.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (record.find("Interface=\"" + itf + "\"") != std::string::npos) return record;
  }
  // The empty string means no such record, which callers test with empty().
  return {};
}

// Makes one call for each expected record while simulating, closes the driver, then reads the
// trace file back and checks names, directions and types.
TEST(ClassCompliantTrace, RecordsEveryParameterInSignatureOrder) {
  const std::string name = ::testing::TempDir() + "acpwr-trace";
  // The driver gets the name without its extension and the file is read as name.xml. A file left
  // by an earlier run could satisfy the checks with old records, so it goes first.
  std::remove((name + ".xml").c_str());
  {
    // The block ends the driver's life before the file is opened for reading.
    phase_test::Driver driver;
    ASSERT_EQ(driver.Initialize("TCPIP0::nowhere::1::SOCKET",
                                "Simulate=true, DriverSetup=Trace=true, TraceName=" + name),
              S_OK);
    // Results are ignored from here on: Configure, for one, fails while simulating because no
    // session is open, yet its record must still list the parameters.
    driver.Get<IIviACPwrCurrentProtection>(1)->Configure(VARIANT_TRUE, 12.5, 0.25);
    driver.Get<IIviACPwrVoltageProtection>(2)->Configure(VARIANT_FALSE, VARIANT_TRUE, 80, 300);
    double limits[4] = {};
    driver.Get<IIviACPwrImpedance>(3)->QueryCapabilities(&limits[0], &limits[1], &limits[2], &limits[3]);
    VARIANT_BOOL tripped = 0;
    driver.Get<IIviACPwrVoltageProtection>(1)->get_Tripped(&tripped);
    double measurement = 0;
    driver.Get<IIviACPwrOutputPhase>(2)->FetchMeasurement(static_cast<IviACPwrMeasurementTypeEnum>(3), &measurement);
    // Starts null and is expected to stay so, hence the "-" type in the table below.
    SAFEARRAY* harmonics = nullptr;
    driver.Get<IIviACPwrOutputPhase>(3)->FetchMeasurementArray(static_cast<IviACPwrMeasurementTypeArrayEnum>(1),
                                                               &harmonics);
    BStr waveform = BStr::FromUtf8("SINE");
    driver.Get<IIviACPwrOutputPhase>(1)->QueryVoltageRangeCapabilities(1, waveform, &limits[0], &limits[1]);
    driver.Get<IIviACPwrDCGeneration>(1)->put_Mode(static_cast<IviACPwrDCGenerationEnum>(4));
    driver.Get<IIviACPwrDCGeneration>(1)->QueryCapabilities(2, &limits[0], &limits[1]);
    ASSERT_EQ(driver.Close(), S_OK);
  }
  std::ifstream file(name + ".xml");
  std::stringstream text;
  text << file.rdbuf();
  const std::string trace = text.str();

  struct Expected {
    std::string itf;
    std::string member;
    std::vector<std::string> parameters;  // "name direction type" ("-": none), in order
  };
  // Each pair of interface and member is called once above, so the first record found is the only
  // one. Enumerations are expected as Int32.
  const std::vector<Expected> expected = {
      {"IIviACPwrCurrentProtection", "Configure",
       {"Enabled In Boolean", "Threshold In Double", "Delay In Double"}},
      {"IIviACPwrVoltageProtection", "Configure",
       {"UnderEnabled In Boolean", "OverEnabled In Boolean", "UnderLimit In Double", "OverLimit In Double"}},
      {"IIviACPwrImpedance", "QueryCapabilities",
       {"ResistiveMin Out Double", "ResistiveMax Out Double", "InductiveMin Out Double", "InductiveMax Out Double"}},
      {"IIviACPwrVoltageProtection", "get_Tripped", {"val Out Boolean"}},
      {"IIviACPwrOutputPhase", "FetchMeasurement", {"MeasurementType In Int32", "Measurement Out Double"}},
      {"IIviACPwrOutputPhase", "FetchMeasurementArray", {"MeasurementType In Int32", "Measurement Out -"}},
      {"IIviACPwrOutputPhase", "QueryVoltageRangeCapabilities",
       {"Range In Int32", "WaveformName In String", "MinVoltage Out Double", "MaxVoltage Out Double"}},
      {"IIviACPwrDCGeneration", "put_Mode", {"val In Int32"}},
      {"IIviACPwrDCGeneration", "QueryCapabilities", {"Range In Int32", "Minimum Out Double", "Maximum Out Double"}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.itf + "::" + e.member);
    const std::string record = Record(trace, e.itf, e.member);
    ASSERT_FALSE(record.empty()) << trace;
    // Carried from one parameter to the next, so the search only moves forward. If OverEnabled
    // were written before UnderEnabled, it would not be found after UnderEnabled and the test
    // would fail.
    size_t at = 0;
    for (const std::string& parameter : e.parameters) {
      std::istringstream parts(parameter);
      std::string pname, direction, type;
      parts >> pname >> direction >> type;
      at = record.find("<Parameter Name=\"" + pname + "\" Direction=\"" + direction + "\"", at);
      // Must be fatal: with at equal to npos, the substr below would throw.
      ASSERT_NE(at, std::string::npos) << parameter << "\n" << record;
      // Starts one past the current tag so as not to find it again. For the last parameter next is
      // npos, and next - at is still larger than what remains, so substr takes the rest of the
      // record.
      const size_t next = record.find("<Parameter", at + 1);
      if (type == "-") continue;  // an array output that stayed null
      // Only this parameter's slice is searched; otherwise the DataType of a later parameter could
      // satisfy the check.
      EXPECT_NE(record.substr(at, next - at).find("DataType=\"" + type + "\""), std::string::npos)
          << parameter << "\n" << record;
    }
  }
  // Not reached after a fatal failure, which leaves the trace on disk until the next run removes
  // it.
  std::remove((name + ".xml").c_str());
}

// The root's class members: the six driver members reached through the
// class root are traced as the driver's own; Write traces the array its
// pointer names, or a null array.
TEST(ClassCompliantTrace, TheClassRootTracesTheDriversMembersAsTheDriversOwn) {
  // A file name of its own keeps this test from sharing a trace with the one above.
  const std::string name = ::testing::TempDir() + "acpwr-root-trace";
  std::remove((name + ".xml").c_str());
  {
    phase_test::Driver driver;
    const BStr resource = BStr::FromUtf8("TCPIP0::nowhere::1::SOCKET");
    const BStr options = BStr::FromUtf8("Simulate=true, DriverSetup=Trace=true, TraceName=" + name);
    ASSERT_EQ(driver.Get<IIviACPwr>(0)->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options), S_OK);
    VARIANT_BOOL initialized = 0;
    driver.Get<IIviACPwr>(0)->get_Initialized(&initialized);
    driver.Get<IIviACPwrOutputPhases>(0)->InitiateMeasurement(static_cast<IviACPwrMeasurementGroupEnum>(-1));
    // The temporary ComPtr is gone after this statement, so the raw pointer relies on the driver,
    // alive to the end of the block, to keep the object.
    IIviACPwrArbWaveform* arb = driver.Get<IIviACPwrArbWaveform>(0).Get();
    BStr catalog;
    arb->QueryCatalog(static_cast<IviACPwrWaveformCatalogEnum>(2), catalog.Receive());
    const BStr waveform = BStr::FromUtf8("W1");
    // Write takes the address of the array pointer; the array still belongs to the test, which
    // destroys it after the call.
    SAFEARRAY* data = SafeArrayCreateVector(VT_R8, 0, 2);
    arb->Write(waveform, &data);
    SafeArrayDestroy(data);
    arb->Write(waveform, nullptr);
    ASSERT_EQ(driver.Get<IIviACPwr>(0)->Close(), S_OK);
  }
  std::ifstream file(name + ".xml");
  std::stringstream text;
  text << file.rdbuf();
  const std::string trace = text.str();
  // The text is already in memory, so the file can go before the checks and no failure below
  // leaves it behind.
  std::remove((name + ".xml").c_str());

  EXPECT_FALSE(Record(trace, "IIviDriver", "get_Initialized").empty()) << trace;
  EXPECT_FALSE(Record(trace, "IIviDriver", "Close").empty()) << trace;
  // The closing quote matters: without it the search would also hit IIviACPwrOutputPhases and
  // IIviACPwrArbWaveform, which are rightly in the trace.
  EXPECT_EQ(trace.find("Interface=\"IIviACPwr\""), std::string::npos) << trace;
  const std::string start = Record(trace, "IIviACPwrOutputPhases", "InitiateMeasurement");
  EXPECT_NE(start.find("<Parameter Name=\"Group\" Direction=\"In\""), std::string::npos) << start;
  const std::string query = Record(trace, "IIviACPwrArbWaveform", "QueryCatalog");
  EXPECT_NE(query.find("<Parameter Name=\"CatalogType\" Direction=\"In\""), std::string::npos) << query;
  EXPECT_NE(query.find("<Parameter Name=\"Catalog\" Direction=\"Out\""), std::string::npos) << query;
  // Counted over the whole trace because Record returns only the first Write. The expected 2 is
  // one for the call with an array and one for the call with a null pointer.
  size_t writes = 0;
  for (size_t at = trace.find("<Parameter Name=\"*WaveformData\" Direction=\"In\""); at != std::string::npos;
       at = trace.find("<Parameter Name=\"*WaveformData\" Direction=\"In\"", at + 1))
    ++writes;
  EXPECT_EQ(writes, 2u) << Record(trace, "IIviACPwrArbWaveform", "Write");
}

// Initialize through the class root runs in the driver's own context: a
// failure's error object names IIviDriver.
TEST(ClassCompliantTrace, InitializeThroughTheClassRootFailsAsTheDriversOwn) {
  phase_test::Driver driver;
  const BStr resource = BStr::FromUtf8("NOSUCH::RESOURCE");
  const BStr options = BStr::FromUtf8("");
  EXPECT_TRUE(FAILED(driver.Get<IIviACPwr>(0)->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options)));
  ComPtr<IErrorInfo> info;
  // GetErrorInfo hands over the thread's error object and clears it, so it has to follow the
  // failed call directly. With no object it answers S_FALSE, which this check refuses too.
  ASSERT_EQ(GetErrorInfo(0, info.ReleaseAndGetAddressOf()), S_OK);
  GUID guid{};
  ASSERT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_TRUE(guid == IidOf<IIviDriver>);
}

}  // namespace
