// Raw bytes through vatolbo_viWrite and vatolbo_viRead against the
// instrument: a raw write is a new command on a clean line, a raw read
// gives at most its count by the timeout, their failures come with the
// driver's I/O statuses and a text, and the next command after a fault
// starts on a fresh line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "include/vatolbo.h"
#include "ivic/driver_link.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/safearray.h"
#include "platform/visa/query_detector.h"
#include "platform/visa/visa_constants.h"
#include "status/system_interfaces.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/heap_growth.h"
#include "tests/support/outgoing_contents.h"
#include "tests/support/running_emulator.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::RunningEmulator;
namespace fault = vatolbo::emulator::fault;

using DirectIoOnEmulator = IvicTest;
using Clock = std::chrono::steady_clock;

constexpr const char* kPoint = "WAVE:DATA:POIN?";

ViStatus Write(ViSession vi, const std::string& command) {
  std::vector<ViByte> bytes(command.begin(), command.end());
  ViInt64 count = 0;
  return vatolbo_viWrite(vi, static_cast<ViInt64>(bytes.size()), bytes.data(), &count);
}

struct ReadResult {
  ViStatus status;
  std::string bytes;
};

ReadResult Read(ViSession vi, ViInt32 count) {
  std::vector<ViByte> reply(static_cast<size_t>(count) + 1);
  ViInt64 got = -1;
  const ViStatus status = vatolbo_viRead(vi, count, reply.data(), &got);
  return {status, std::string(reply.begin(), reply.begin() + std::max<ViInt64>(got, 0))};
}

std::string Query(ViSession vi, const std::string& command) {
  EXPECT_EQ(Write(vi, command), VI_SUCCESS);
  const ReadResult reply = Read(vi, 256);
  EXPECT_EQ(reply.status, VI_SUCCESS);
  return reply.bytes;
}

ViReal64 DataPoint(ViSession vi, ViReal64 point) {
  ViReal64 value = -1;
  EXPECT_EQ(vatolbo_QueryDataPoint(vi, "Bank4", point, &value), VI_SUCCESS) << TakeError(vi).text;
  return value;
}

// A session with the I/O timeout given, on an emulator that has stopped
// reading: what is written fills the line and then waits.
ViSession OpenOnStalledEmulator(RunningEmulator& emulator, ViInt32 timeoutMs) {
  const ViSession vi = OpenSession(emulator.resource(), "");
  if (vi == VI_NULL) return VI_NULL;
  EXPECT_EQ(vatolbo_SetAttributeViInt32(vi, "", VATOLBO_ATTR_IO_TIMEOUT, timeoutMs), VI_SUCCESS);
  emulator->add_fault(fault::stop_reading("*WAI"));
  EXPECT_EQ(Write(vi, "*WAI\n"), VI_SUCCESS);
  EXPECT_TRUE(emulator->wait_for_received(1, vatolbo::test::kEventLimit));
  return vi;
}

class RawExchanges : public SessionOnEmulator {
 protected:
  void SetUp() override {
    SessionOnEmulator::SetUp();
    ASSERT_NE(vi_, VI_NULL);
    ASSERT_EQ(vatolbo_SetAttributeViInt32(vi_, "", VATOLBO_ATTR_IO_TIMEOUT, 200), VI_SUCCESS);
  }
};

// A reply with a line too many: the raw query after it reads its own reply,
// though that comes later than the stale line, and so does the next call.
TEST_F(RawExchanges, ARawWriteStartsOnACleanLine) {
  emulator_->add_fault(fault::raw_reply(kPoint, "1.25\n9000001.5\n"));
  EXPECT_EQ(DataPoint(vi_, 1), 1.25);
  std::this_thread::sleep_for(50ms);
  emulator_->add_fault(fault::raw_reply(kPoint, "2.25\n"));
  emulator_->add_fault(fault::delay(kPoint, 30ms));
  EXPECT_EQ(Query(vi_, "WAVE:DATA:POIN? 4,2\n"), "2.25\n");
  emulator_->add_fault(fault::raw_reply(kPoint, "3.25\n"));
  EXPECT_EQ(DataPoint(vi_, 3), 3.25);
}

// What a raw read leaves of a message goes to the next read when no
// command comes between; the next command drops it on a new connection,
// whatever of it is here: a raw read that stopped short of its message's
// end cannot tell binary data from the message's end.
TEST_F(RawExchanges, TheRestOfARawReplyIsTheNextReadsUntilTheNextCommand) {
  emulator_->add_fault(fault::raw_reply(kPoint, "11.25\n"));
  ASSERT_EQ(Write(vi_, "WAVE:DATA:POIN? 4,11\n"), VI_SUCCESS);
  ReadResult head = Read(vi_, 3);
  EXPECT_EQ(Hex(head.status), Hex(VI_SUCCESS_MAX_CNT));
  EXPECT_EQ(head.bytes, "11.");
  const ReadResult rest = Read(vi_, 64);
  EXPECT_EQ(rest.status, VI_SUCCESS);
  EXPECT_EQ(rest.bytes, "25\n");

  struct Case {
    const char* name;
    bool restOnItsWay;
  };
  for (const Case c : {Case{"the rest here", false}, Case{"the rest on its way", true}}) {
    SCOPED_TRACE(c.name);
    emulator_->add_fault(fault::raw_reply(kPoint, "11.25\n"));
    if (c.restOnItsWay) emulator_->add_fault(fault::split_at(kPoint, 4, 500ms));
    ASSERT_EQ(Write(vi_, "WAVE:DATA:POIN? 4,11\n"), VI_SUCCESS);
    head = Read(vi_, 3);
    EXPECT_EQ(head.bytes, "11.");
    std::this_thread::sleep_for(20ms);
    const std::size_t connections = emulator_->accepted_connections();
    emulator_->add_fault(fault::raw_reply(kPoint, "12.25\n"));
    EXPECT_EQ(DataPoint(vi_, 12), 12.25);
    EXPECT_EQ(emulator_->accepted_connections(), connections + 1);
    std::this_thread::sleep_for(600ms);  // whatever was on its way came
    const ReadResult stale = Read(vi_, 64);
    EXPECT_EQ(Hex(stale.status), Hex(VATOLBO_ERROR_IO_TIMEOUT)) << stale.bytes;
    TakeError(vi_);
  }
}

// A read ends at its count at once, however long the message (well before
// the timeout, with room for a loaded machine); the whole message reads of
// the COM interface end by the timeout (tested with the session), and a
// read of no bytes reads nothing.
TEST_F(RawExchanges, ARawReadGivesAtMostItsCountAndACountOfZeroReadsNothing) {
  ASSERT_EQ(vatolbo_SetAttributeViInt32(vi_, "", VATOLBO_ATTR_IO_TIMEOUT, 10000), VI_SUCCESS);
  emulator_->add_fault(fault::stream(kPoint, 20s));
  ASSERT_EQ(Write(vi_, "WAVE:DATA:POIN? 4,1\n"), VI_SUCCESS);
  auto start = Clock::now();
  const ReadResult piece = Read(vi_, 64);
  EXPECT_LT(Clock::now() - start, 4s);
  EXPECT_EQ(Hex(piece.status), Hex(VI_SUCCESS_MAX_CNT));
  EXPECT_EQ(piece.bytes.size(), 64u);
  EXPECT_EQ(piece.bytes.find_first_not_of("0123456789"), std::string::npos) << piece.bytes;

  // The stream is cut short by the next command: a new connection.
  emulator_->add_fault(fault::raw_reply(kPoint, "5.25\n"));
  ASSERT_EQ(Write(vi_, "WAVE:DATA:POIN? 4,5\n"), VI_SUCCESS);
  start = Clock::now();
  ReadResult none = Read(vi_, 0);
  EXPECT_LT(Clock::now() - start, 4s);
  EXPECT_EQ(none.status, VI_SUCCESS);
  EXPECT_TRUE(none.bytes.empty());
  EXPECT_EQ(Read(vi_, 64).bytes, "5.25\n");
  none = Read(vi_, 0);  // nothing pending: still at once
  EXPECT_EQ(none.status, VI_SUCCESS);
}

// The IO object's reads end by their deadline while bytes keep coming, and
// hold what came once: the heap grows with the count, never several times
// it.
TEST_F(RawExchanges, TheIoObjectsReadsEndByTheirDeadlineWhileBytesKeepComing) {
  ComPtr<IUnknown> driver;
  ASSERT_EQ(GetDriverFromSession(vi_, driver.ReleaseAndGetAddressOf()), VI_SUCCESS);
  ComPtr<IVarndelTolboSystem> system;
  ASSERT_EQ(driver.As(&system), S_OK);
  ComPtr<IFormattedIO488> formatted;
  ASSERT_EQ(system->get_DirectIO(formatted.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IMessage> io;
  ASSERT_EQ(formatted->get_IO(io.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IVisaSession> visa;
  ASSERT_EQ(io.As(&visa), S_OK);
  ASSERT_EQ(visa->put_Timeout(1000), S_OK);

  constexpr LONG kCount = 1 << 26;
  for (const bool text : {false, true}) {
    SCOPED_TRACE(text ? "ReadString" : "Read");
    emulator_->add_fault(fault::stream("E1?", 60s));
    LONG written = 0;
    ASSERT_EQ(io->WriteString(BStr(u"E1?\n"), &written), S_OK);
    HRESULT hr = E_FAIL;
    SafeArray bytes;
    BStr chars;
    const auto start = Clock::now();
    const int64_t growth = vatolbo::test::PeakHeapGrowthDuring([&] {
      hr = text ? io->ReadString(kCount, chars.Receive()) : io->Read(kCount, bytes.Receive());
    });
    // A timeout of 1 s, with room for a machine other builds keep busy; a
    // read that did not end by it would go on for the stream's 60 s.
    EXPECT_LT(Clock::now() - start, 30s);
    EXPECT_TRUE(hr == VISA_E_TMO || hr == VISA_S_MAX_CNT) << std::hex << hr;
    // A text holds its characters twice as wide.
    EXPECT_LT(growth, int64_t{kCount} * (text ? 4 : 2)) << growth;
  }
  EXPECT_EQ(DataPoint(vi_, 7), 0.0);  // the next command is answered
}

TEST_F(DirectIoOnEmulator, AWriteThatTimesOutIsTheIoTimeoutWithItsTextAndTheNextCommandIsAnswered) {
  RunningEmulator emulator;
  const ViSession vi = OpenOnStalledEmulator(emulator, 300);
  ASSERT_NE(vi, VI_NULL);
  ViInt64 count = -1;

  std::vector<ViByte> big(std::size_t{64} << 20, 'x');
  const auto start = std::chrono::steady_clock::now();
  count = -7;
  EXPECT_EQ(Hex(vatolbo_viWrite(vi, static_cast<ViInt64>(big.size()), big.data(), &count)),
            Hex(VATOLBO_ERROR_IO_TIMEOUT));
  // ReturnCount holds the bytes that went out before the timeout.
  EXPECT_GT(count, 0);
  EXPECT_LT(count, static_cast<ViInt64>(big.size()));
  // A timeout of 300 ms against a peer that never reads: the write ends,
  // with room for copying 64 MiB on a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  const RecordedError error = TakeError(vi);
  EXPECT_EQ(Hex(error.status), Hex(VATOLBO_ERROR_IO_TIMEOUT));
  EXPECT_NE(error.text.find("timeout"), std::string::npos) << error.text;

  emulator->resume_reading();
  // The write cut its message: the rest, up to the line feed that ends
  // it, goes nowhere, and the next command starts on a new connection.
  std::vector<ViByte> rest{'x', '\n'};
  count = -7;
  EXPECT_EQ(Hex(vatolbo_viWrite(vi, static_cast<ViInt64>(rest.size()), rest.data(), &count)), Hex(VATOLBO_ERROR_IO));
  EXPECT_EQ(count, 0);
  EXPECT_NE(TakeError(vi).text.find("continues a message that was cut"), std::string::npos);
  EXPECT_EQ(Query(vi, "*OPC?\n"), "1\n");
  EXPECT_EQ(DataPoint(vi, 7), 0.0);
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// Text with the characters a message's scan stops at, a block header among
// them that promises more than comes.
std::string MarkedText(std::size_t size) {
  std::string text(size, 'x');
  for (std::size_t at = 0; at + 64 < text.size(); at += std::size_t{1} << 20) {
    const std::string marks = at == 0 ? "DATA:ARB 5,'a;b',\"c\";" : ";\"q\";'r',#3100abc";
    text.replace(at, marks.size(), marks);
  }
  return text;
}

// How long the query detector takes to follow `bytes` from a message's
// start, as a cut write follows its unsent rest.
Clock::duration TimeToFollow(const std::string& bytes) {
  const auto start = Clock::now();
  QueryDetector detector;
  const uint64_t queries = detector.Feed(bytes);
  const auto took = Clock::now() - start;
  EXPECT_LE(queries, bytes.size());  // uses the result
  return took;
}

// A raw write keeps its deadline: the timeout counts from the call's start,
// the caller's bytes are not copied, and after the timeout the call only
// follows what did not go out to the end of its message, as the rest of the
// cut write. To an instrument that stopped reading, each write returns
// within its timeout and the time the detector takes over the same bytes,
// measured in the same run (on a loaded machine both slow down), with room
// for the scheduler; a write that waits on past its timeout, or scans its
// bytes more than a few times, fails.
TEST_F(DirectIoOnEmulator, ARawWriteKeepsItsDeadlineAndThenOnlyFollowsItsRest) {
  namespace contents = vatolbo::test;
  const struct Case {
    const char* name;
    std::string (*make)(std::size_t size);
    std::size_t mebibytes;
    ViInt32 timeoutMs;
  } cases[] = {
      {"marked text", MarkedText, 256, 1000},
      {contents::kZeroBytes.name, contents::kZeroBytes.make, 128, 1000},
      {contents::kZeroBytes.name, contents::kZeroBytes.make, 256, 100},
      {contents::kRandomBytes.name, contents::kRandomBytes.make, 256, 100},
      {contents::kSemicolons.name, contents::kSemicolons.make, 256, 100},
      {contents::kQuotedStrings.name, contents::kQuotedStrings.make, 256, 100},
      {contents::kCommandLines.name, contents::kCommandLines.make, 256, 100},
      {contents::kRandomShortUnits.name, contents::kRandomShortUnits.make, 16, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.mebibytes) + " MiB, timeout " +
                 std::to_string(c.timeoutMs) + " ms");
    std::string bytes = c.make(c.mebibytes << 20);
    RunningEmulator emulator;
    const ViSession vi = OpenOnStalledEmulator(emulator, c.timeoutMs);
    ASSERT_NE(vi, VI_NULL);
    ViInt64 count = -7;
    const auto start = Clock::now();
    EXPECT_EQ(Hex(vatolbo_viWrite(vi, static_cast<ViInt64>(bytes.size()),
                                  reinterpret_cast<ViByte*>(bytes.data()), &count)),
              Hex(VATOLBO_ERROR_IO_TIMEOUT));
    const auto took = Clock::now() - start;
    const auto follow = TimeToFollow(bytes);
    const std::chrono::milliseconds timeout(c.timeoutMs);
    EXPECT_GE(took, timeout * 9 / 10);
    EXPECT_LT(took, timeout + 3 * follow + 2s)
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms, following the bytes "
        << std::chrono::duration_cast<std::chrono::milliseconds>(follow).count() << " ms, " << count
        << " bytes sent";
    EXPECT_GT(count, 0);
    EXPECT_LT(count, static_cast<ViInt64>(bytes.size()));
    TakeError(vi);
    EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
  }
}

// A driver's command that a fault cuts ends with its call: an 8 MB upload to
// an instrument that stops reading and resets the connection fails with its
// own fault, and the caller's raw I/O is the caller's again at once.
TEST_F(DirectIoOnEmulator, ADriverCommandCutByAFaultLeavesNothingToTheCaller) {
  RunningEmulator emulator;
  const ViSession vi = OpenOnStalledEmulator(emulator, 5000);
  ASSERT_NE(vi, VI_NULL);

  std::vector<ViInt16> block(4000000, 7);
  std::thread resetter([&] {
    std::this_thread::sleep_for(300ms);
    emulator->reset_connections();
  });
  const ViStatus status =
      vatolbo_ConfigureUserData(vi, "Bank4", static_cast<ViInt32>(block.size()), block.data());
  resetter.join();
  const RecordedError error = TakeError(vi);
  EXPECT_EQ(Hex(status), Hex(VATOLBO_ERROR_IO)) << error.text;
  EXPECT_NE(error.text.find("connection lost"), std::string::npos) << error.text;

  EXPECT_NE(Query(vi, "*IDN?\n").find(','), std::string::npos) << TakeError(vi).text;
  EXPECT_EQ(DataPoint(vi, 7), 0.0);
  EXPECT_EQ(Query(vi, "*OPC?\n"), "1\n") << TakeError(vi).text;
  for (const std::string& command : emulator->received_commands())
    EXPECT_FALSE(command.starts_with(":WAVE:DATA:ARB")) << command.substr(0, 40);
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
  // The direct I/O read returns the session's failure as the session
  // reports it.
  EXPECT_NE(TakeError(vi).text.find("timeout expired before the read completed"), std::string::npos);

  std::this_thread::sleep_for(400ms);  // the late reply reached the old connection
  EXPECT_EQ(Query(vi, "*OPC?\n"), "1\n");
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

}  // namespace
