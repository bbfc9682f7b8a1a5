// Raw bytes through vatolbo_viWrite and vatolbo_viRead against the
// instrument: their failures come with the driver's I/O statuses and a
// text, and the next command after a fault starts on a fresh line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "include/vatolbo.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::RunningEmulator;
namespace fault = vatolbo::emulator::fault;

using DirectIoOnEmulator = IvicTest;

std::string Query(ViSession vi, const std::string& command) {
  std::vector<ViByte> bytes(command.begin(), command.end());
  ViInt64 count = 0;
  EXPECT_EQ(vatolbo_viWrite(vi, static_cast<ViInt64>(bytes.size()), bytes.data(), &count), VI_SUCCESS);
  ViByte reply[256] = {};
  EXPECT_EQ(vatolbo_viRead(vi, sizeof reply, reply, &count), VI_SUCCESS);
  return std::string(reinterpret_cast<const char*>(reply), static_cast<size_t>(count));
}

TEST_F(DirectIoOnEmulator, AWriteThatTimesOutIsTheIoTimeoutWithItsTextAndTheNextCommandIsAnswered) {
  RunningEmulator emulator;
  const ViSession vi = OpenSession(emulator.resource(), "");
  ASSERT_NE(vi, VI_NULL);
  ASSERT_EQ(vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, 300), VI_SUCCESS);
  emulator->add_fault(fault::stop_reading("*WAI"));
  std::vector<ViByte> stall{'*', 'W', 'A', 'I', '\n'};
  ViInt64 count = -1;
  ASSERT_EQ(vatolbo_viWrite(vi, static_cast<ViInt64>(stall.size()), stall.data(), &count), VI_SUCCESS);
  ASSERT_TRUE(emulator->wait_for_received(1, 2s));

  std::vector<ViByte> big(std::size_t{64} << 20, 'x');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Hex(vatolbo_viWrite(vi, static_cast<ViInt64>(big.size()), big.data(), &count)),
            Hex(VATOLBO_ERROR_IO_TIMEOUT));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  const RecordedError error = TakeError(vi);
  EXPECT_EQ(Hex(error.status), Hex(VATOLBO_ERROR_IO_TIMEOUT));
  EXPECT_NE(error.text.find("timeout"), std::string::npos) << error.text;

  emulator->resume_reading();
  EXPECT_EQ(Query(vi, "*OPC?\n"), "1\n");
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

TEST_F(DirectIoOnEmulator, AReadThatTimesOutIsTheIoTimeoutAndTheLateReplyNeverAnswersTheNextQuery) {
  RunningEmulator emulator;
  const ViSession vi = OpenSession(emulator.resource(), "");
  ASSERT_NE(vi, VI_NULL);
  ASSERT_EQ(vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, 200), VI_SUCCESS);
  emulator->add_fault(fault::raw_reply("*OPC?", "LATE\n"));
  emulator->add_fault(fault::delay("*OPC?", 400ms));

  std::vector<ViByte> command{'*', 'O', 'P', 'C', '?', '\n'};
  ViInt64 count = -1;
  ASSERT_EQ(vatolbo_viWrite(vi, static_cast<ViInt64>(command.size()), command.data(), &count), VI_SUCCESS);
  ViByte reply[64] = {};
  EXPECT_EQ(Hex(vatolbo_viRead(vi, sizeof reply, reply, &count)), Hex(VATOLBO_ERROR_IO_TIMEOUT));
  EXPECT_FALSE(TakeError(vi).text.empty());

  std::this_thread::sleep_for(400ms);  // the late reply reached the old connection
  EXPECT_EQ(Query(vi, "*OPC?\n"), "1\n");
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

}  // namespace
