// A plain blocking TCP client for tests that talk to an instrument peer
// byte by byte, with deadlines on every read.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/event_wait.h"

namespace vatolbo::test {

class SocketClient {
 public:
  enum class End { Complete, Timeout, Closed, Reset };
  struct Received {
    std::string bytes;
    End end = End::Complete;
  };

  // Connects to host:port; throws std::system_error.
  explicit SocketClient(uint16_t port, const char* host = "127.0.0.1");
  ~SocketClient();
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  // Sends all bytes (MSG_NOSIGNAL); false when the peer is gone.
  bool send(std::string_view bytes);
  // Reads until the data ends with `terminator`.
  Received read_until(std::string_view terminator = "\n", std::chrono::milliseconds timeout = kEventLimit);
  Received read_exact(std::size_t count, std::chrono::milliseconds timeout = kEventLimit);
  // Waits up to `timeout` for data, then returns what one receive gives.
  Received read_some(std::chrono::milliseconds timeout = kEventLimit);
  // Sends command + "\n" and reads one line; the line without "\n".
  std::string query(std::string_view command);
  // Waits for the peer to end the connection (FIN or RST).
  End wait_for_end(std::chrono::milliseconds timeout = kEventLimit);

  int fd() const { return fd_; }

 private:
  Received read_while(std::chrono::milliseconds timeout, std::size_t most,
                      bool (*done)(const std::string&, const void*), const void* context);
  int fd_ = -1;
  std::string pending_;
};

}  // namespace vatolbo::test
