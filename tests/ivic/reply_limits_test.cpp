// The C functions against replies that never end or claim more than a
// buffer or a limit takes, through a real socket: an array output stores no
// more than its buffer while the rest of a list goes by, a block header past
// the limit and a text past the limit are refused at once, and the session
// serves the next call.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "format/read_bounds.h"
#include "include/vatolbo.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/heap_growth.h"

namespace {

namespace fault = vatolbo::emulator::fault;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int64_t kMiB = int64_t{1} << 20;

class ReplyLimits : public SessionOnEmulator {
 protected:
  void SetUp() override {
    SessionOnEmulator::SetUp();
    ASSERT_EQ(vatolbo_ConfigureFrequency(vi_, 50), VI_SUCCESS);
  }
  void SetTimeout(ViInt32 milliseconds) {
    ASSERT_EQ(vatolbo_SetAttributeViInt32(vi_, "", VATOLBO_ATTR_IO_TIMEOUT, milliseconds), VI_SUCCESS);
  }
  // Runs `call`, with its time and the most the heap rose meanwhile.
  void Measure(const std::function<void()>& call) {
    const Clock::time_point start = Clock::now();
    heapGrowth = vatolbo::test::PeakHeapGrowthDuring(call);
    took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  }
  // The next query is answered with its own reply.
  void ExpectTheSessionServesTheNextCall() {
    emulator_->clear_faults();
    ViReal64 frequency = 0;
    EXPECT_EQ(vatolbo_GetAttributeViReal64(vi_, "", VATOLBO_ATTR_FREQUENCY, &frequency), VI_SUCCESS)
        << TakeError(vi_).text;
    EXPECT_EQ(frequency, 50);
  }

  int64_t heapGrowth = 0;
  milliseconds took{0};
};

// An array function of 64 elements, with the command header its list
// answers.
struct ArrayCall {
  const char* function;
  const char* header;
  std::function<ViStatus(ViSession, ViReal64*, ViInt32*)> call;
};

std::vector<ArrayCall> ArrayCalls() {
  return {
      {"QueryReactives", "OUTP:IMP:REAC?",
       [](ViSession vi, ViReal64* values, ViInt32* n) { return vatolbo_QueryReactives(vi, 64, values, n); }},
      {"Fetch", "FETC:CURR:AC?",
       [](ViSession vi, ViReal64* values, ViInt32* n) {
         return vatolbo_Fetch(vi, "OutputPhase1", VATOLBO_VAL_MEAS_ITEM_CURRENT_AC, 64, values, n);
       }},
      {"FetchMeasurementArray", "FETC:ARR:CURR:HARM:PHAS?",
       [](ViSession vi, ViReal64* values, ViInt32* n) {
         return vatolbo_FetchMeasurementArray(vi, "OutputPhase1", 0, 64, values, n);
       }},
  };
}

// A list that never ends ends the call by its timeout (the bound leaves
// room for a loaded machine, well before the list's minute), and nothing
// beyond the 64 elements the buffer takes is stored on the way.
TEST_F(ReplyLimits, AnArrayOutputOfAnEndlessListStoresNoMoreThanItsBuffer) {
  SetTimeout(1500);
  for (const ArrayCall& c : ArrayCalls()) {
    SCOPED_TRACE(c.function);
    emulator_->add_fault(fault::repeated_stream(c.header, "", "1,", milliseconds(60000)));
    ViReal64 values[65] = {};
    ViInt32 actual = -1;
    ViStatus status = VI_SUCCESS;
    Measure([&] { status = c.call(vi_, values, &actual); });
    EXPECT_EQ(Hex(status), Hex(VATOLBO_ERROR_IO_TIMEOUT)) << TakeError(vi_).text;
    EXPECT_LT(took, milliseconds(8000));
    EXPECT_LT(heapGrowth, 4 * kMiB);
    ExpectTheSessionServesTheNextCall();
  }
}

// A long list that ends: the first 64 elements are handed over with the
// status of a list that fits, and only they were stored.
TEST_F(ReplyLimits, AnArrayOutputOfALongListTakesItsFirstElementsOnly) {
  constexpr size_t kElements = 4000000;
  SetTimeout(60000);  // bounds checked on bytes: a deadline no loaded machine misses
  for (const ArrayCall& c : ArrayCalls()) {
    SCOPED_TRACE(c.function);
    emulator_->add_fault(fault::repeated_reply(c.header, "7", ",1", kElements - 1));
    ViReal64 values[65];
    std::fill(std::begin(values), std::end(values), -1.0);
    ViInt32 actual = -1;
    ViStatus status = VATOLBO_ERROR_IO_TIMEOUT;
    Measure([&] { status = c.call(vi_, values, &actual); });
    EXPECT_EQ(Hex(status), Hex(VI_SUCCESS)) << TakeError(vi_).text;
    EXPECT_EQ(actual, 64);
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[63], 1);
    EXPECT_EQ(values[64], -1);
    EXPECT_LT(heapGrowth, 4 * kMiB);  // the whole list as doubles is 32 MB
    ExpectTheSessionServesTheNextCall();
  }
}

// Elements past the buffer are still read as numbers: a garbled one fails
// the call as it always did.
TEST_F(ReplyLimits, AGarbledElementPastTheBufferStillFailsTheCall) {
  emulator_->add_fault(fault::raw_reply("OUTP:IMP:REAC?", "1,2,3,x\n"));
  ViReal64 values[2] = {};
  ViInt32 actual = -1;
  EXPECT_NE(vatolbo_QueryReactives(vi_, 2, values, &actual), VI_SUCCESS);
  EXPECT_NE(TakeError(vi_).text.find("Unexpected response"), std::string::npos);
  ExpectTheSessionServesTheNextCall();
}

// A block header that states more than the limit, with data and no end
// after it, is refused as soon as its digits are in, not after the
// transfer's 10 s timeout (the bound leaves room for a loaded machine).
TEST_F(ReplyLimits, AUserDataBlockHeaderPastTheLimitIsRefusedAtOnce) {
  emulator_->add_fault(fault::raw_reply(":WAVE:DATA:ARB?", "#9999999999" + std::string(16, '\x01')));
  ViInt16 block[8] = {};
  ViInt32 actual = -1;
  ViStatus status = VI_SUCCESS;
  Measure([&] { status = vatolbo_QueryUserData(vi_, "Bank1", 8, block, &actual); });
  EXPECT_LT(status, 0);
  EXPECT_LT(took, milliseconds(4000));
  EXPECT_LT(heapGrowth, kMiB);  // no room taken for what the header states
  EXPECT_NE(TakeError(vi_).text.find("Unexpected response"), std::string::npos);
  EXPECT_EQ(actual, -1);
  ExpectTheSessionServesTheNextCall();
}

// The text of an error query stops at the text limit (narrowed here to
// 1 MiB), at once, whatever the timeout: the reply does not end.
TEST_F(ReplyLimits, AnErrorQueryTextStopsAtTheTextLimit) {
  SetTimeout(20000);
  const read_bounds::CNarrowedLimits narrowed({.textBytes = kMiB});
  emulator_->add_fault(fault::repeated_stream(":SYST:ERR?", "-100,\"", "abc", milliseconds(60000)));
  ViInt32 code = 0;
  ViChar message[256] = {};
  ViStatus status = VI_SUCCESS;
  Measure([&] { status = vatolbo_error_query(vi_, &code, message); });
  EXPECT_EQ(Hex(status), Hex(VATOLBO_ERROR_UNEXPECTED_RESPONSE));
  EXPECT_LT(took, milliseconds(8000));
  EXPECT_LT(heapGrowth, 8 * kMiB);
  ExpectTheSessionServesTheNextCall();
}

// Under the real limit an endless text ends with the timeout (the bound
// leaves room for a loaded machine), and storage grows only with what came
// in that time.
TEST_F(ReplyLimits, AnEndlessErrorQueryTextEndsWithTheTimeout) {
  SetTimeout(500);
  emulator_->add_fault(fault::repeated_stream(":SYST:ERR?", "-100,\"", "abc", milliseconds(60000)));
  ViInt32 code = 0;
  ViChar message[256] = {};
  ViStatus status = VI_SUCCESS;
  Measure([&] { status = vatolbo_error_query(vi_, &code, message); });
  EXPECT_LT(status, 0);
  EXPECT_LT(took, milliseconds(6000));
  EXPECT_LT(heapGrowth, 2 * read_bounds::kMaxTextBytes);
  ExpectTheSessionServesTheNextCall();
}

// The state word goes into its 16 bytes: an endless word is refused at its
// 16th character, well before the timeout, and nothing of it is stored
// past them.
TEST_F(ReplyLimits, AnEndlessSimulationStateWordIsRefusedAtOnce) {
  SetTimeout(10000);
  emulator_->add_fault(fault::repeated_stream(":SIM:EXEC?", "", "RUN", milliseconds(60000)));
  ViInt32 state = 7;
  ViInt32 loop = -1;
  ViStatus status = VI_SUCCESS;
  Measure([&] { status = vatolbo_QueryExecutionState2(vi_, &state, &loop); });
  EXPECT_LT(status, 0);
  EXPECT_LT(took, milliseconds(4000));
  EXPECT_LT(heapGrowth, kMiB);
  EXPECT_NE(TakeError(vi_).text.find("Unexpected response"), std::string::npos);
  EXPECT_EQ(state, 7);
  EXPECT_EQ(loop, -1);
  ExpectTheSessionServesTheNextCall();
}

}  // namespace
