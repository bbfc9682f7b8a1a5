// Each fault kind of the emulator, observed by a plain socket client.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"
#include "tests/support/socket_client.h"

namespace vatolbo::test {
namespace {

using namespace std::chrono_literals;
using emulator::FaultRule;
namespace fault = emulator::fault;
using End = SocketClient::End;

// Holds 31 bytes with its line feed, so kIdn.size() - 1 below is the reply without terminator.
const std::string kIdn = "Varndel,TOL1000BO,SN000001,1.0\n";

// The client's initializer needs the emulator's port, so the emulator must stay declared first;
// destruction then runs the other way and closes the client before the emulator goes.
class FaultInjection : public ::testing::Test {
 protected:
  RunningEmulator emulator;
  SocketClient client{emulator.port()};
};

TEST_F(FaultInjection, DelayHoldsTheReplyBack) {
  emulator->add_fault(fault::delay("*IDN?", 300ms));
  // Taken before the send, so the measured time covers the whole delay and cannot come out short.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(client.send("*IDN?\n"));
  EXPECT_EQ(client.read_some(150ms).end, End::Timeout);
  EXPECT_EQ(client.read_until("\n").bytes, kIdn);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

// A rule names its command in one form and catches others: "VOLT?" also takes "SOUR:VOLT:LEV?
// (@1)". By default it is used up by one match, which is why the second voltage query is answered.
TEST_F(FaultInjection, RulesMatchTheirCommandInAnyFormAndCountDown) {
  emulator->add_fault(fault::no_reply("VOLT?"));
  EXPECT_EQ(client.query("*IDN?") + "\n", kIdn);  // another command: untouched
  ASSERT_TRUE(client.send("SOUR:VOLT:LEV? (@1)\n"));
  EXPECT_EQ(client.read_some(150ms).end, End::Timeout);
  EXPECT_EQ(client.query("VOLT? (@1)"), "0");  // the rule applied once

  FaultRule always = fault::garble("*OPC?");
  // With -1 the count never runs out, so the rule outlives the three queries and goes only with
  // clear_faults().
  always.times = -1;
  emulator->add_fault(always);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(client.query("*OPC?"), "?");
  emulator->clear_faults();
  EXPECT_EQ(client.query("*OPC?"), "1");
}

TEST_F(FaultInjection, ReplyShapes) {
  struct Case {
    FaultRule rule;
    std::string expected;  // bytes the client gets for "*IDN?"
  };
  // The explicit length keeps the bytes after the embedded NUL; built from the bare literal, the
  // string would end after "1".
  const std::string nul_reply("1\0\n2\n", 5);
  const Case cases[] = {
      {fault::no_terminator("*IDN?"), kIdn.substr(0, kIdn.size() - 1)},
      {fault::garble("*IDN?"), "?@#$%&!~?@#$%&!~?@#$%&!~?@#$%&\n"},
      {fault::raw_reply("*IDN?", nul_reply), nul_reply},
      {fault::raw_reply("*IDN?", "#15\n\n\n\n\n\n"), "#15\n\n\n\n\n\n"},
  };
  // Each rule is used up by its single message, so the cases can share one connection. The last
  // read of each round shows that no byte beyond the expected ones was sent, which would otherwise
  // spoil the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    emulator->add_fault(c.rule);
    ASSERT_TRUE(client.send("*IDN?\n"));
    // Reads by count because a line feed does not mark the end here: one reply has none, others
    // have several.
    const auto got = client.read_exact(c.expected.size(), kEventLimit);
    EXPECT_EQ(got.bytes, c.expected);
    EXPECT_EQ(client.read_some(50ms).end, End::Timeout);
  }
}

TEST_F(FaultInjection, SplitRepliesArriveInSeparateSegments) {
  // One byte every 20 ms: the first read cannot hold the whole reply.
  emulator->add_fault(fault::one_byte_pieces("*IDN?", 20ms));
  ASSERT_TRUE(client.send("*IDN?\n"));
  std::string gathered = client.read_some(kEventLimit).bytes;
  EXPECT_LT(gathered.size(), kIdn.size());
  while (gathered.size() < kIdn.size()) {
    const auto piece = client.read_some(kEventLimit);
    // An empty piece means a timeout or a lost connection; without this stop the loop would spin
    // on it, since gathered would no longer grow.
    ASSERT_FALSE(piece.bytes.empty());
    gathered += piece.bytes;
  }
  EXPECT_EQ(gathered, kIdn);

  emulator->add_fault(fault::split_at("*IDN?", kIdn.size() - 1, 300ms));  // inside the terminator
  ASSERT_TRUE(client.send("*IDN?\n"));
  EXPECT_EQ(client.read_some().bytes, kIdn.substr(0, kIdn.size() - 1));
  EXPECT_EQ(client.read_some().bytes, "\n");

  // The pause lies between the segments: the next reply follows the last.
  emulator->add_fault(fault::split_at("*IDN?", 5, 1000ms));
  ASSERT_TRUE(client.send("*IDN?\n*OPC?\n"));
  // The two replies make 31 + 2 = 33 bytes. The limit of 1800 ms leaves room for one pause of 1000
  // ms but not for two, so a second pause after the last segment would fail the read.
  EXPECT_EQ(client.read_exact(kIdn.size() + 2, 1800ms).bytes, kIdn + "1\n");
}

// The first reply is held until the next one exists, hence the timeout, and then a single read
// returns both.
TEST_F(FaultInjection, CoalescedRepliesShareOneSegment) {
  emulator->add_fault(fault::coalesce("*OPC?"));
  ASSERT_TRUE(client.send("*OPC?\n"));
  EXPECT_EQ(client.read_some(150ms).end, End::Timeout);
  ASSERT_TRUE(client.send("*TST?\n"));
  EXPECT_EQ(client.read_some().bytes, "1\n0\n");
}

TEST_F(FaultInjection, UnsolicitedBytesFollowTheReplyOnTheirOwn) {
  emulator->add_fault(fault::unsolicited("*OPC?", "999\n", 200ms));
  EXPECT_EQ(client.query("*OPC?"), "1");
  EXPECT_EQ(client.read_some(50ms).end, End::Timeout);
  EXPECT_EQ(client.read_until("\n").bytes, "999\n");
  EXPECT_TRUE(emulator->wait_for_quiet(kEventLimit));
}

// The generated part is its pattern over and over, in phase also where a
// send took only part of a piece.
TEST_F(FaultInjection, GeneratedRepliesAreMadeAsTheyGoOut) {
  // 3 MiB, 3145728 bytes.
  const std::size_t big = std::size_t{3} << 20;  // several rounds of the server loop
  struct Case {
    const char* name;
    FaultRule rule;
    std::string head;
    std::string pattern;
    std::size_t bytes;  // of the pattern; 0: any number
  };
  // In "repeated list" the unit ",1" has two bytes, so big / 2 repeats give big bytes. "block
  // header" declares a length of 999999999 but sends only 10 bytes after it, so the client must
  // not wait for the declared count.
  const Case cases[] = {
      {"long reply", fault::long_reply("*IDN?", big), "", "1", big},
      {"block header", fault::padded_reply("*IDN?", "#9999999999", 10), "#9999999999", "1", 10},
      {"stream", fault::stream("*IDN?", 100ms), "", "1", 0},
      {"repeated list", fault::repeated_reply("*IDN?", "7", ",1", big / 2), "7", ",1", big},
      {"repeated stream", fault::repeated_stream("*IDN?", "0,\"", "abc", 100ms), "0,\"", "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->add_fault(c.rule);
    ASSERT_TRUE(client.send("*IDN?\n"));
    // Reading up to the line feed finds the true end because no head or pattern contains one.
    const auto got = client.read_until("\n", kEventLimit);
    ASSERT_EQ(got.end, End::Complete);
    ASSERT_GT(got.bytes.size(), c.head.size() + 1);
    EXPECT_EQ(got.bytes.substr(0, c.head.size()), c.head);
    const std::string generated = got.bytes.substr(c.head.size(), got.bytes.size() - c.head.size() - 1);
    size_t outOfPhase = 0;
    // Counts mismatches over the whole reply, so a failure is reported once and not per byte. For
    // the pattern "abc", byte 4 must be 'b', as 4 % 3 is 1.
    for (size_t i = 0; i < generated.size(); ++i)
      if (generated[i] != c.pattern[i % c.pattern.size()]) ++outOfPhase;
    EXPECT_EQ(outOfPhase, 0u);
    if (c.bytes != 0) {
      EXPECT_EQ(generated.size(), c.bytes);
    }
    EXPECT_EQ(client.query("*OPC?"), "1");  // the next reply follows at once
  }
}

TEST_F(FaultInjection, ConnectionEndsAfterPartOfTheReply) {
  struct Case {
    FaultRule rule;
    End end;
  };
  const Case cases[] = {{fault::close_after("*IDN?", 5), End::Closed}, {fault::reset("*IDN?", 5), End::Reset}};
  for (const Case& c : cases) {
    // A separate emulator per case, because the fixture's client stays connected to the shared one
    // and its count of open connections could not fall to 0.
    RunningEmulator own;
    {
      SocketClient peer(own.port());
      own->add_fault(c.rule);
      ASSERT_TRUE(peer.send("*IDN?\n"));
      const auto got = peer.read_until("\n", kEventLimit);
      EXPECT_EQ(got.bytes, "Varnd");
      EXPECT_EQ(got.end, c.end);
    }
    // Runs after the inner block has destroyed the peer, so both ends are done with the
    // connection.
    EXPECT_TRUE(own->wait_for_open_connections(0, kEventLimit));
  }
}

TEST_F(FaultInjection, ControlCallsEndEveryConnection) {
  SocketClient other(emulator.port());
  // A TCP connection can be up on the client side before the server has accepted it. Waiting for
  // both makes sure that close_connections() finds them; the answered query does the same for the
  // third client.
  ASSERT_TRUE(emulator->wait_for_open_connections(2, kEventLimit));
  emulator->close_connections();
  EXPECT_EQ(client.wait_for_end(), End::Closed);
  EXPECT_EQ(other.wait_for_end(), End::Closed);

  SocketClient third(emulator.port());
  EXPECT_EQ(third.query("*OPC?"), "1");
  emulator->reset_connections();
  EXPECT_EQ(third.wait_for_end(), End::Reset);
}

TEST_F(FaultInjection, StopReadingBlocksTheWriterUntilResumed) {
  emulator->add_fault(fault::stop_reading("*WAI"));
  ASSERT_TRUE(client.send("*WAI\n"));
  // The rule takes effect with this message, so the flood below must not begin before it has
  // arrived.
  ASSERT_TRUE(emulator->wait_for_received(1, kEventLimit));
  ::fcntl(client.fd(), F_SETFL, ::fcntl(client.fd(), F_GETFL) | O_NONBLOCK);
  // One huge block: the emulator counts it off without keeping it.
  ASSERT_TRUE(client.send("TRAC:DATA #9900000000"));
  const std::string chunk(1 << 16, 'x');
  std::size_t sent_total = 0;
  bool blocked = false;
  // 256 MiB stays below the 900000000 bytes the block declares, so all of it counts as block data.
  // If the emulator went on reading, the loop would end here with blocked still false.
  while (!blocked && sent_total < (std::size_t{256} << 20)) {
    const ssize_t sent = ::send(client.fd(), chunk.data(), chunk.size(), MSG_NOSIGNAL);
    if (sent < 0) blocked = errno == EAGAIN || errno == EWOULDBLOCK;
    else sent_total += static_cast<std::size_t>(sent);
  }
  EXPECT_TRUE(blocked);
  emulator->resume_reading();
  // The socket's send buffer is full, so POLLOUT can only come back once the emulator has read
  // some of the data.
  pollfd p{client.fd(), POLLOUT, 0};
  const auto limit = std::chrono::milliseconds(kEventLimit);
  EXPECT_EQ(::poll(&p, 1, static_cast<int>(limit.count())), 1);  // the emulator drains the socket again
}

}  // namespace
}  // namespace vatolbo::test
