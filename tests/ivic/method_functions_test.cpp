// The driver method functions: the pointer and size checks of every row,
// and each family and form on a telling function, simulated and against
// the instrument emulator through a real socket.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "include/vatolbo.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using vatolbo::emulator::EmulatorOptions;
using vatolbo::test::RunningEmulator;
using Commands = std::vector<std::string>;

// These outputs live at namespace scope because the calls that write them are stored in a table
// and run after NullCases has returned, when addresses of its locals would dangle. The size test
// shares i32 and i64 and so sets both again before each call.
ViReal64 r;
ViInt32 i32;
ViInt64 i64;
ViBoolean b;
// The rows pass 8 as the buffer size for this array and 3 for ramp, so the array lengths and those
// arguments must change together.
ViReal64 values[8];
ViInt32 ramp[3];

// A call with some output pointers null, and the text its refusal records.
struct NullCase {
  const char* function;
  // A std::function gives the lambdas that capture a name and those that capture nothing one
  // common type, and it takes the session so the loop decides which handle to pass.
  std::function<ViStatus(ViSession)> call;
  // Compared whole with the recorded text, so the parameter name and the full stop count too.
  const char* text;
};

// Every row with a pointer the function tests: with all of them null the
// first is named, with only the last one null the last.
std::vector<NullCase> NullCases() {
  // The lambdas capture these two pointers by value. They point at string literals, which last as
  // long as the program, so the calls stay valid after this function returns.
  const char* p = "OutputPhase1";
  const char* s = "Step0";
  // Several rows for one function fix the order of its checks: QueryReactivesMinMax names Min when
  // both pointers are null and Max once &r is given for Min. In the last two rows the data buffer
  // is null as well and viWrite even has a count of -1, yet ReturnCount is what gets named, so
  // that pointer is tested before the count and the buffer.
  return {
      {"QueryReactives", [](ViSession vi) { return vatolbo_QueryReactives(vi, 8, values, nullptr); },
       "Parameter ReactivesActualSize is VI_NULL."},
      {"QueryReals", [](ViSession vi) { return vatolbo_QueryReals(vi, 8, values, nullptr); },
       "Parameter RealsActualSize is VI_NULL."},
      {"QueryReactivesMinMax", [](ViSession vi) { return vatolbo_QueryReactivesMinMax(vi, nullptr, nullptr); },
       "Parameter Min is VI_NULL."},
      {"QueryReactivesMinMax", [](ViSession vi) { return vatolbo_QueryReactivesMinMax(vi, &r, nullptr); },
       "Parameter Max is VI_NULL."},
      {"QueryRealsMinMax", [](ViSession vi) { return vatolbo_QueryRealsMinMax(vi, nullptr, &r); },
       "Parameter Min is VI_NULL."},
      {"FetchTotal", [](ViSession vi) { return vatolbo_FetchTotal(vi, 0, nullptr); }, "Parameter Value is VI_NULL."},
      {"MeasureTotal", [](ViSession vi) { return vatolbo_MeasureTotal(vi, 0, nullptr); },
       "Parameter Value is VI_NULL."},
      {"QueryCurrentLimitMinMax", [](ViSession vi) { return vatolbo_QueryCurrentLimitMinMax(vi, &r, nullptr); },
       "Parameter Max is VI_NULL."},
      {"QueryFrequencyMinMax", [](ViSession vi) { return vatolbo_QueryFrequencyMinMax(vi, nullptr, nullptr); },
       "Parameter Min is VI_NULL."},
      {"QueryVoltageLevelMinMax", [](ViSession vi) { return vatolbo_QueryVoltageLevelMinMax(vi, &r, nullptr); },
       "Parameter Max is VI_NULL."},
      {"QueryVoltageExtInpExtDCAdjustGain",
       [](ViSession vi) { return vatolbo_QueryVoltageExtInpExtDCAdjustGain(vi, 0, nullptr); },
       "Parameter Gain is VI_NULL."},
      {"QueryVoltageExtInpExtDCAdjustOffset",
       [](ViSession vi) { return vatolbo_QueryVoltageExtInpExtDCAdjustOffset(vi, 0, nullptr); },
       "Parameter Offset is VI_NULL."},
      {"QueryVoltageExtInpExtDCSignalPol",
       [](ViSession vi) { return vatolbo_QueryVoltageExtInpExtDCSignalPol(vi, 0, nullptr); },
       "Parameter Polarity is VI_NULL."},
      {"QueryVoltageExtInpExtDCSignalSource",
       [](ViSession vi) { return vatolbo_QueryVoltageExtInpExtDCSignalSource(vi, nullptr); },
       "Parameter Source is VI_NULL."},
      {"QueryVoltageExtInpVProgAdjGain",
       [](ViSession vi) { return vatolbo_QueryVoltageExtInpVProgAdjGain(vi, 0, nullptr); },
       "Parameter Gain is VI_NULL."},
      {"QueryVoltageExtInpVProgAdjOffset",
       [](ViSession vi) { return vatolbo_QueryVoltageExtInpVProgAdjOffset(vi, 0, nullptr); },
       "Parameter Offset is VI_NULL."},
      {"QueryVoltageExtInpVProgState",
       [](ViSession vi) { return vatolbo_QueryVoltageExtInpVProgState(vi, 0, nullptr); },
       "Parameter On is VI_NULL."},
      {"QueryExecutionState",
       [](ViSession vi) { return vatolbo_QueryExecutionState(vi, nullptr, &r, &i32, nullptr); },
       "Parameter State is VI_NULL."},
      {"QueryExecutionState", [](ViSession vi) { return vatolbo_QueryExecutionState(vi, &i32, &r, &i32, nullptr); },
       "Parameter StepNumber is VI_NULL."},
      {"QueryExecutionState",
       [](ViSession vi) { return vatolbo_QueryExecutionState(vi, &i32, nullptr, nullptr, nullptr); },
       "Parameter ElapsedStepTime is VI_NULL."},
      {"QueryFrequencyRangeCapabilities",
       [](ViSession vi) { return vatolbo_QueryFrequencyRangeCapabilities(vi, 0, nullptr, nullptr); },
       "Parameter MinFrequency is VI_NULL."},
      {"QueryFrequencyRangeCapabilities",
       [](ViSession vi) { return vatolbo_QueryFrequencyRangeCapabilities(vi, 0, &r, nullptr); },
       "Parameter MaxFrequency is VI_NULL."},
      {"FetchMeasurement", [p](ViSession vi) { return vatolbo_FetchMeasurement(vi, p, 0, nullptr); },
       "Parameter Measurement is VI_NULL."},
      {"FetchMeasurementArray",
       [p](ViSession vi) { return vatolbo_FetchMeasurementArray(vi, p, 0, 8, values, nullptr); },
       "Parameter MeasurementActualSize is VI_NULL."},
      {"QueryCurrentProtectionTripped",
       [p](ViSession vi) { return vatolbo_QueryCurrentProtectionTripped(vi, p, nullptr); },
       "Parameter Tripped is VI_NULL."},
      {"QueryVoltageProtectionTripped",
       [p](ViSession vi) { return vatolbo_QueryVoltageProtectionTripped(vi, p, nullptr); },
       "Parameter Tripped is VI_NULL."},
      {"QueryOutputImpedanceCapabilities",
       [p](ViSession vi) {
         // With all four outputs null the first, ResistiveMin, must be named. The next row fills
         // three of them and expects InductiveMax, the fourth.
         return vatolbo_QueryOutputImpedanceCapabilities(vi, p, nullptr, nullptr, nullptr, nullptr);
       },
       "Parameter ResistiveMin is VI_NULL."},
      {"QueryOutputImpedanceCapabilities",
       [p](ViSession vi) { return vatolbo_QueryOutputImpedanceCapabilities(vi, p, &r, &r, &r, nullptr); },
       "Parameter InductiveMax is VI_NULL."},
      {"QueryVoltageRangeCapabilities",
       [p](ViSession vi) { return vatolbo_QueryVoltageRangeCapabilities(vi, p, 0, "", nullptr, nullptr); },
       "Parameter MinVoltage is VI_NULL."},
      {"QueryVoltageRangeCapabilities",
       [p](ViSession vi) { return vatolbo_QueryVoltageRangeCapabilities(vi, p, 0, "", &r, nullptr); },
       "Parameter MaxVoltage is VI_NULL."},
      {"Fetch", [p](ViSession vi) { return vatolbo_Fetch(vi, p, 0, 8, values, nullptr); },
       "Parameter ValuesActualSize is VI_NULL."},
      {"FetchArray", [p](ViSession vi) { return vatolbo_FetchArray(vi, p, 0, 8, values, nullptr); },
       "Parameter ValuesActualSize is VI_NULL."},
      {"Measure", [p](ViSession vi) { return vatolbo_Measure(vi, p, 0, 8, values, nullptr); },
       "Parameter ValuesActualSize is VI_NULL."},
      {"MeasureArray", [p](ViSession vi) { return vatolbo_MeasureArray(vi, p, 0, 8, values, nullptr); },
       "Parameter ValuesActualSize is VI_NULL."},
      {"QueryEditFuncBank", [s](ViSession vi) { return vatolbo_QueryEditFuncBank(vi, s, 0, nullptr); },
       "Parameter Bank is VI_NULL."},
      {"QueryEditImpReactive", [s](ViSession vi) { return vatolbo_QueryEditImpReactive(vi, s, 0, nullptr); },
       "Parameter Reactance is VI_NULL."},
      {"QueryEditImpReal", [s](ViSession vi) { return vatolbo_QueryEditImpReal(vi, s, 0, nullptr); },
       "Parameter Real is VI_NULL."},
      {"QueryEditJump", [s](ViSession vi) { return vatolbo_QueryEditJump(vi, s, nullptr, nullptr, nullptr); },
       "Parameter Enable is VI_NULL."},
      {"QueryEditJump", [s](ViSession vi) { return vatolbo_QueryEditJump(vi, s, &b, nullptr, &i64); },
       "Parameter JumpStep is VI_NULL."},
      {"QueryEditJump", [s](ViSession vi) { return vatolbo_QueryEditJump(vi, s, &b, &i64, nullptr); },
       "Parameter Count is VI_NULL."},
      {"QueryEditPhaseRamp", [s](ViSession vi) { return vatolbo_QueryEditPhaseRamp(vi, s, 3, ramp, nullptr); },
       "Parameter RampActualSize is VI_NULL."},
      {"QueryEditVolt", [s](ViSession vi) { return vatolbo_QueryEditVolt(vi, s, nullptr); },
       "Parameter Volt is VI_NULL."},
      {"QueryEditVoltOffset", [s](ViSession vi) { return vatolbo_QueryEditVoltOffset(vi, s, nullptr); },
       "Parameter Volt is VI_NULL."},
      {"viRead", [](ViSession vi) { return vatolbo_viRead(vi, 4, nullptr, nullptr); },
       "Parameter ReturnCount is VI_NULL."},
      {"viWrite", [](ViSession vi) { return vatolbo_viWrite(vi, -1, nullptr, nullptr); },
       "Parameter ReturnCount is VI_NULL."},
  };
}

using MethodFunctions = IvicTest;

// The refusal comes before the driver is looked for: VI_NULL, no session
// at all, gets it too.
TEST_F(MethodFunctions, ANullOutputIsNamedInParameterOrderBeforeTheDriverIsReached) {
  for (const NullCase& c : NullCases()) {
    SCOPED_TRACE(c.function);
    EXPECT_EQ(Hex(c.call(VI_NULL)), Hex(VATOLBO_ERROR_NULL_POINTER));
    // The error is asked for under VI_NULL, the same handle the call was given, as there is no
    // session that could hold it.
    const RecordedError error = TakeError(VI_NULL);
    EXPECT_EQ(Hex(error.status), Hex(VATOLBO_ERROR_NULL_POINTER));
    EXPECT_EQ(error.text, c.text);
  }
}

// The calls get VI_NULL but valid output pointers, so the null checks pass and the size check is
// what refuses them, before any session is needed.
TEST_F(MethodFunctions, ASizeOutOfRangeIsRefusedNamingFunctionAndParameter) {
  ViByte bytes[4] = {};
  // The counts for viRead and viWrite are 64 bits wide, and the text must show them uncut.
  // 2147483652 is 5 above the largest 32-bit signed value, 2147483647; cut to 32 bits it would
  // turn into -2147483644, and the message would show the wrong number. The lowest 32-bit value is
  // written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
  const struct {
    std::function<ViStatus(ViSession)> call;
    const char* text;
  } cases[] = {
      {[](ViSession vi) { return vatolbo_Fetch(vi, "OutputPhase1", 0, -1, values, &i32); },
       "Invalid value '-1' for function 'vatolbo_Fetch', parameter 'ValuesBufferSize'."},
      {[](ViSession vi) { return vatolbo_QueryReactives(vi, -3, values, &i32); },
       "Invalid value '-3' for function 'vatolbo_QueryReactives', parameter 'ReactivesBufferSize'."},
      {[](ViSession vi) { return vatolbo_QueryEditPhaseRamp(vi, "Step0", -2147483647 - 1, ramp, &i32); },
       "Invalid value '-2147483648' for function 'vatolbo_QueryEditPhaseRamp', parameter 'RampBufferSize'."},
      {[&](ViSession vi) { return vatolbo_viRead(vi, -1, bytes, &i64); },
       "Invalid value '-1' for function 'vatolbo_viRead', parameter 'Count'."},
      {[&](ViSession vi) { return vatolbo_viWrite(vi, -5000000000, bytes, &i64); },
       "Invalid value '-5000000000' for function 'vatolbo_viWrite', parameter 'Count'."},
      // More than one write carries: refused, not cut short.
      {[&](ViSession vi) { return vatolbo_viWrite(vi, 2147483652, bytes, &i64); },
       "Invalid value '2147483652' for function 'vatolbo_viWrite', parameter 'Count'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Some cases pass &i32 and others &i64, so both get the marker 77 on each pass. A refused call
    // that wrote to its output, even a 0, would show up below.
    i32 = 77;
    i64 = 77;
    EXPECT_EQ(Hex(c.call(VI_NULL)), Hex(VATOLBO_ERROR_INVALID_VALUE));
    EXPECT_EQ(TakeError(VI_NULL).text, c.text);
    EXPECT_EQ(i32, 77);
    EXPECT_EQ(i64, 77);
  }
}

// The handle 424242 was never opened here. The first call sets the reference status and is only
// required to be an error; the other functions must then return the same one, so the test does not
// depend on its exact value.
TEST_F(MethodFunctions, AClosedOrUnknownSessionGetsTheSessionLibrarysStatus) {
  ViReal64 min = 0;
  ViReal64 max = 0;
  // Both outputs are real variables, since a null one would be refused before the session is
  // looked up.
  const ViStatus unknown = vatolbo_QueryFrequencyMinMax(424242, &min, &max);
  EXPECT_LT(unknown, 0);
  EXPECT_EQ(vatolbo_ConfigureVoltageLevel(424242, "OutputPhase1", 1), unknown);
  EXPECT_EQ(vatolbo_Clear2(424242), unknown);
}

TEST_F(MethodFunctions, SimulatedFamiliesAnswerWithoutAnInstrument) {
  const ViSession vi = OpenSimulated();
  // Kept values answer; a member that needs the instrument says so.
  EXPECT_EQ(vatolbo_ConfigureVoltageLevel(vi, "OutputPhase1-OutputPhase3", 120), VI_SUCCESS);
  // The same session accepted a voltage level just above, because that value is only kept. This
  // function has to send a command, so it fails even in simulation.
  EXPECT_EQ(Hex(vatolbo_Reactives(vi, 1, 2, 3)), Hex(VATOLBO_ERROR_NOT_INITIALIZED));
  EXPECT_EQ(TakeError(vi).text, "VarndelTolbo: A connection to the instrument has not been established.");

  // Text output: the IVI-C copy rule.
  ViChar name[16] = {};
  // Step indexes count from 1 while the names count from 0, so index 1 is "Step0" and index 600 is
  // "Step599". A name that fits returns VI_SUCCESS, not its length.
  EXPECT_EQ(vatolbo_GetStepName(vi, 1, sizeof name, name), VI_SUCCESS);
  EXPECT_STREQ(name, "Step0");
  // "Step599" needs 7 characters and a terminating null, so the call returns 8. The buffer of 4
  // gets three characters and the null, which is a cut name and not an error.
  EXPECT_EQ(vatolbo_GetStepName(vi, 600, 4, name), 8);
  EXPECT_STREQ(name, "Ste");
  // A size of 0 with no buffer asks only for the room needed: 5 characters of "Step0" and the null
  // make 6.
  EXPECT_EQ(vatolbo_GetStepName(vi, 1, 0, nullptr), 6);

  // A selector that names nothing, for either item family.
  for (const char* blank : {"  ", "[]"}) {
    SCOPED_TRACE(blank);
    EXPECT_EQ(Hex(vatolbo_ConfigureVoltageLevel(vi, blank, 1)), Hex(VATOLBO_ERROR_BADLY_FORMED_SELECTOR));
    EXPECT_EQ(TakeError(vi).text, "The repeated capability selector is badly-formed.");
    // The marker 5 shows that a refused selector leaves the output as it was.
    ViReal64 volt = 5;
    EXPECT_EQ(Hex(vatolbo_QueryEditVolt(vi, blank, &volt)), Hex(VATOLBO_ERROR_BADLY_FORMED_SELECTOR));
    EXPECT_EQ(TakeError(vi).text, "The repeated capability selector is badly-formed.");
    EXPECT_EQ(volt, 5);
  }

  // Direct I/O needs an instrument: the I/O error says so on its one line,
  // and no byte was read or sent.
  ViByte bytes[4] = {'*', 'C', 'L', 'S'};
  ViInt64 count = 9;
  const std::function<ViStatus()> directIo[] = {
      [&] { return vatolbo_viRead(vi, 4, bytes, &count); },
      [&] { return vatolbo_viWrite(vi, 4, bytes, &count); },
  };
  for (const auto& call : directIo) {
    // The first call sets count to 0, so without this reset the second call would pass the check
    // below on the value left over. Unlike a refused size, which leaves its output alone, this
    // failure does write the count.
    count = 9;
    EXPECT_EQ(Hex(call()), Hex(VATOLBO_ERROR_IO));
    EXPECT_EQ(count, 0);
    const RecordedError error = TakeError(vi);
    EXPECT_EQ(Hex(error.status), Hex(VATOLBO_ERROR_IO));
    EXPECT_EQ(error.text, "VarndelTolbo: I/O error: direct I/O operations are not available in simulation mode.");
  }
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// The class-compliant functions on all phases: the frequency and its range
// kept apart from the instrument-specific frequency, the fixed range
// answer, phase names by the IVI-C copy rule; the members that must talk to
// the instrument say so.
TEST_F(MethodFunctions, ClassRootFunctionsSimulated) {
  const ViSession vi = OpenSimulated();
  EXPECT_EQ(vatolbo_ConfigureFrequency(vi, 60), VI_SUCCESS);
  EXPECT_EQ(vatolbo_ConfigureFrequencyRange(vi, 400), VI_SUCCESS);
  ViReal64 value = 0;
  EXPECT_EQ(vatolbo_GetAttributeViReal64(vi, VI_NULL, VATOLBO_ATTR_FREQUENCY, &value), VI_SUCCESS);
  EXPECT_EQ(value, 60);
  EXPECT_EQ(vatolbo_GetAttributeViReal64(vi, VI_NULL, VATOLBO_ATTR_FREQUENCY_RANGE, &value), VI_SUCCESS);
  EXPECT_EQ(value, 400);
  // This getter reads the instrument-specific frequency. The check is only that it differs from
  // the 60 set through the class attribute, which shows that the two values are stored apart.
  EXPECT_EQ(vatolbo_GetFrequency2(vi, &value), VI_SUCCESS);
  EXPECT_NE(value, 60);

  // The range argument does not affect the answer: an ordinary number and a negative one both give
  // 1 to 5000. The outputs start at -1 so that an unwritten one is noticed.
  for (const ViInt32 range : {0, 1, -7}) {
    ViReal64 low = -1;
    ViReal64 high = -1;
    EXPECT_EQ(vatolbo_QueryFrequencyRangeCapabilities(vi, range, &low, &high), VI_SUCCESS);
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(high, 5000.0);
  }

  // Phase indexes run from 1 to 3, so 0 and 4 are the nearest refused values on either side.
  // "OutputPhase2" has 12 characters and needs 13 with its null; a buffer of 7 holds "Output" and
  // the null.
  const struct {
    ViInt32 index;
    ViInt32 size;
    ViStatus status;
    const char* name;
  } names[] = {
      {1, 16, VI_SUCCESS, "OutputPhase1"},
      {3, 16, VI_SUCCESS, "OutputPhase3"},
      {2, 7, 13, "Output"},  // the size the whole name needs
      {0, 16, VATOLBO_ERROR_INVALID_VALUE, "unchanged"},
      {4, 16, VATOLBO_ERROR_INVALID_VALUE, "unchanged"},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.index);
    // Declared inside the loop so that each row starts from "unchanged". A buffer kept between
    // rows would still hold the name of an earlier phase when the refused indexes are tried.
    ViChar name[16] = "unchanged";
    EXPECT_EQ(Hex(vatolbo_GetOutputPhaseName(vi, n.index, n.size, name)), Hex(n.status));
    EXPECT_STREQ(name, n.name);
  }
  // Taken once after the loop, as both refused rows return this same status. The text has to
  // mention get_Name, the member that turned the index down.
  const RecordedError error = TakeError(vi);
  EXPECT_EQ(error.status, VATOLBO_ERROR_INVALID_VALUE);
  EXPECT_NE(error.text.find("get_Name"), std::string::npos) << error.text;
  EXPECT_EQ(vatolbo_GetOutputPhaseName(vi, 1, 0, nullptr), 13);

  // No session to the instrument was ever opened.
  EXPECT_EQ(Hex(vatolbo_InitiateMeasurement(vi, 0)), Hex(VATOLBO_ERROR_NOT_INITIALIZED));
  EXPECT_EQ(Hex(vatolbo_ConfigureExternalSync(vi, VI_TRUE, 1)), Hex(VATOLBO_ERROR_NOT_INITIALIZED));
  TakeError(vi);
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// Holds the one session a test opens against its own emulator. The emulator is a local of the test
// body, so it has to be created before Open is called, and the session outlives it until TearDown.
class MethodFunctionsOnEmulator : public IvicTest {
 protected:
  // This runs after the test body has ended, when the local RunningEmulator is already destroyed,
  // so closing must succeed without it. The session is closed before the base class tears down its
  // own state.
  void TearDown() override {
    // A test that never got a session has nothing to close.
    if (vi_ != VI_NULL) {
      EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    }
    IvicTest::TearDown();
  }
  void Open(RunningEmulator& emulator, const std::string& options = "") {
    vi_ = OpenSession(emulator.resource(), options);
    // Drops whatever opening the session sent, so that commands() lists only what the test's own
    // calls caused. Without it the exact comparisons below would also see the opening traffic.
    emulator->clear_received();
  }
  ViSession vi_ = VI_NULL;
};

TEST_F(MethodFunctionsOnEmulator, DirectFunctionsSendTheirCommandAndReadTheirReplies) {
  RunningEmulator emulator;
  Open(emulator);
  EXPECT_EQ(vatolbo_Reactives(vi_, 1.5, 2, 3), VI_SUCCESS);
  // The state is given as 2 and goes out as 1: any nonzero ViBoolean counts as true. Channel B is
  // sent as the number 1.
  EXPECT_EQ(vatolbo_VoltageExtInpVProgState(vi_, VATOLBO_VAL_CHANNEL_B, 2), VI_SUCCESS);
  // 7 is neither VI_TRUE nor VI_FALSE, so the check below proves that the query wrote its output.
  ViBoolean on = 7;
  EXPECT_EQ(vatolbo_QueryVoltageExtInpVProgState(vi_, VATOLBO_VAL_CHANNEL_B, &on), VI_SUCCESS);
  EXPECT_EQ(on, VI_TRUE);
  // Each call makes one message. The three reactances travel together, joined by semicolons, with
  // phases 1 to 3 addressed as (@1) to (@3).
  EXPECT_EQ(emulator.commands(), (Commands{"OUTP:IMP:REAC 1.5,(@1);REAC 2,(@2);REAC 3,(@3)",
                                           "VOLT:EXT:INP:VPR:STAT 1,1", "VOLT:EXT:INP:VPR:STAT? 1"}));
}

// A ViBoolean of 2 is true (the member itself refuses a VARIANT_BOOL of
// 2); the measurement group is sent as nothing; the range, the phase names
// and the range capabilities answer without the instrument.
TEST_F(MethodFunctionsOnEmulator, ClassRootFunctionsSendTheirCommands) {
  RunningEmulator emulator;
  Open(emulator);
  EXPECT_EQ(vatolbo_ConfigureFrequency(vi_, 50), VI_SUCCESS);
  EXPECT_EQ(vatolbo_ConfigureFrequencyRange(vi_, 400), VI_SUCCESS);
  // The delay is sent with three decimals, so 12.3456789 becomes 12.346. The switch and the delay
  // share one message.
  EXPECT_EQ(vatolbo_ConfigureExternalSync(vi_, 2, 12.3456789), VI_SUCCESS) << TakeError(vi_).text;
  EXPECT_EQ(vatolbo_InitiateMeasurement(vi_, -1), VI_SUCCESS);
  ViChar name[16] = {};
  EXPECT_EQ(vatolbo_GetOutputPhaseName(vi_, 2, sizeof name, name), VI_SUCCESS);
  EXPECT_STREQ(name, "OutputPhase2");
  ViReal64 low = 0;
  ViReal64 high = 0;
  EXPECT_EQ(vatolbo_QueryFrequencyRangeCapabilities(vi_, 5, &low, &high), VI_SUCCESS);
  EXPECT_EQ(high, 5000.0);
  ViReal64 range = 0;
  // The range of 400 was accepted with VI_SUCCESS above, yet 5000 is read back. The simulated
  // session in the test before this class returns the 400 it was given.
  EXPECT_EQ(vatolbo_GetAttributeViReal64(vi_, VI_NULL, VATOLBO_ATTR_FREQUENCY_RANGE, &range), VI_SUCCESS);
  EXPECT_EQ(range, 5000.0) << "a range put is dropped outside simulation";
  ViReal64 frequency = 0;
  EXPECT_EQ(vatolbo_GetAttributeViReal64(vi_, VI_NULL, VATOLBO_ATTR_FREQUENCY, &frequency), VI_SUCCESS);
  EXPECT_EQ(frequency, 50);
  // Four messages for the calls above: the range, the phase name and the capabilities leave no
  // entry, while reading the frequency attribute does ask the instrument with "FREQ?".
  EXPECT_EQ(emulator.commands(), (Commands{"FREQ 50", "FREQ:SYNC 1;SYNC:PHAS:DEL 12.346", "INIT:ACQ", "FREQ?"}));
  // Read from the emulator's own settings, which shows that the second half of the joined message
  // was understood and not just received.
  EXPECT_EQ(emulator->setting("FREQ:SYNC:PHAS:DEL", 0), "12.346");
}

TEST_F(MethodFunctionsOnEmulator, AnArrayOutputIsCutToTheBufferAndANullArrayFailsAfterTheCall) {
  RunningEmulator emulator;
  Open(emulator);
  // The array has four elements but the call is told three, so the last -1 shows a write past the
  // stated size.
  ViReal64 harmonics[4] = {-1, -1, -1, -1};
  ViInt32 actual = 99;
  EXPECT_EQ(vatolbo_FetchArray(vi_, "OutputPhase2", VATOLBO_VAL_HARM_ITEM_VOLTAGE_AMPLITUDE, 3, harmonics, &actual),
            VI_SUCCESS);
  // The count is the number of values handed over, here limited by the buffer.
  EXPECT_EQ(actual, 3);
  EXPECT_EQ(harmonics[0], 100.1);
  EXPECT_EQ(harmonics[2], 0.2);
  EXPECT_EQ(harmonics[3], -1);

  actual = 99;
  // A null array with a nonzero size is not caught up front like a null count pointer. The query
  // goes out first and copying the result then fails, which is why the command list below holds
  // the same query twice. The count keeps its 99.
  EXPECT_EQ(Hex(vatolbo_FetchArray(vi_, "OutputPhase2", VATOLBO_VAL_HARM_ITEM_VOLTAGE_AMPLITUDE, 3, nullptr, &actual)),
            Hex(INT32_MIN));
  EXPECT_EQ(actual, 99);
  const RecordedError recorded = TakeError(vi_);
  EXPECT_EQ(Hex(recorded.status), Hex(INT32_MIN));
  EXPECT_EQ(recorded.text, "Parameter Values is VI_NULL: the result could not be handed out.");
  EXPECT_EQ(emulator.commands(), (Commands{"FETC:ARR:VOLT:HARM? (@2)", "FETC:ARR:VOLT:HARM? (@2)"}));

  // A buffer size of 0 is valid: the call succeeds, hands over nothing and reports 0.
  EXPECT_EQ(vatolbo_FetchArray(vi_, "OutputPhase1", VATOLBO_VAL_HARM_ITEM_VOLTAGE_AMPLITUDE, 0, harmonics, &actual),
            VI_SUCCESS);
  EXPECT_EQ(actual, 0);
}

TEST_F(MethodFunctionsOnEmulator, AFirstItemFunctionUsesTheFirstNameAndSendsNothingWhenAnyNameFails) {
  RunningEmulator emulator;
  Open(emulator);
  ViReal64 harmonics[4];
  ViInt32 actual = 0;
  // Two names are given, but the query goes out for OutputPhase2 alone, the first in the list and
  // not the lowest phase.
  EXPECT_EQ(vatolbo_FetchArray(vi_, "OutputPhase2,OutputPhase1", 0, 4, harmonics, &actual), VI_SUCCESS);
  EXPECT_EQ(emulator.commands(), (Commands{"FETC:ARR:CURR:HARM? (@2)"}));
  emulator->clear_received();

  // The first row starts with a valid name and still fails on the second, so the whole list is
  // checked before the first name is used. The second row is a range, which this function refuses
  // although ConfigureVoltageLevel accepts one, as the simulated test shows.
  const struct {
    const char* selector;
    ViStatus status;
  } refused[] = {
      {"OutputPhase1,OutputPhase9", VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER},
      {"OutputPhase1-OutputPhase2", VATOLBO_ERROR_BADLY_FORMED_SELECTOR},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.selector);
    // Set again for each row, so that a refused call writing to the count would be seen.
    actual = 42;
    EXPECT_EQ(Hex(vatolbo_FetchArray(vi_, c.selector, 0, 4, harmonics, &actual)), Hex(c.status));
    EXPECT_EQ(actual, 42);
    EXPECT_EQ(TakeError(vi_).status, c.status);
  }
  EXPECT_EQ(emulator.commands(), Commands{});
}

TEST_F(MethodFunctionsOnEmulator, AnAllItemFunctionGoesInSelectorOrderAndStopsAtTheFirstFailingItem) {
  // The callback must be in the options before the emulator is built, but it needs the emulator
  // itself. The pointer breaks that circle: it starts null and is filled in after construction.
  // Being atomic, it can be read from another thread than the one that sets it.
  std::atomic<vatolbo::emulator::Emulator*> target{nullptr};
  EmulatorOptions options;
  options.on_message = [&target](int, std::string_view message) {
    // Only the edit of step 7 sets an event status. The comma ends the number, so a step such as
    // 70 would not match.
    if (message.starts_with("PROG:EDIT:VOLT 7,")) target.load()->set_event_status(0x20);
  };
  RunningEmulator emulator(options);
  // Must come before the edit of step 7 is sent, as the callback uses the pointer without a null
  // check.
  target = &emulator.control();
  // With this option the driver sends "*ESR?" after each edit, and that is how it learns that step
  // 7 failed. The tests that open without it list no such query.
  Open(emulator, "QueryInstrStatus=true");

  // Step 3 is edited before step 1 because the selector names it first; the items are not sorted
  // by number.
  EXPECT_EQ(vatolbo_EditVolt(vi_, "Step3,Step1", 50, VATOLBO_VAL_PHASE_V), VI_SUCCESS);
  EXPECT_EQ(emulator.commands(), (Commands{"PROG:EDIT:VOLT 3,50,(@2)", "*ESR?", "PROG:EDIT:VOLT 1,50,(@2)", "*ESR?"}));
  emulator->clear_received();

  // The range covers steps 6, 7 and 8. Step 6 goes through, step 7 reports its status and the call
  // ends there, so step 6 stays edited and no command for step 8 is sent.
  EXPECT_EQ(Hex(vatolbo_EditVolt(vi_, "Step6-Step8", 60, VATOLBO_VAL_PHASE_U)), Hex(VATOLBO_ERROR_INSTRUMENT_STATUS));
  EXPECT_EQ(emulator.commands(),
            (Commands{"PROG:EDIT:VOLT 6,60,(@1)", "*ESR?", "PROG:EDIT:VOLT 7,60,(@1)", "*ESR?"}));
  EXPECT_EQ(TakeError(vi_).status, VATOLBO_ERROR_INSTRUMENT_STATUS);
  emulator->clear_received();

  // An unknown name anywhere in the list: nothing is sent.
  EXPECT_EQ(Hex(vatolbo_EditVolt(vi_, "Step1,Step600", 60, VATOLBO_VAL_PHASE_U)),
            Hex(VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER));
  // Step1 is valid and comes first, but it is not edited either: all names are resolved before the
  // first command goes out.
  EXPECT_EQ(emulator.commands(), Commands{});
}

TEST_F(MethodFunctionsOnEmulator, FirstItemOutputsAreConvertedForC) {
  RunningEmulator emulator;
  Open(emulator);
  // The enable flag of 5 is sent as 1, as the command checked below shows, and comes back as
  // VI_TRUE.
  EXPECT_EQ(vatolbo_EditJump(vi_, "Step4", 5, 12, 3), VI_SUCCESS);
  ViBoolean enable = 0;
  ViInt64 jumpStep = 0;
  ViInt64 count = 0;
  EXPECT_EQ(vatolbo_QueryEditJump(vi_, "Step4", &enable, &jumpStep, &count), VI_SUCCESS);
  EXPECT_EQ(enable, VI_TRUE);
  EXPECT_EQ(jumpStep, 12);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(emulator.commands().front(), "PROG:EDIT:JUMP 4,1,12,3");

  // An enum array: three ramps, cut to a buffer of two.
  EXPECT_EQ(vatolbo_EditPhaseRamp(vi_, "Step4", VATOLBO_VAL_RAMP_LEADING, VATOLBO_VAL_RAMP_OFF,
                                  VATOLBO_VAL_RAMP_LAGGING),
            VI_SUCCESS);
  // One element more than the size passed, so that the -1 in the last place shows the third ramp
  // was dropped and not written past the end.
  ViInt32 ramps[3] = {-1, -1, -1};
  ViInt32 actual = 0;
  EXPECT_EQ(vatolbo_QueryEditPhaseRamp(vi_, "Step4", 2, ramps, &actual), VI_SUCCESS) << TakeError(vi_).text;
  EXPECT_EQ(actual, 2);
  EXPECT_EQ(ramps[0], VATOLBO_VAL_RAMP_LEADING);
  EXPECT_EQ(ramps[1], VATOLBO_VAL_RAMP_OFF);
  EXPECT_EQ(ramps[2], -1);
}

TEST_F(MethodFunctionsOnEmulator, ViWriteSendsExactBytesAndViReadGivesAtMostItsCount) {
  RunningEmulator emulator;
  Open(emulator);
  const std::string query = "*IDN?\n";
  std::vector<ViByte> bytes(query.begin(), query.end());
  ViInt64 written = -1;
  EXPECT_EQ(vatolbo_viWrite(vi_, static_cast<ViInt64>(bytes.size()), bytes.data(), &written), VI_SUCCESS);
  EXPECT_EQ(written, static_cast<ViInt64>(bytes.size()));

  // No bytes is an empty write, not a missing buffer.
  ViInt64 none = -1;
  // The buffer pointer is valid here and only the count is 0. The call succeeds and writes 0 over
  // the -1. It also adds no command, since the list checked further down holds just the one query.
  EXPECT_EQ(vatolbo_viWrite(vi_, 0, bytes.data(), &none), VI_SUCCESS) << TakeError(vi_).text;
  EXPECT_EQ(none, 0);

  // Pieces of five bytes, each but the last ended by the count; the last
  // one, ended by the termination character, holds one to five.
  std::string reply;
  ViByte part[5];
  ViInt64 got = -1;
  // Starts as the status for a read ended by its count, so that the loop is entered. The loop goes
  // on while reads end that way and stops at VI_SUCCESS, which means the termination character was
  // reached.
  ViStatus status = VI_SUCCESS_MAX_CNT;
  // The guard ends the loop after 40 pieces, or 200 bytes, so a reply that never terminates fails
  // the status check below instead of hanging the test.
  for (int guard = 0; guard < 40 && status == VI_SUCCESS_MAX_CNT; ++guard) {
    status = vatolbo_viRead(vi_, 5, part, &got);
    ASSERT_GE(status, 0) << TakeError(vi_).text;
    if (status == VI_SUCCESS_MAX_CNT) {
      ASSERT_EQ(got, 5);
    } else {
      // A last piece of exactly 5 is allowed: when the line feed is its fifth byte, the
      // termination character decides the status and not the full count.
      ASSERT_GE(got, 1);
      ASSERT_LE(got, 5);
      ASSERT_EQ(part[got - 1], '\n');
    }
    reply.append(part, part + got);
  }
  EXPECT_EQ(status, VI_SUCCESS);
  EXPECT_EQ(reply.back(), '\n');
  EXPECT_EQ(emulator.commands(), Commands{"*IDN?"});  // the rest came from what the session held
  // More than 10 bytes means at least three pieces of five, so the loop above really did continue
  // a reply over several reads.
  EXPECT_GT(reply.size(), 10u) << reply;

  // A write drops what a read left: the next read answers the new query.
  EXPECT_EQ(vatolbo_viWrite(vi_, static_cast<ViInt64>(bytes.size()), bytes.data(), &written), VI_SUCCESS);
  // Takes three bytes and leaves the rest of this reply waiting, which is what the next write has
  // to drop.
  EXPECT_EQ(vatolbo_viRead(vi_, 3, part, &got), VI_SUCCESS_MAX_CNT);
  EXPECT_EQ(vatolbo_viWrite(vi_, static_cast<ViInt64>(bytes.size()), bytes.data(), &written), VI_SUCCESS);
  ViByte whole[256];
  EXPECT_EQ(vatolbo_viRead(vi_, sizeof whole, whole, &got), VI_SUCCESS);
  // Equality with the reply put together from pieces shows two things: no leftover bytes stand in
  // front, and reading in one go gives the same bytes as reading in parts.
  EXPECT_EQ(std::string(whole, whole + got), reply);

  // A reply read into no buffer: the generic failure, with its cause.
  EXPECT_EQ(vatolbo_viWrite(vi_, static_cast<ViInt64>(bytes.size()), bytes.data(), &written), VI_SUCCESS);
  got = -1;
  // The count pointer is valid, so the check made up front passes and the failure comes when the
  // bytes are handed out. The count is set to 0 here, while FetchArray leaves its count untouched
  // when its array is null.
  EXPECT_EQ(Hex(vatolbo_viRead(vi_, 5, nullptr, &got)), Hex(INT32_MIN));
  EXPECT_EQ(got, 0);
  const RecordedError recorded = TakeError(vi_);
  EXPECT_EQ(Hex(recorded.status), Hex(INT32_MIN));
  EXPECT_EQ(recorded.text, "Parameter Buffer is VI_NULL: the result could not be handed out.");
}

}  // namespace
