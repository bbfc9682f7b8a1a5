/*
 * Carries one client's traffic, driven from outside with the current time. receive() feeds the
 * framer; schedule() turns a reply plan into chunks with due times, and flush() sends those that
 * are due. reading(), wants_write() and next_timer() tell the caller what to wait for. A
 * connection ends at once, with a reset, or gracefully: FIN first, then the socket closes in
 * finish_closing() after a grace period.
 */
#include "tools/emulator/connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vatolbo::emulator {

namespace {
// How long a closing connection still takes in (and drops) the peer's data,
// so the peer sees a clean end of stream before the socket goes away.
constexpr std::chrono::milliseconds kCloseGrace{50};
}  // namespace

Connection::Connection(int fd, int id, std::size_t max_message_bytes)
    : fd_(fd), id_(id), framer_(max_message_bytes) {}

Connection::~Connection() { end_connection(); }

// May run more than once: with `fd_` at -1 a second call can't close a number that the system has
// since given to another socket.
void Connection::end_connection() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  outgoing_.clear();
}

// Also ends a pause whose time has come, hence not const. A pause without a resume time is not
// lifted here.
bool Connection::reading(Clock::time_point now) {
  if (paused_ && resume_at_ && now >= *resume_at_) paused_ = false;
  return !paused_ && !dead();
}

bool Connection::wants_write(Clock::time_point now) const {
  return !dead() && !outgoing_.empty() && outgoing_.front().due <= now;
}

std::optional<Clock::time_point> Connection::next_timer(Clock::time_point now) const {
  std::optional<Clock::time_point> next;
  // Only a chunk still in the future needs a timer; one already due waits for the socket to become
  // writable.
  if (!outgoing_.empty() && outgoing_.front().due > now) next = outgoing_.front().due;
  if (paused_ && resume_at_) next = next ? std::min(*next, *resume_at_) : *resume_at_;
  if (closing_) next = next ? std::min(*next, closed_at_ + kCloseGrace) : closed_at_ + kCloseGrace;
  return next;
}

void Connection::schedule(ReplyPlan plan, Clock::time_point now) {
  if (plan.stop_reading)
    pause_reading(plan.stop_for.count() > 0 ? std::optional(now + plan.stop_for) : std::nullopt);
  // Held bytes go out in front of the next plan that has bytes of its own and is not held. The
  // delay and end of a held plan are not used.
  if (plan.hold) {
    held_ += plan.bytes;
    return;
  }
  if (!held_.empty() && !plan.bytes.empty()) {
    // Cuts count from the start of the plan's bytes, so they move with the text put in front: with
    // 2 bytes held, a cut at 3 becomes 5.
    for (std::size_t& cut : plan.cuts) cut += held_.size();
    plan.bytes.insert(0, held_);
    held_.clear();
  }
  // The delay counts from the later of now and the last due time, which keeps replies in order:
  // last due at 100 ms, now 40 ms, delay 10 ms gives 110 ms.
  Clock::time_point due = std::max(now, last_due_) + plan.delay;
  bool first = true;
  for (std::string& segment : plan_segments(plan)) {
    // The pause is between segments: the next reply may follow the last one.
    if (!first) due += plan.pause;
    first = false;
    outgoing_.push_back(Chunk{due, std::move(segment)});
  }
  // Queued behind the last segment with the same due time, so the connection ends only after those
  // bytes are handed over.
  if (plan.end != ReplyPlan::End::Keep) outgoing_.push_back(Chunk{due, {}, plan.end});
  last_due_ = due;
}

void Connection::flush(Clock::time_point now) {
  while (!dead() && !outgoing_.empty() && outgoing_.front().due <= now) {
    Chunk& chunk = outgoing_.front();
    if (chunk.end == ReplyPlan::End::Close) {
      outgoing_.clear();
      close_gracefully(now);
      return;
    }
    if (chunk.end == ReplyPlan::End::Reset) {
      reset();
      return;
    }
    const ssize_t sent = ::send(fd_, chunk.bytes.data(), chunk.bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      // The chunk stays at the front and a later flush() tries it again.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      end_connection();
      return;
    }
    // After a partial send only the rest is kept, and the caller is left to wait for writability.
    chunk.bytes.erase(0, static_cast<std::size_t>(sent));
    if (!chunk.bytes.empty()) return;
    outgoing_.pop_front();
  }
}

bool Connection::receive() {
  // One read per call keeps the framer's buffer bounded: the caller takes
  // the complete messages out before the next read.
  char buffer[65536];
  ssize_t got;
  do {
    got = ::recv(fd_, buffer, sizeof buffer, 0);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    // Once closing, input is still read but no longer framed, so no new message comes of it.
    if (!closing_) framer_.feed(buffer, static_cast<std::size_t>(got));
    return true;
  }
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  // Zero bytes mean the peer has ended its stream; output still queued is dropped.
  end_connection();
  return false;
}

void Connection::close_gracefully(Clock::time_point now) {
  // A second call must not move `closed_at_`, which would prolong the grace period.
  if (dead() || closing_) return;
  ::shutdown(fd_, SHUT_WR);
  closing_ = true;
  closed_at_ = now;
}

void Connection::finish_closing(Clock::time_point now) {
  if (dead() || !closing_ || now < closed_at_ + kCloseGrace) return;
  char drain[4096];
  // Closing a socket with unread data makes TCP send a reset, which could cost the peer the last
  // replies, so the input is emptied first.
  while (::recv(fd_, drain, sizeof drain, MSG_DONTWAIT) > 0) {
  }
  end_connection();
}

void Connection::reset() {
  if (dead()) return;
  // Zero linger time turns the close that follows into an RST.
  const linger abort_now{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort_now, sizeof abort_now);
  end_connection();
}

}  // namespace vatolbo::emulator
