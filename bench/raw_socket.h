// The anchor side of the socket benchmarks: a plain TCP client on loopback.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bench {

// A connected socket to 127.0.0.1:port with Nagle off, or -1.
inline int ConnectRaw(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

// A connected raw socket, closed at the end; fd() is -1 without one.
class RawConnection {
 public:
  explicit RawConnection(uint16_t port) : fd_(ConnectRaw(port)) {}
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Sends all of data; false when the peer is gone.
inline bool SendWhole(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Receives up to the first line feed into reply (at most size bytes):
// the length of the line with its line feed, or 0 when the peer is gone.
inline size_t RecvLine(int fd, char* reply, size_t size) {
  size_t got = 0;
  while (got == 0 || reply[got - 1] != '\n') {
    const ssize_t n = ::recv(fd, reply + got, size - got, 0);
    if (n <= 0) return 0;
    got += static_cast<size_t>(n);
  }
  return got;
}

// One query (the command with its line feed) and its one number.
inline bool RawQuery(int fd, std::string_view command, double& value) {
  char reply[256];
  if (!SendWhole(fd, command.data(), command.size())) return false;
  const size_t got = RecvLine(fd, reply, sizeof reply);
  return got > 0 && std::from_chars(reply, reply + got, value).ec == std::errc();
}

// The least a client does that no late reply can answer: whatever input
// is ready is dropped, without waiting, before each command.
inline void DropReady(int fd) {
  char chunk[65536];
  while (::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
  }
}

inline bool CleanRawQuery(int fd, std::string_view command, double& value) {
  DropReady(fd);
  return RawQuery(fd, command, value);
}

}  // namespace bench
