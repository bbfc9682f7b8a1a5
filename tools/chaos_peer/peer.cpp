/*
 * Serves one client at a time from a single-threaded poll loop. run() waits on the stop
 * descriptor, the listener and the client, then accepts, receives and sends in that order.
 * Received bytes are cut into lines; the instrument answers each, a fault is drawn for traceable
 * answers, and the outbox holds the result until its due time, which in turn bounds the next wait.
 * listen() must come before run(), which polls the descriptor it opens.
 */
#include "tools/chaos_peer/peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "tools/chaos_peer/instrument.h"
#include "tools/chaos_peer/outbox.h"

namespace vatolbo::chaos {

namespace {

// Reads errno, so it must directly follow the failed call.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Owns its descriptor. Copies are deleted because two of them would close the same number twice.
struct Connection {
  explicit Connection(int descriptor) : fd(descriptor) {}
  ~Connection() {
    if (fd >= 0) ::close(fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd;
  std::string input;
  Outbox outbox;
  bool closing = false;  // FIN sent: what still comes in is dropped
};

}  // namespace

struct Peer::Impl {
  PeerOptions options;
  int listen_fd = -1;
  Instrument instrument;
  std::optional<Connection> current;
  PeerCounts counts;

  void accept_one() {
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // Without TCP_NODELAY the kernel may hold back small segments and join pieces that are meant
    // to arrive apart.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The new descriptor was opened while the old one was still open, so their numbers differ.
    // run() relies on this to tell a new client from the one it polled.
    current.reset();  // the old connection and what it still had to send
    current.emplace(fd);
    ++counts.connections;
  }

  void reset_current() {
    // Lingering for zero seconds makes close() drop unsent data and send RST instead of FIN, so it
    // must be set before the reset below closes the socket.
    const linger hard{1, 0};
    ::setsockopt(current->fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    current.reset();
  }

  void answer(std::string_view message, Clock::time_point now) {
    if (message.ends_with('\r')) message.remove_suffix(1);
    const std::optional<Answer> answer = instrument.handle(message);
    if (!answer) return;
    // Clean by default: an answer that is not traceable goes out unharmed and is not counted.
    Fault fault;
    if (answer->traceable) {
      ++counts.queries;
      fault = draw_fault(options.seed, options.permille, answer->text, options.timeout);
      ++counts.faults[static_cast<int>(fault.kind)];
    }
    current->outbox.queue(answer->text, fault, options.timeout, now);
  }

  // Reads what came; false when the client has gone.
  bool receive(Clock::time_point now) {
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::recv(current->fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (n <= 0) return false;
      // After our FIN the loop still reads, to empty the socket and to notice when the client
      // closes.
      if (current->closing) continue;
      current->input.append(chunk, static_cast<std::size_t>(n));
      std::size_t end;
      // One read may hold several messages or part of one: "A?\nB" answers "A?" and keeps "B"
      // until its line feed comes.
      while ((end = current->input.find('\n')) != std::string::npos) {
        const std::string message = current->input.substr(0, end);
        current->input.erase(0, end + 1);
        answer(message, now);
      }
    }
  }

  void send(Clock::time_point now) {
    switch (current->outbox.flush(current->fd, now)) {
      case Outbox::Sent::Open: break;
      // The socket stays open for reading; it is closed when the client goes or a new one replaces
      // it.
      case Outbox::Sent::Closed: current->closing = true; break;
      case Outbox::Sent::Reset: reset_current(); break;
      case Outbox::Sent::Lost: current.reset(); break;
    }
  }
};

Peer::Peer(PeerOptions options) : impl_(std::make_unique<Impl>()) { impl_->options = options; }

// Defined here because Impl is incomplete in the header.
Peer::~Peer() {
  impl_->current.reset();
  if (impl_->listen_fd >= 0) ::close(impl_->listen_fd);
}

uint16_t Peer::listen() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) fail("socket");
  // Stored before the next steps, so the destructor closes it if one of them throws.
  impl_->listen_fd = fd;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays zero, which lets the kernel choose one; getsockname() below finds out which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("bind");
  if (::listen(fd, 8) != 0) fail("listen");
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) fail("getsockname");
  return ntohs(address.sin_port);
}

PeerCounts Peer::run(int stop_fd) {
  Impl& p = *impl_;
  Clock::time_point last_message = Clock::now();
  for (;;) {
    Clock::time_point now = Clock::now();
    if (now - last_message > p.options.idle_limit) break;
    // poll() skips an entry with a negative descriptor, so the third stays idle without a client.
    pollfd fds[3] = {{stop_fd, POLLIN, 0}, {p.listen_fd, POLLIN, 0}, {-1, 0, 0}};
    // At most a second, so that the idle limit is checked regularly even when nothing happens.
    int wait_ms = 1000;
    if (p.current) {
      // POLLOUT only while a piece is due: a socket is nearly always writable, and asking for it
      // all the time would make the loop spin.
      fds[2] = {p.current->fd,
                static_cast<short>(POLLIN | (p.current->outbox.wants_write(now) ? POLLOUT : 0)), 0};
      // Rounded up, as 0.4 ms cut to 0 would wake the loop again and again before the piece is
      // due.
      if (const auto due = p.current->outbox.next_due(); due && *due > now)
        wait_ms =
            std::min<int>(wait_ms, static_cast<int>(std::chrono::ceil<milliseconds>(*due - now).count()));
    }
    if (::poll(fds, 3, wait_ms) < 0 && errno != EINTR) fail("poll");
    now = Clock::now();
    if (fds[0].revents != 0) {
      // Input on the stop descriptor is thrown away; only end of file or a read error ends the
      // loop.
      char byte;
      if (::read(stop_fd, &byte, 1) <= 0) break;
    }
    if (fds[1].revents & POLLIN) {
      p.accept_one();
      last_message = now;
    }
    // The events belong to the descriptor that was polled, so a client accepted just above must
    // wait for the next round.
    if (p.current && fds[2].fd == p.current->fd && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (!p.receive(now)) p.current.reset();
      last_message = now;
    }
    // Comes last, so a reply queued by receive() and due at once leaves in the same round.
    if (p.current && p.current->outbox.wants_write(now)) p.send(now);
  }
  return p.counts;
}

}  // namespace vatolbo::chaos
