/*
 * Connects a socket and reads from it under a deadline. The read calls share one loop, which
 * differs per call only in its byte limit and in the test that says the data is complete. Received
 * bytes first go into a pending store, and the loop moves them from there into the result, so
 * bytes beyond a limit wait for the next read. A query is a send followed by a read up to the
 * newline.
 */
#include "tests/support/socket_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vatolbo::test {

using Clock = std::chrono::steady_clock;

SocketClient::SocketClient(uint16_t port, const char* host) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  ::inet_pton(AF_INET, host, &address.sin_addr);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd_);
    throw std::system_error(error, std::generic_category(), "connect");
  }
  // Turns off Nagle's algorithm, so that small pieces go out without waiting for earlier ones to
  // be acknowledged.
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

SocketClient::~SocketClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool SocketClient::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // May take only part of the bytes, hence the loop. Without the flag a closed peer would raise
    // SIGPIPE and end the test program.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

SocketClient::Received SocketClient::read_while(std::chrono::milliseconds timeout, std::size_t most,
                                                bool (*done)(const std::string&, const void*),
                                                const void* context) {
  const auto deadline = Clock::now() + timeout;
  Received result;
  for (;;) {
    if (!pending_.empty()) {
      // With 10 bytes pending and a limit of 4, 4 are taken and 6 stay.
      const std::size_t take = std::min(most - result.bytes.size(), pending_.size());
      result.bytes += pending_.substr(0, take);
      pending_.erase(0, take);
    }
    // Checked before the deadline, so pending data can satisfy a read even with a timeout of zero.
    if (done(result.bytes, context) || result.bytes.size() >= most) return result;
    // Rounded up: 0.3 ms left still polls for 1 ms instead of counting as a timeout.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      result.end = End::Timeout;
      return result;
    }
    pollfd p{fd_, POLLIN, 0};
    // A poll that timed out or was interrupted goes round again, and the deadline check above
    // decides.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[65536];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got > 0) {
      pending_.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      result.end = got == 0 ? End::Closed : errno == ECONNRESET ? End::Reset : End::Closed;
      return result;
    }
  }
}

SocketClient::Received SocketClient::read_until(std::string_view terminator,
                                                std::chrono::milliseconds timeout) {
  return read_while(
      timeout, static_cast<std::size_t>(-1),
      [](const std::string& data, const void* t) {
        return data.ends_with(*static_cast<const std::string_view*>(t));
      },
      &terminator);
}

SocketClient::Received SocketClient::read_exact(std::size_t count, std::chrono::milliseconds timeout) {
  return read_while(
      timeout, count, [](const std::string&, const void*) { return false; }, nullptr);
}

SocketClient::Received SocketClient::read_some(std::chrono::milliseconds timeout) {
  return read_while(
      timeout, static_cast<std::size_t>(-1),
      [](const std::string& data, const void*) { return !data.empty(); }, nullptr);
}

std::string SocketClient::query(std::string_view command) {
  send(std::string(command) + "\n");
  Received line = read_until("\n");
  if (line.bytes.ends_with('\n')) line.bytes.pop_back();
  return line.bytes;
}

SocketClient::End SocketClient::wait_for_end(std::chrono::milliseconds timeout) {
  // The test never reports completion, so the loop runs until the connection ends or time is up;
  // data that arrives meanwhile is dropped.
  Received rest = read_while(
      timeout, static_cast<std::size_t>(-1), [](const std::string&, const void*) { return false; },
      nullptr);
  return rest.end;
}

}  // namespace vatolbo::test
