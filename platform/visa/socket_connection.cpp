#include "platform/visa/socket_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/os/cancellation.h"
#include "platform/visa/visa_constants.h"
#include "platform/visa/visa_error.h"

namespace {

// Closing is no wait on the instrument: it never acts on a cancellation.
void CloseSocket(int fd) {
  const cancellation::CHeldOff heldOff;
  ::close(fd);
}

// Waits for the events; false when the deadline passed first. A thread
// cancelled in poll leaves this frame without its epilogue, so it keeps no
// address sanitizer redzones: poisoned ones left behind would lie where
// that sanitizer's own unwind hook puts its frame at the next landing pad.
[[gnu::no_sanitize_address]] bool WaitFor(int fd, short events, IoDeadline deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, deadline.LeftMs());
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // let the next call report the error
  }
}

// A socket closed on every way out of the connect, a cancelled wait's
// included, unless it is handed out.
struct OpenSocket {
  int fd;
  ~OpenSocket() {
    if (fd >= 0) CloseSocket(fd);
  }
};

HRESULT ConnectOne(const addrinfo& address, IoDeadline deadline, int& fdOut, int& error) {
  OpenSocket socket{::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol)};
  const int fd = socket.fd;
  if (fd < 0) {
    error = errno;
    return VISA_E_SYSTEM_ERROR;
  }
  int started;
  {
    const cancellation::CHeldOff heldOff;  // starting to connect is no wait; waiting for it is
    started = ::connect(fd, address.ai_addr, address.ai_addrlen);
  }
  if (started != 0) {
    if (errno != EINPROGRESS) {
      error = errno;
      return VISA_E_RSRC_NFOUND;
    }
    if (!WaitFor(fd, POLLOUT, deadline)) return VISA_E_TMO;
    socklen_t length = sizeof error;
    error = 0;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) return VISA_E_RSRC_NFOUND;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Connected, the socket blocks: a read waits in recv itself, bounded by
  // the receive timeout, and every other call says MSG_DONTWAIT.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fdOut = std::exchange(socket.fd, -1);
  return S_OK;
}

// Runs a wait of an open connection, where a C call is cancelled: a call
// cut there leaves the line suspect, so the next command starts on a new
// connection.
template <class Wait>
auto WaitOnLine(LineLedger& ledger, Wait wait) {
  struct Cut {
    LineLedger& ledger;
    bool returned = false;
    ~Cut() {
      if (!returned) ledger.MarkSuspect();
    }
  } cut{ledger};
  const auto result = wait();
  cut.returned = true;
  return result;
}

}  // namespace

HRESULT SocketConnection::Connect(const std::string& host, uint16_t port, IoDeadline deadline,
                                  std::unique_ptr<SocketConnection>& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  int looked;
  {
    const cancellation::CHeldOff heldOff;  // looking the host up is no wait on the instrument
    looked = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  }
  // Freed on every way out, a cancelled connect's unwind included.
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> found(list, &::freeaddrinfo);
  if (looked != 0 || !found) return VisaFail(VISA_E_RSRC_NFOUND, "host not found: " + host);
  HRESULT result = VISA_E_RSRC_NFOUND;
  int error = 0;
  int fd = -1;
  for (const addrinfo* a = found.get(); a && FAILED(result) && result != VISA_E_TMO; a = a->ai_next)
    result = ConnectOne(*a, deadline, fd, error);
  if (result == VISA_E_TMO) return VisaFail(result, "timeout connecting to " + host + ":" + service);
  if (FAILED(result))
    return VisaFail(result, "cannot connect to " + host + ":" + service + ": " + std::strerror(error));
  out.reset(new SocketConnection(fd));
  return S_OK;
}

SocketConnection::~SocketConnection() { CloseSocket(fd_); }

bool SocketConnection::LimitWait(int64_t leftUs) {
  // The receive timeout set on the socket stays while it is no longer than
  // what is left and not much shorter; no deadline takes any limit (a
  // recv that ends at it is just made again). A new one is set somewhat
  // short of what is left, so that the next reads of the same operation
  // keep it.
  int64_t wait = 0;
  if (leftUs < 0) {
    if (waitLimitUs_ == 0 || waitLimitUs_ >= kShortestKeptWaitUs) return true;
  } else if (waitLimitUs_ != 0 && waitLimitUs_ <= leftUs && waitLimitUs_ * 4 >= leftUs) {
    return true;
  } else {
    wait = std::max<int64_t>(leftUs - leftUs / 8, 1);
  }
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(wait / 1000000);
  limit.tv_usec = static_cast<suseconds_t>(wait % 1000000);
  if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
    waitLimitUs_ = -1;  // unknown: the waits poll
    return false;
  }
  waitLimitUs_ = wait;
  return true;
}

ssize_t SocketConnection::Receive(char* into, std::size_t size, ReadClock& clock) {
  for (;;) {
    // Input that is there costs one recv; else recv itself waits, never
    // past the deadline.
    const int64_t left = clock.deadline.LeftUs();
    if (left == 0) return ReceiveReady(into, size, clock);
    if (!LimitWait(left) && !WaitOnLine(ledger_, [&] { return WaitFor(fd_, POLLIN, clock.deadline); }))
      continue;  // the deadline passed
    const int flags = waitLimitUs_ < 0 ? MSG_DONTWAIT : 0;
    const ssize_t n = WaitOnLine(ledger_, [&] { return ::recv(fd_, into, size, flags); });
    if (n >= 0) return n;
    // The receive timeout ended the wait: the deadline decides.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    return -1;
  }
}

ssize_t SocketConnection::ReceiveReady(char* into, std::size_t size, ReadClock& clock) {
  // What is ready: the bytes queued when the read first found its deadline
  // passed, and what the peer's system may hold back behind them, which
  // flow control lets go as these are taken (the peer's send buffer, not
  // ours, bounds it). Receives go on while they find bytes, without
  // waiting, within that.
  if (clock.readyLeft < 0) {
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) != 0) queued = 0;
    clock.readyLeft = int64_t{std::max(queued, 0)} + kHeldBackAtMost;
  }
  if (clock.readyLeft == 0) {
    errno = EAGAIN;
    return -1;
  }
  ssize_t n;
  {
    const cancellation::CHeldOff heldOff;  // taking what is ready is no wait
    do {
      n = ::recv(fd_, into, std::min(size, static_cast<std::size_t>(clock.readyLeft)), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
  }
  if (n > 0) clock.readyLeft -= std::min<int64_t>(n, clock.readyLeft);
  return n;
}

bool SocketConnection::ReceiveMore(ReceiveStream& stream, ReadClock& clock, uint8_t term) {
  char* room = stream.Room(kReceivePiece / 2);
  const ssize_t got = Receive(room, stream.RoomLeft(), clock);
  if (got > 0) {
    ledger_.Received(std::string_view(room, static_cast<std::size_t>(got)), term);
    stream.Commit(static_cast<std::size_t>(got));
    return true;
  }
  if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
    NoteLost();
    return true;
  }
  return false;  // the deadline passed and what was ready is taken
}

void SocketConnection::ReadTo(std::string_view bytes, std::size_t heldAfter, bool atTerminator, uint8_t term) {
  // The bytes held are the last ones that arrived.
  ledger_.Read(bytes, ledger_.Arrived() - heldAfter, atTerminator, term);
}

HRESULT SocketConnection::TimedOut(const char* what) {
  ledger_.MarkSuspect();
  return VisaFail(VISA_E_TMO, what);
}

HRESULT SocketConnection::Fill(ReceiveStream& stream, const ReadRule& rule, ReadClock& clock, std::size_t* length) {
  std::size_t scanned = 0;  // bytes already searched for the termination character
  *length = 0;
  for (;;) {
    const std::string_view held = stream.Held();
    const std::size_t limit = std::min(rule.count, held.size());
    if (rule.stopAtTermChar && limit > scanned) {
      if (const void* hit = std::memchr(held.data() + scanned, rule.termChar, limit - scanned)) {
        *length = static_cast<std::size_t>(static_cast<const char*>(hit) - held.data()) + 1;
        ReadTo(held.substr(0, *length), held.size() - *length, true, rule.termChar);
        return VISA_S_TERM_CHAR;
      }
      scanned = limit;
    }
    if (held.size() >= rule.count) {
      *length = rule.count;
      if (rule.count > 0) ReadTo(held.substr(0, rule.count), held.size() - rule.count, false, rule.termChar);
      return VISA_S_MAX_CNT;
    }
    if (lost_) return VisaFail(VISA_E_CONN_LOST, "connection lost");
    // What came stays in the stream for the next read.
    if (!ReceiveMore(stream, clock, rule.termChar)) return TimedOut("timeout expired before the read completed");
  }
}

HRESULT SocketConnection::ReadInto(ReceiveStream& stream, const ReadRule& rule, ReadClock& clock, char* dest,
                                   std::size_t& got) {
  got = 0;
  // Reads smaller than a receive piece go through the stream, which takes
  // whatever is ready in one recv: a long reply read in buffer-sized parts
  // costs a recv per piece, not per part.
  const std::string_view held = stream.Held();
  if (lost_ || held.size() >= rule.count || rule.count < kStraightReadAtLeast ||
      (rule.stopAtTermChar && !held.empty() && std::memchr(held.data(), rule.termChar, held.size()) != nullptr)) {
    std::size_t length = 0;
    const HRESULT hr = Fill(stream, rule, clock, &length);
    if (FAILED(hr)) return hr;
    stream.TakeInto(dest, length);
    got = length;
    return hr;
  }
  return ReceiveInto(stream, rule, clock, dest, got);
}

HRESULT SocketConnection::ReceiveInto(ReceiveStream& stream, const ReadRule& rule, ReadClock& clock, char* dest,
                                      std::size_t& got) {
  // The held bytes (no termination character among them) and then the
  // bytes from the socket go straight into dest; what came behind the
  // termination character stays in the stream for the next read.
  got = stream.size();
  stream.TakeInto(dest, got);
  while (got < rule.count) {
    const ssize_t n = Receive(dest + got, rule.count - got, clock);
    if (n > 0) {
      const auto fresh = static_cast<std::size_t>(n);
      ledger_.Received(std::string_view(dest + got, fresh), rule.termChar);
      if (rule.stopAtTermChar) {
        if (const void* hit = std::memchr(dest + got, rule.termChar, fresh)) {
          const auto end = static_cast<std::size_t>(static_cast<const char*>(hit) - dest) + 1;
          stream.Append(dest + end, got + fresh - end);
          got = end;
          ReadTo(std::string_view(dest, got), stream.size(), true, rule.termChar);
          return VISA_S_TERM_CHAR;
        }
      }
      got += fresh;
      continue;
    }
    // As a read through the stream would: what came stays for the next read.
    stream.Append(dest, got);
    got = 0;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      NoteLost();
      return VisaFail(VISA_E_CONN_LOST, "connection lost");
    }
    return TimedOut("timeout expired before the read completed");
  }
  ReadTo(std::string_view(dest, got), stream.size(), false, rule.termChar);
  return VISA_S_MAX_CNT;
}

HRESULT SocketConnection::WriteGather(std::string_view first, std::string_view second, IoDeadline deadline,
                                      std::size_t& written) {
  const std::size_t total = first.size() + second.size();
  written = 0;
  while (written < total) {
    const ssize_t sent = [&] {
      const cancellation::CHeldOff heldOff;  // sending is no wait; waiting for room to send is
      if (written < first.size() && !second.empty()) {
        iovec pieces[2] = {{const_cast<char*>(first.data() + written), first.size() - written},
                           {const_cast<char*>(second.data()), second.size()}};
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = 2;
        return ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      const std::string_view rest =
          written < first.size() ? first.substr(written) : second.substr(written - first.size());
      return ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }();
    if (sent > 0) {
      const auto count = static_cast<std::size_t>(sent);
      if (written < first.size()) {
        const std::size_t ofFirst = std::min(count, first.size() - written);
        ledger_.Sent(first.substr(written, ofFirst));
        ledger_.Sent(second.substr(0, count - ofFirst));
      } else {
        ledger_.Sent(second.substr(written - first.size(), count));
      }
      written += count;
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitOnLine(ledger_, [&] { return WaitFor(fd_, POLLOUT, deadline); }))
        return TimedOut("timeout expired before the write completed");
      continue;
    }
    NoteLost();
    return VisaFail(VISA_E_CONN_LOST, "connection lost");
  }
  return S_OK;
}

bool SocketConnection::DropReady(ReceiveStream& stream, uint8_t termChar) {
  bool more = false;  // a full chunk: the socket may hold more
  const cancellation::CHeldOff heldOff;  // a look that does not wait
  stream.Clear();
  if (!lost_) {
    char chunk[65536];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) {
      ledger_.Received(std::string_view(chunk, static_cast<std::size_t>(got)), termChar);
      more = static_cast<std::size_t>(got) == sizeof chunk;
      LookForClose();  // an end behind the bytes dropped
    } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      NoteLost();
    }
  }
  if (more || lost_ || !ledger_.Clean()) return false;
  ledger_.Dropped();
  return true;
}

bool SocketConnection::Sound() {
  if (!lost_) LookForClose();
  return !Faulted();
}

void SocketConnection::LookForClose() {
  const cancellation::CHeldOff heldOff;  // a look that does not wait
  pollfd p{fd_, POLLRDHUP, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) NoteLost();
}
