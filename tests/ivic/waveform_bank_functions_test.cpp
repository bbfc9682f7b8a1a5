// The waveform-bank functions of the C API: the bank resolver, the block
// functions' 16-bit arrays, the bank attributes, simulated and against the
// instrument emulator through a real socket.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "include/vatolbo.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using vatolbo::test::RunningEmulator;
using Commands = std::vector<std::string>;
using namespace std::string_literals;

using WaveformBankFunctions = IvicTest;

// The calls pass VI_NULL as the session, so the parameter error has to come before any complaint
// about the session, and its text is read back from VI_NULL too.
TEST_F(WaveformBankFunctions, NullOutputsAndNegativeSizesAreRefusedBeforeTheDriver) {
  ViInt16 block[2] = {};
  const struct {
    // Wrapping each call lets functions with different parameters share one table; the lambdas
    // hold block by reference, which outlives them here.
    std::function<ViStatus()> call;
    const char* text;
  } cases[] = {
      {[&] { return vatolbo_QueryDataPoint(VI_NULL, "Bank0", 1, nullptr); }, "Parameter Data is VI_NULL."},
      {[&] { return vatolbo_QueryIECPClip(VI_NULL, "Bank0", nullptr); }, "Parameter PClip is VI_NULL."},
      {[&] { return vatolbo_QueryPeakClip(VI_NULL, "Bank0", nullptr); }, "Parameter CrestFactor is VI_NULL."},
      {[&] { return vatolbo_QueryUserData(VI_NULL, "Bank0", 2, block, nullptr); },
       "Parameter BlockActualSize is VI_NULL."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Hex(c.call()), Hex(VATOLBO_ERROR_NULL_POINTER));
    EXPECT_EQ(TakeError(VI_NULL).text, c.text);
  }
  // The array is valid, so the size alone causes the refusal.
  EXPECT_EQ(Hex(vatolbo_ConfigureUserData(VI_NULL, "Bank0", -1, block)), Hex(VATOLBO_ERROR_INVALID_VALUE));
  EXPECT_EQ(TakeError(VI_NULL).text,
            "Invalid value '-1' for function 'vatolbo_ConfigureUserData', parameter 'BlockSize'.");
  // A value no call would leave by chance: the refused query must not write its output.
  ViInt32 actual = 5;
  EXPECT_EQ(Hex(vatolbo_QueryUserData(VI_NULL, "Bank0", -2, block, &actual)),
            Hex(VATOLBO_ERROR_INVALID_VALUE));
  EXPECT_EQ(TakeError(VI_NULL).text,
            "Invalid value '-2' for function 'vatolbo_QueryUserData', parameter 'BlockBufferSize'.");
  EXPECT_EQ(actual, 5);
}

// Bank names count from 0 but the index of GetWaveformBankName counts from 1, so index 257 gives
// Bank256, the last of 257 banks.
TEST_F(WaveformBankFunctions, SimulatedBanksAnswerTheirNamesAndOneZero) {
  const ViSession vi = OpenSimulated();
  ViChar name[16] = {};
  EXPECT_EQ(vatolbo_GetWaveformBankName(vi, 257, sizeof name, name), VI_SUCCESS);
  EXPECT_STREQ(name, "Bank256");
  ViInt32 count = 0;
  EXPECT_EQ(vatolbo_GetAttributeViInt32(vi, VI_NULL, VATOLBO_ATTR_WAVEFORM_BANK_COUNT, &count), VI_SUCCESS);
  EXPECT_EQ(count, 257);

  // The simulated write is accepted for the whole range but not kept: the query reports one
  // element, a zero. It overwrites the 4, while the 5 behind it shows that elements past the
  // actual size stay untouched.
  ViInt16 block[3] = {4, 5, 6};
  EXPECT_EQ(vatolbo_ConfigureUserData(vi, "Bank0-Bank256", 3, block), VI_SUCCESS);
  ViInt32 actual = -1;
  EXPECT_EQ(vatolbo_QueryUserData(vi, "Bank3", 3, block, &actual), VI_SUCCESS);
  EXPECT_EQ(actual, 1);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[1], 5);

  // In simulation the type query fails, and the 9 shows its output is left alone.
  ViInt32 type = 9;
  EXPECT_EQ(Hex(vatolbo_GetDataType(vi, "Bank3", &type)), Hex(VATOLBO_ERROR_NOT_INITIALIZED));
  EXPECT_EQ(type, 9);
  // One past the last bank, Bank256.
  EXPECT_EQ(Hex(vatolbo_ResetToSinusoid(vi, "Bank257")), Hex(VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER));
  TakeError(vi);
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// Runs the bank functions over a real session with the emulator and compares the exact commands it
// received. The emulator is a member, so it outlives the close in TearDown.
class WaveformBankFunctionsOnEmulator : public IvicTest {
 protected:
  void SetUp() override {
    IvicTest::SetUp();
    vi_ = OpenSession(emulator.resource(), "");
    // Drops what opening the session sent, so that a test counts only its own commands.
    emulator->clear_received();
  }
  void TearDown() override {
    EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    IvicTest::TearDown();
  }
  // What the emulator received once `count` messages are in.
  Commands Sent(size_t count) {
    // The result of the wait is not checked: if too few messages arrive, the shorter list fails
    // the caller's comparison and shows what did come. Clearing afterwards lets the next call
    // count from zero.
    emulator->wait_for_received(count, vatolbo::test::kEventLimit);
    Commands sent = emulator.commands();
    emulator->clear_received();
    return sent;
  }
  RunningEmulator emulator;
  ViSession vi_ = VI_NULL;
};

// Banks are sent in the order of the selector, one command each, with a number one above the name:
// Bank4 becomes 5 and Bank1 becomes 2.
TEST_F(WaveformBankFunctionsOnEmulator, BlocksGoToEveryBankNamedAndComeBackCutToTheBuffer) {
  ViInt16 block[3] = {1, 2, -1};
  EXPECT_EQ(vatolbo_ConfigureUserData(vi_, "Bank4,Bank1", 3, block), VI_SUCCESS);
  // In #16 the 1 says one length digit follows and the 6 counts the bytes: three 16-bit values,
  // high byte first, so -1 is FF FF. The s suffix is needed because the data holds zero bytes, at
  // which a plain literal would end.
  EXPECT_EQ(Sent(2), (Commands{":WAVE:DATA:ARB 5,#16\x00\x01\x00\x02\xFF\xFF"s,
                               ":WAVE:DATA:ARB 2,#16\x00\x01\x00\x02\xFF\xFF"s}));

  // The bank holds three values and the buffer two: the call still succeeds, and the actual size
  // is the number copied, not the number stored.
  ViInt16 back[2] = {};
  ViInt32 actual = 0;
  EXPECT_EQ(vatolbo_QueryUserData(vi_, "Bank1", 2, back, &actual), VI_SUCCESS);
  EXPECT_EQ(actual, 2);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[1], 2);
  ViInt32 type = -1;
  EXPECT_EQ(vatolbo_GetDataType(vi_, "Bank1", &type), VI_SUCCESS);
  EXPECT_EQ(type, VATOLBO_VAL_WAVEFORM_TYPE_ARBITARY);
  EXPECT_EQ(Sent(2), (Commands{":WAVE:DATA:ARB? 2", "WAVE:DATA:TYPE? 2"}));

  // No array: the driver refuses it and nothing is sent.
  EXPECT_EQ(Hex(vatolbo_ConfigureUserData(vi_, "Bank1", 3, nullptr)), Hex(INT32_MIN));
  EXPECT_NE(TakeError(vi_).text.find("parameter 'Block'"), std::string::npos);
  EXPECT_EQ(Sent(0), Commands{});
}

// Each setting is read back from the emulator, then all seven messages are compared in call order.
// The bank number is shifted by one but the data point index is not: Bank9 with point 3 is sent as
// 10,3. The values 1.5 and 0.25 are exact in binary, so the readings can be compared for equality.
TEST_F(WaveformBankFunctionsOnEmulator, TheOtherBankFunctionsSendTheirCommands) {
  EXPECT_EQ(vatolbo_ResetToSinusoid(vi_, "Bank0"), VI_SUCCESS);
  EXPECT_EQ(vatolbo_ConfigurePeakClip(vi_, "Bank1", 1.5), VI_SUCCESS);
  EXPECT_EQ(vatolbo_ConfigureIECPClip(vi_, "Bank2", 0.25), VI_SUCCESS);
  EXPECT_EQ(vatolbo_ConfigureDataPoint(vi_, "Bank9", 3, -100), VI_SUCCESS);
  ViReal64 crest = 0;
  ViReal64 clip = 0;
  ViReal64 data = 0;
  EXPECT_EQ(vatolbo_QueryPeakClip(vi_, "Bank1", &crest), VI_SUCCESS);
  EXPECT_EQ(vatolbo_QueryIECPClip(vi_, "Bank2", &clip), VI_SUCCESS);
  EXPECT_EQ(vatolbo_QueryDataPoint(vi_, "Bank9", 3, &data), VI_SUCCESS);
  EXPECT_EQ(crest, 1.5);
  EXPECT_EQ(clip, 0.25);
  EXPECT_EQ(data, -100);
  EXPECT_EQ(Sent(7), (Commands{"WAVE:DATA:SIN 1", "WAVE:DATA:CLIP 2,1.5", "WAVE:DATA:IECP 3,0.25",
                               "WAVE:DATA:POIN 10,3,-100", "WAVE:DATA:CLIP? 2", "WAVE:DATA:IECP? 3",
                               "WAVE:DATA:POIN? 10,3"}));
}

}  // namespace
