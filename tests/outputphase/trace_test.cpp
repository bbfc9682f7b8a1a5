// The call trace of the output-phase members: parameter names, directions
// and types as the member rows give them (16-bit registers as integers,
// switches as booleans).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bstr.h"
#include "tests/outputphase/phase_fixture.h"

namespace {

// The text of the first "Method" record of `member`, or empty.
std::string Record(const std::string& trace, const std::string& member) {
  // The closing quote is part of the search, so "put_Enable" does not stop at a "put_Enabled"
  // record.
  const size_t start = trace.find("<Method Name=\"" + member + "\"");
  if (start == std::string::npos) return {};
  const size_t end = trace.find("</Method>", start);
  // Without an end tag the record runs to the end of the text.
  return trace.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Stops after the direction, so the type is matched as a separate part, anywhere in the same
// record.
std::string Parameter(const std::string& name, const std::string& direction) {
  return "<Parameter Name=\"" + name + "\" Direction=\"" + direction + "\"";
}

TEST(PhaseTrace, RecordsEachMembersParametersByNameDirectionAndType) {
  const std::string name = ::testing::TempDir() + "phase-trace";
  // Removes a trace left by an earlier run, whose records could otherwise satisfy the search.
  std::remove((name + ".xml").c_str());
  {
    phase_test::Driver driver;
    // TraceName is given without the extension; the test opens the same name with ".xml" added.
    ASSERT_EQ(driver.Initialize("TCPIP0::nowhere::1::SOCKET",
                                "Simulate=true, DriverSetup=Trace=true, TraceName=" + name),
              S_OK);
    EXPECT_EQ(driver.Get<IVarndelTolboOutputPhaseStatusOperation>(2)->put_Enable(-3), S_OK);
    EXPECT_EQ(driver.Get<IVarndelTolboOutputPhasesImpedance>(0)->put_Enabled(VARIANT_TRUE), S_OK);
    double min = 0, max = 0;
    // The result is ignored here and in the other unchecked calls: what counts is that the call is
    // recorded, whether or not it succeeds.
    driver.Get<IVarndelTolboOutputPhasesImpedance>(0)->QueryRealsMinMax(&min, &max);
    SAFEARRAY* values = nullptr;
    // Simulation refuses Fetch, yet its record must still name both parameters. The refused call
    // leaves values null, so there is no array to destroy.
    driver.Get<IVarndelTolboOutputPhase>(1)->Fetch(VarndelTolboMeasItemVoltageAC, &values);
    ComPtr<IVarndelTolboOutputPhaseStatus> status;
    EXPECT_EQ(driver.Get<IVarndelTolboOutputPhase>(3)->get_Status(status.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IVarndelTolboOutputPhases> phases = driver.Get<IVarndelTolboOutputPhases>(0);
    ComPtr<IVarndelTolboOutputPhase> phase;
    const BStr phaseName(u"OutputPhase2");
    EXPECT_EQ(phases->get_Item(phaseName, phase.ReleaseAndGetAddressOf()), S_OK);
    BSTR nameOfFirst = nullptr;
    EXPECT_EQ(phases->get_Name(1, &nameOfFirst), S_OK);
    // The returned name belongs to the caller, who frees it.
    SysFreeString(nameOfFirst);
    EXPECT_EQ(phases->put_VoltageAverageCount(-5), S_OK);
    phases->VoltageExtInpVProgState(VarndelTolboChannelB, VARIANT_TRUE);
    double total = 0;
    phases->FetchTotal(VarndelTolboMeasItemTotalPowerDC, &total);
    // Close comes before the block ends and the file is opened, so the trace is read once the
    // driver is finished with it. The destructor then closes a second time and ignores the result.
    ASSERT_EQ(driver.Close(), S_OK);
  }
  std::ifstream file(name + ".xml");
  std::stringstream text;
  text << file.rdbuf();
  const std::string trace = text.str();

  struct Expected {
    std::string member;
    std::vector<std::string> parts;
  };
  // Each part is searched for on its own, so neither the order of the parts nor the parameter a
  // DataType belongs to is checked. Int16 and Boolean tell put_Enable from put_Enabled although
  // both values are 16 bits wide, the Channel enum is expected as Int32, and returned objects as
  // IUnknown.
  const std::vector<Expected> expected = {
      {"put_Enable",
       {Parameter("val", "In"), "DataType=\"Int16\"",
        "Interface=\"IVarndelTolboOutputPhaseStatusOperation\""}},
      {"put_Enabled",
       {Parameter("val", "In"), "DataType=\"Boolean\"", "Interface=\"IVarndelTolboOutputPhasesImpedance\""}},
      {"QueryRealsMinMax", {Parameter("Min", "Out"), Parameter("Max", "Out"), "DataType=\"Double\""}},
      {"Fetch", {Parameter("MeasItem", "In"), Parameter("Values", "Out")}},
      {"get_Status", {Parameter("val", "Out"), "DataType=\"IUnknown\""}},
      {"get_Item",
       {Parameter("Name", "In"), "DataType=\"String\"", Parameter("val", "Out"), "DataType=\"IUnknown\"",
        "Interface=\"IVarndelTolboOutputPhases\""}},
      {"get_Name", {Parameter("Index", "In"), "DataType=\"Int32\"", Parameter("val", "Out")}},
      {"put_VoltageAverageCount", {Parameter("val", "In"), "DataType=\"Int16\""}},
      {"VoltageExtInpVProgState",
       {Parameter("Channel", "In"), "DataType=\"Int32\"", Parameter("On", "In"), "DataType=\"Boolean\""}},
      {"FetchTotal", {Parameter("MeasItem", "In"), Parameter("Value", "Out"), "DataType=\"Double\""}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.member);
    const std::string record = Record(trace, e.member);
    // Ends the test at a missing record, before its parts are each reported as missing.
    ASSERT_FALSE(record.empty());
    for (const std::string& part : e.parts)
      EXPECT_NE(record.find(part), std::string::npos) << part << "\n" << record;
  }
  // Reached when no assertion has ended the test early; otherwise the file stays until the next
  // run removes it.
  std::remove((name + ".xml").c_str());
}

}  // namespace
