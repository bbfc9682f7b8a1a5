// Program messages sent to the emulator through a real socket, each with the
// reply it must give.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/running_emulator.h"
#include "tests/support/socket_client.h"

namespace vatolbo::test {

struct Exchange {
  std::string send;   // one program message, without terminator
  std::string reply;  // expected reply without "\n"; empty: no reply
};

// Sends each message in order on one connection and checks its reply; no
// reply may be left over at the end.
inline void run_exchanges(RunningEmulator& emulator, const std::vector<Exchange>& exchanges) {
  using namespace std::chrono_literals;
  SocketClient client(emulator.port());
  for (const Exchange& e : exchanges) {
    SCOPED_TRACE(e.send);
    ASSERT_TRUE(client.send(e.send + "\n"));
    if (e.reply.empty()) continue;
    const auto line = client.read_until("\n");
    EXPECT_EQ(line.bytes, e.reply + "\n");
  }
  EXPECT_EQ(client.read_some(50ms).end, SocketClient::End::Timeout) << "unexpected reply";
}

}  // namespace vatolbo::test
