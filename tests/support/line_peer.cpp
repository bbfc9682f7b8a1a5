/*
 * Runs a line-based TCP server on loopback whose replies come from a callback. Accept gives each
 * connection two threads: Serve splits incoming bytes into lines, records them and queues the
 * callback's pieces with due times, and Send writes each piece when its time comes. The two meet
 * in the Connection's queue, under its mutex and condition variable. mutex_ guards the lists and
 * the stop flag; where both locks are held, mutex_ is taken first.
 */
#include "tests/support/line_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace vatolbo::test {

using Clock = std::chrono::steady_clock;

// Shared by connections_, Serve and Send, so the descriptor is closed only after the last of them
// lets go, and no thread uses a number the system has given out again.
struct LinePeer::Connection {
  explicit Connection(int socket) : fd(socket) {}
  ~Connection() { ::close(fd); }
  struct Due {
    Clock::time_point at;
    std::string bytes;
  };
  int fd;
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<Due> due;  // in the order of their times
  Clock::time_point lastDue{};
  bool closed = false;
};

LinePeer::LinePeer(Answer answer) : answer_(std::move(answer)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket");
  // The port stays 0, so the system picks a free one and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("listen");
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

LinePeer::~LinePeer() {
  {
    std::lock_guard hold(mutex_);
    stopping_ = true;
    for (const auto& connection : connections_) {
      std::lock_guard closing(connection->mutex);
      connection->closed = true;
      ::shutdown(connection->fd, SHUT_RDWR);
      connection->wake.notify_all();
    }
  }
  ::shutdown(listener_, SHUT_RDWR);
  // The acceptor goes first: it alone adds to threads_, so the loop after it sees the final list.
  acceptor_.join();
  for (std::thread& thread : threads_) thread.join();
  ::close(listener_);
}

std::string LinePeer::resource() const { return "TCPIP0::127.0.0.1::" + std::to_string(port_) + "::SOCKET"; }

std::vector<std::string> LinePeer::lines() const {
  std::lock_guard hold(mutex_);
  return lines_;
}

int LinePeer::connections() const {
  std::lock_guard hold(mutex_);
  return static_cast<int>(connections_.size());
}

void LinePeer::EndConnections(End how) {
  std::lock_guard hold(mutex_);
  for (const auto& connection : connections_) {
    std::lock_guard closing(connection->mutex);
    if (connection->closed) continue;
    connection->closed = true;
    if (how == End::Reset) {
      // Dissolving the association of a connected socket resets it; the
      // descriptor stays for the threads that still use it.
      sockaddr unspecified{};
      unspecified.sa_family = AF_UNSPEC;
      ::connect(connection->fd, &unspecified, sizeof unspecified);
    } else {
      ::shutdown(connection->fd, SHUT_RDWR);
    }
    connection->wake.notify_all();
  }
}

void LinePeer::Accept() {
  for (;;) {
    // The 50 ms limit makes the loop look at stopping_ even when no one connects.
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) < 0) return;
    std::lock_guard hold(mutex_);
    if (stopping_) return;
    if ((p.revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto connection = std::make_shared<Connection>(fd);
    connections_.push_back(connection);
    threads_.emplace_back([this, connection] { Serve(connection); });
    threads_.emplace_back([this, connection] { Send(connection); });
  }
}

void LinePeer::Serve(const std::shared_ptr<Connection>& connection) {
  std::string pending;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::recv(connection->fd, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    pending.append(chunk, static_cast<size_t>(got));
    // Bytes after the last line feed wait for the next recv: with A, a line feed and B pending, A
    // is answered and B stays.
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string line = pending.substr(0, end);
      const Clock::time_point now = Clock::now();
      {
        std::lock_guard hold(mutex_);
        lines_.push_back(line);
      }
      // answer_ runs under this lock, so it must not call EndConnections, which takes the same
      // mutex. Several connections may be in answer_ at once.
      std::lock_guard hold(connection->mutex);
      // In order, as an instrument answers: a piece goes out at its time,
      // and never before the pieces of earlier lines.
      for (Piece& piece : answer_(line)) {
        // Keeps the queue sorted by time: after a piece due at 100 ms, a line that comes at 10 ms
        // with no delay gets max(100, 10), so its reply also waits until 100 ms.
        connection->lastDue = std::max(connection->lastDue, now + piece.after);
        connection->due.push_back({connection->lastDue, std::move(piece.bytes)});
      }
      connection->wake.notify_all();
    }
  }
  std::lock_guard hold(connection->mutex);
  connection->closed = true;
  connection->wake.notify_all();
}

void LinePeer::Send(const std::shared_ptr<Connection>& connection) {
  std::unique_lock hold(connection->mutex);
  for (;;) {
    // Checked before the queue, so pieces left at the close are dropped.
    if (connection->closed) return;
    if (connection->due.empty()) {
      connection->wake.wait(hold);
      continue;
    }
    const Clock::time_point at = connection->due.front().at;
    if (Clock::now() < at) {
      connection->wake.wait_until(hold, at);
      continue;  // an earlier reply may have come meanwhile
    }
    const std::string bytes = std::move(connection->due.front().bytes);
    connection->due.erase(connection->due.begin());
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE,
    // which by default ends the process.
    const ssize_t sent = ::send(connection->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) sent_ += sent;
  }
}

std::vector<LinePeer::Piece> LinePeer::Usual(std::string_view line) {
  if (line == "*IDN?") return {{{}, "Varndel,TOL6000BO2R,SN000001,1.0\n"}};
  // Only the first word decides: "VOLT? 3" gets a 0, "VOLT 3?" gets nothing.
  const std::string_view header = line.substr(0, line.find(' '));
  if (!header.empty() && header.back() == '?') return {{{}, "0\n"}};
  return {};
}

double LinePeer::DataPointValue(std::string_view line) {
  constexpr std::string_view kQuery = "WAVE:DATA:POIN? ";
  if (!line.starts_with(kQuery)) return 0;
  line.remove_prefix(kQuery.size());
  int bank = 0;
  double point = 0;
  const auto comma = line.find(',');
  if (comma == std::string_view::npos) return 0;
  std::from_chars(line.data(), line.data() + comma, bank);
  std::from_chars(line.data() + comma + 1, line.data() + line.size(), point);
  // "WAVE:DATA:POIN? 2,15" gives 2000015.25; the quarter keeps bank 0, point 0 apart from the 0
  // for no match.
  return bank * 1e6 + point + 0.25;
}

}  // namespace vatolbo::test
