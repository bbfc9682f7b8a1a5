// The option string at Initialize: flags, DriverSetup keys and refusals.
#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "core/trace/trace_writer.h"
#include "tests/driver/driver_fixture.h"

namespace {

struct Flags {
  // The rows below fill these by position, so {true, true, false, false, true} means cache, range
  // check and simulation on, status query and coercion recording off.
  bool cache, rangeCheck, queryStatus, recordCoercions, simulate;
};

// Reads the flags back through the public interface, so the test sees what a client would see.
Flags FlagsOf(TestDriver& d) {
  return {d.Flag(&IIviDriverOperation::get_Cache), d.Flag(&IIviDriverOperation::get_RangeCheck),
          d.Flag(&IIviDriverOperation::get_QueryInstrumentStatus),
          d.Flag(&IIviDriverOperation::get_RecordCoercions), d.Flag(&IIviDriverOperation::get_Simulate)};
}

TEST(OptionString, FlagsModelAndDriverSetupText) {
  const struct {
    // Flags that a string does not name keep their presets: cache and range check on, status query
    // and coercion recording off. Names are compared without case and the last one wins, so
    // "Cache=1, cache=0" ends with the cache off.
    const char* options;
    Flags flags;
    const char* model;
    // Everything after the "=" of DriverSetup belongs to it, commas included, and is kept as
    // typed. "DriverSetup = Model=TOL2000BO" therefore yields the text with its leading blank.
    const char* driverSetup;
  } cases[] = {
      {"Simulate=true", {true, true, false, false, true}, "TOL1000BO", ""},
      {"SIMULATE = VI_TRUE", {true, true, false, false, true}, "TOL1000BO", ""},
      {"Simulate=1, Cache", {true, true, false, false, true}, "TOL1000BO", ""},
      {"Simulate=1, RangeCheck=false, RecordCoercions=VI_TRUE, Cache=0",
       {false, false, false, true, true}, "TOL1000BO", ""},
      {"Simulate=true, DriverSetup=Model=TOL2000BO, Trace=false, TraceName=run",
       {true, true, false, false, true}, "TOL2000BO", "Model=TOL2000BO, Trace=false, TraceName=run"},
      {"Simulate=true, DriverSetup = Model=TOL2000BO", {true, true, false, false, true}, "TOL2000BO",
       " Model=TOL2000BO"},
      {"Simulate=1, Cache=1, cache=0", {false, true, false, false, true}, "TOL1000BO", ""},
      {"Simulate=1, QueryInstrStatus=1", {true, true, true, false, true}, "TOL1000BO", ""},
      // A later pair of a name replaces an earlier one before either is applied.
      {"Simulate=maybe, Simulate=true", {true, true, false, false, true}, "TOL1000BO", ""},
      {"Simulate=1, DriverSetup=Trace=maybe, Model=X, trace=false, model=TOL2000BO",
       {true, true, false, false, true}, "TOL2000BO", "Trace=maybe, Model=X, trace=false, model=TOL2000BO"},
      // "DriverSetup=" is found before an earlier spaced spelling.
      {"Simulate=1, DriverSetup Model=X, DriverSetup=Model=TOL2000BO", {true, true, false, false, true},
       "TOL2000BO", "Model=TOL2000BO"},
  };
  for (const auto& c : cases) {
    // A new driver for each row, so no flag or model carries over from the row before.
    TestDriver d;
    // ASSERT ends the test at the first refused string, because the reads below need an
    // initialized driver.
    ASSERT_EQ(d.InitializeSimulated(c.options), S_OK) << c.options << TakeErrorDescription();
    const Flags f = FlagsOf(d);
    EXPECT_EQ(f.cache, c.flags.cache) << c.options;
    EXPECT_EQ(f.rangeCheck, c.flags.rangeCheck) << c.options;
    EXPECT_EQ(f.queryStatus, c.flags.queryStatus) << c.options;
    EXPECT_EQ(f.recordCoercions, c.flags.recordCoercions) << c.options;
    EXPECT_EQ(f.simulate, c.flags.simulate) << c.options;
    EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentModel), c.model) << c.options;
    EXPECT_EQ(d.Text(&IIviDriverOperation::get_DriverSetup), c.driverSetup) << c.options;
  }
}

TEST(OptionString, RefusedValues) {
  const struct {
    const char* options;
    HRESULT hr;
    // A piece the error description must contain, so that the message names the value or parameter
    // at fault.
    const char* insert;
  } cases[] = {
      {"simulate=yes", MessageResult(msg::kUnknownOptionValue), "'yes'"},
      {"Simulate=1, DriverSetup=Trace=maybe", MessageResult(msg::kUnknownOptionValue), "'maybe'"},
      {"Simulate=1, Cache= ", MessageResult(msg::kInvalidValue), "'strValueIn'"},
  };
  // A blank value is refused with another code than an unknown word: "Cache= " gives
  // kInvalidValue, "simulate=yes" gives kUnknownOptionValue.
  for (const auto& c : cases) {
    TestDriver d;
    EXPECT_EQ(d.InitializeSimulated(c.options), c.hr) << c.options;
    // Taken right after the failed call and before the driver is used again, so it belongs to this
    // refusal.
    const std::string description = TakeErrorDescription();
    EXPECT_NE(description.find(c.insert), std::string::npos) << description;
    // All rows are refusals, so this expects the root to stay uninitialized even though simulation
    // was asked for.
    EXPECT_EQ(d.root().GetInitialized(), SUCCEEDED(c.hr));
  }
}

TEST(OptionString, UnusedNamesAndKeysAreKeptForLookup) {
  TestDriver d;
  ASSERT_EQ(d.InitializeSimulated("Simulate=1, RangeCheck=false, Bogus=1, DriverSetup=NumPhases:3, "
                                  "TraceSizeMax=2MB, TraceArraySizeMax=99999999999999"),
            S_OK);
  // The driver has no use for this name, yet it is stored and found whatever its case: written
  // "Bogus", asked for as "BOGUS".
  EXPECT_EQ(d.root().GetInitOption("BOGUS"), "1");
  EXPECT_EQ(d.root().GetInitOption("rangecheck"), "false");
  // A colon separates a key from its value just as "=" does.
  EXPECT_EQ(d.root().GetDriverSetupOption("NumPhases"), "3");
  // The number is read up to the first character that is no digit, so "2MB" gives 2.
  EXPECT_EQ(d.root().GetTraceWriter()->GetTraceSizeMax(), 2);
  // The value does not fit a 32-bit integer and is held at the largest one, 2147483647, instead of
  // wrapping around.
  EXPECT_EQ(d.root().GetTraceWriter()->GetTraceArraySizeMax(), 2147483647);
  // The text comes back as it was given, not rebuilt from the limited values.
  EXPECT_EQ(d.Text(&IIviDriverOperation::get_DriverSetup),
            "NumPhases:3, TraceSizeMax=2MB, TraceArraySizeMax=99999999999999");
}

TEST(OptionString, AnEmptyOptionStringKeepsThePresetFlags) {
  TestDriver d;
  // Without Simulate this is a real resource: it cannot be opened, and the
  // flags as loaded are still observable on the root.
  EXPECT_TRUE(FAILED(d.Initialize("TCPIP0::127.0.0.1::1::SOCKET", "")));
  // Read from the root directly, since the failed call left the driver uninitialized.
  EXPECT_TRUE(d.root().GetCache());
  EXPECT_TRUE(d.root().GetRangeCheck());
  EXPECT_FALSE(d.root().GetSimulate());
  EXPECT_FALSE(d.root().GetInitialized());
}

}  // namespace
