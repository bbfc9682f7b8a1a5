// Values read through the C functions from an instrument of the tests' own:
// a reply that ends before every value of its read is refused, and 64-bit
// integers read back to the ends of their range.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "include/vatolbo.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/line_peer.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::LinePeer;
using Piece = LinePeer::Piece;

class ReplyValues : public IvicTest {
 protected:
  // Every query but the common ones ("*IDN?", "*ESR?") is answered by
  // `reply_`; "PROG:STEP:END <n>" makes "<n>\n" that reply.
  void SetUp() override {
    IvicTest::SetUp();
    peer_ = std::make_unique<LinePeer>([this](std::string_view line) -> std::vector<Piece> {
      std::lock_guard<std::mutex> lock(mutex_);
      constexpr std::string_view kEndPosition = "PROG:STEP:END ";
      if (line.starts_with(kEndPosition)) {
        reply_ = std::string(line.substr(kEndPosition.size())) + "\n";
        return {};
      }
      if (line.starts_with("*") || line.find('?') == std::string_view::npos) return LinePeer::Usual(line);
      return {{0ms, reply_}};
    });
    vi_ = OpenSession(peer_->resource(), "");
    ASSERT_EQ(vatolbo_SetAttributeViInt32(vi_, "", VATOLBO_ATTR_IO_TIMEOUT, 2000), VI_SUCCESS);
  }
  void TearDown() override {
    if (vi_ != VI_NULL) {
      EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    }
    peer_.reset();
    IvicTest::TearDown();
  }
  void Answer(std::string reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    reply_ = std::move(reply);
  }

  std::unique_ptr<LinePeer> peer_;
  ViSession vi_ = VI_NULL;

 private:
  std::mutex mutex_;
  std::string reply_ = "0\n";
};

// "%lf;%lf" read from a reply with fewer values than the read has
// conversions is refused as a garbled reply is; the session answers the
// next query as before.
TEST_F(ReplyValues, AReplyThatEndsBeforeEveryValueIsAnUnexpectedResponse) {
  using MinMax = ViStatus (*)(ViSession, ViReal64*, ViReal64*);
  struct Case {
    const char* name;
    MinMax query;
    const char* reply;
    bool refused;
    ViReal64 max;  // on success
  };
  const Case cases[] = {
      {"VoltageLevel", vatolbo_QueryVoltageLevelMinMax, "31261\n", true, 0},
      {"Frequency", vatolbo_QueryFrequencyMinMax, "31261\n", true, 0},
      {"Frequency", vatolbo_QueryFrequencyMinMax, "45;\n", true, 0},
      {"CurrentLimit", vatolbo_QueryCurrentLimitMinMax, "0.5\n", true, 0},
      {"Reals", vatolbo_QueryRealsMinMax, "1e3;\n", true, 0},
      {"VoltageLevel", vatolbo_QueryVoltageLevelMinMax, "0;x\n", true, 0},  // garbled
      {"VoltageLevel", vatolbo_QueryVoltageLevelMinMax, "0;300\n", false, 300},
      {"Frequency", vatolbo_QueryFrequencyMinMax, "40;500;\n", false, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on \"" + c.reply + "\"");
    Answer(c.reply);
    ViReal64 min = -1, max = -1;
    const ViStatus status = c.query(vi_, &min, &max);
    const std::string error = TakeError(vi_).text;
    if (c.refused) {
      EXPECT_LT(status, VI_SUCCESS);
      EXPECT_NE(error.find("Unexpected response from the instrument."), std::string::npos) << error;
    } else {
      EXPECT_EQ(Hex(status), Hex(VI_SUCCESS)) << error;
      EXPECT_EQ(max, c.max);
    }
    Answer("7;8\n");
    ASSERT_EQ(vatolbo_QueryVoltageLevelMinMax(vi_, &min, &max), VI_SUCCESS) << TakeError(vi_).text;
    EXPECT_EQ(max, 8);
  }
}

// The program's execution state refused from any reply that does not read
// as "word,elapsed,repetition,step" is the unexpected response, as every
// query's is.
TEST_F(ReplyValues, AnExecutionStateThatDoesNotReadIsAnUnexpectedResponse) {
  for (const char* reply : {"1\n", "RUN,x\n", "-9.9E37\n", "WALK,1,2,3\n", "RUN,1.5\n"}) {
    SCOPED_TRACE(reply);
    Answer(reply);
    ViInt32 state = -1, repetition = -1, step = -1;
    ViReal64 elapsed = -1;
    EXPECT_EQ(Hex(vatolbo_QueryExecutionState(vi_, &state, &elapsed, &repetition, &step)),
              Hex(VATOLBO_ERROR_UNEXPECTED_RESPONSE));
    EXPECT_NE(TakeError(vi_).text.find("Unexpected response from the instrument."), std::string::npos);
  }
  Answer("PAUS,1.5,2,3\n");
  ViInt32 state = -1, repetition = -1, step = -1;
  ViReal64 elapsed = -1;
  EXPECT_EQ(vatolbo_QueryExecutionState(vi_, &state, &elapsed, &repetition, &step), VI_SUCCESS);
  EXPECT_EQ(step, 3);
}

// The value the driver wrote reads back whole, to the ends of the range;
// past them the reply is refused.
TEST_F(ReplyValues, SixtyFourBitIntegersReadBackToTheEndsOfTheirRange) {
  for (const ViInt64 value : {std::numeric_limits<ViInt64>::min(), std::numeric_limits<ViInt64>::max(),
                              ViInt64{-1}, std::numeric_limits<ViInt64>::min() + 1}) {
    SCOPED_TRACE(value);
    ASSERT_EQ(vatolbo_SetEndPosition(vi_, value), VI_SUCCESS) << TakeError(vi_).text;
    ViInt64 read = 0;
    EXPECT_EQ(Hex(vatolbo_GetEndPosition(vi_, &read)), Hex(VI_SUCCESS)) << TakeError(vi_).text;
    EXPECT_EQ(read, value);
    EXPECT_EQ(peer_->lines().back(), "PROG:STEP:END?");
  }
  for (const char* reply : {"9223372036854775808\n", "-9223372036854775809\n"}) {
    SCOPED_TRACE(reply);
    Answer(reply);
    ViInt64 read = 5;
    EXPECT_LT(vatolbo_GetEndPosition(vi_, &read), VI_SUCCESS);
    EXPECT_NE(TakeError(vi_).text.find("Unexpected response from the instrument."), std::string::npos);
  }
}

}  // namespace
