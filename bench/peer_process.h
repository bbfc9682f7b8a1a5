// The peers of the socket benchmarks, each in a process of its own, so that
// neither the peer's work nor its threads are counted with the client's:
// a forked child runs the peer and lives until the benchmark ends. Fork
// them before any thread starts.
//
// The minimal server is the least a peer can do: it answers a query line
// with the reply of the first prefix the line starts with, every other
// query line with one fixed line, and ignores the rest; every reply is
// prepared before it serves.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "bench/cpu_pin.h"
#include "bench/raw_socket.h"

namespace bench {

// The data of the blocks every peer sends: line feeds among the bytes.
inline std::string BlockData(int64_t bytes) {
  std::string data(static_cast<size_t>(bytes), '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = i % 97 == 5 ? '\n' : static_cast<char>(i * 13);
  return data;
}

// "#<n><length><data>\n"
inline std::string BlockReply(int64_t bytes) {
  const std::string length = std::to_string(bytes);
  std::string reply = "#";
  reply.append(std::to_string(length.size())).append(length).append(BlockData(bytes)).push_back('\n');
  return reply;
}

class PeerProcess {
 public:
  // `run(report)` runs in the child: it starts the peer, calls report(port)
  // and serves; it does not return while it serves.
  explicit PeerProcess(const std::function<void(const std::function<void(uint16_t)>&)>& run) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::close(ends[0]);
      run([&](uint16_t port) {
        [[maybe_unused]] const ssize_t written = ::write(ends[1], &port, sizeof port);
        ::close(ends[1]);
      });
      for (;;) ::pause();
    }
    ::close(ends[1]);
    FollowPinning(pid_);
    if (pid_ > 0 && ::read(ends[0], &port_, sizeof port_) != static_cast<ssize_t>(sizeof port_)) port_ = 0;
    ::close(ends[0]);
  }
  ~PeerProcess() {
    if (pid_ <= 0) return;
    ForgetPinning(pid_);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  uint16_t port() const { return port_; }
  std::string resource() const { return "TCPIP0::127.0.0.1::" + std::to_string(port_) + "::SOCKET"; }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

// Replies by the prefix of the query line, and the reply to the others.
struct MinimalAnswers {
  std::vector<std::pair<std::string, std::string>> byPrefix;
  std::string other;
};

// The reply to a query line.
inline const std::string& AnswerOf(const MinimalAnswers& answers, std::string_view line) {
  for (const auto& [prefix, text] : answers.byPrefix)
    if (line.starts_with(prefix)) return text;
  return answers.other;
}

// A listening socket on a free loopback port, reported; -1 (0 reported)
// when there is none.
inline int ListenOnLoopback(const std::function<void(uint16_t)>& report) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    report(0);
    return -1;
  }
  report(ntohs(address.sin_port));
  return listener;
}

// The minimal server's loop: one thread, every connection polled.
inline void ServeMinimal(const std::function<void(uint16_t)>& report, const MinimalAnswers& answers) {
  const int listener = ListenOnLoopback(report);
  if (listener < 0) return;
  std::vector<pollfd> fds{{listener, POLLIN, 0}};
  std::map<int, std::string> pending;
  char chunk[65536];
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) <= 0) continue;
    for (size_t i = fds.size(); i-- > 1;) {
      if (fds[i].revents == 0) continue;
      const int fd = fds[i].fd;
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) {
        ::close(fd);
        pending.erase(fd);
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      std::string& in = pending[fd];
      in.append(chunk, static_cast<size_t>(n));
      for (size_t end; (end = in.find('\n')) != std::string::npos;) {
        const std::string_view line(in.data(), end);
        if (line.find('?') != std::string_view::npos) {
          const std::string& reply = AnswerOf(answers, line);
          SendWhole(fd, reply.data(), reply.size());
        }
        in.erase(0, end + 1);
      }
    }
    if (fds[0].revents != 0) {
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd >= 0) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        fds.push_back({fd, POLLIN, 0});
      }
    }
  }
}

// A server like the minimal one whose reply to a query line that starts
// with `endless` never ends: '1' bytes, a MiB a send, until the client
// closes the connection. A thread a connection.
inline void ServeEndless(const std::function<void(uint16_t)>& report, const MinimalAnswers& answers,
                         const std::string& endless) {
  const int listener = ListenOnLoopback(report);
  if (listener < 0) return;
  const std::string ones(size_t{1} << 20, '1');
  for (;;) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    std::thread([fd, &answers, &endless, &ones] {
      std::string in;
      char chunk[4096];
      for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) {
        in.append(chunk, static_cast<size_t>(n));
        for (size_t end; (end = in.find('\n')) != std::string::npos; in.erase(0, end + 1)) {
          const std::string_view line(in.data(), end);
          if (line.starts_with(endless)) {
            while (SendWhole(fd, ones.data(), ones.size())) {
            }
            ::close(fd);
            return;
          }
          if (line.find('?') == std::string_view::npos) continue;
          const std::string& reply = AnswerOf(answers, line);
          SendWhole(fd, reply.data(), reply.size());
        }
      }
      ::close(fd);
    }).detach();
  }
}

}  // namespace bench
