/*
 * Turns a reply and its fault into timed pieces and sends them when they fall due. queue() appends
 * pieces at the back and flush() takes them off the front, while wants_write() and next_due() tell
 * a poll loop whether to ask for writability and how long to sleep. All of these look at the front
 * piece only, so due times must not decrease along the queue; `last_due_` carries the latest one
 * from reply to reply.
 */
#include "tools/chaos_peer/outbox.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace vatolbo::chaos {

namespace {
constexpr std::string_view kTrickle = "1111111111111111";
constexpr milliseconds kTrickleEvery{10};
}  // namespace

void Outbox::add(Clock::time_point due, std::string bytes, End end) {
  Piece piece;
  piece.due = due;
  piece.bytes = std::move(bytes);
  piece.end = end;
  pieces_.push_back(std::move(piece));
  last_due_ = std::max(last_due_, due);
}

void Outbox::queue(const std::string& reply, const Fault& fault, milliseconds timeout,
                   Clock::time_point now) {
  const std::string line = reply + '\n';
  // Replies never overtake each other: if the last piece queued is due in 300 ms, this reply
  // starts then and not now.
  const Clock::time_point start = std::max(now, last_due_);
  // A lambda, because most kinds have no cuts and front() on an empty vector is undefined; only
  // kinds with a cut call it.
  const auto head = [&] { return line.substr(0, fault.cuts.front()); };
  switch (fault.kind) {
    case FaultKind::Clean: add(start, line); break;
    case FaultKind::Late: add(start + fault.delay, line); break;
    // With "1000005.25", cuts {3, 7} and a pause of 40 ms, "100" goes at once, "0005" after 40 ms
    // and ".25" with the line feed after 80 ms.
    case FaultKind::Split: {
      std::size_t from = 0;
      Clock::time_point due = start;
      for (const std::size_t cut : fault.cuts) {
        add(due, line.substr(from, cut - from));
        from = cut;
        due += fault.pause;
      }
      add(due, line.substr(from));
      break;
    }
    case FaultKind::CutShort:
      add(start, head());
      add(start + fault.delay, line.substr(fault.cuts.front()));
      break;
    case FaultKind::CoalescedJunk: add(start, line + std::string(kJunkLine) + '\n'); break;
    case FaultKind::Garbled: {
      static constexpr std::string_view kJunk = "?@#$%&!~QZXW";
      std::string junk(reply.size(), ' ');
      for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = kJunk[i % kJunk.size()];
      add(start, junk + '\n');
      break;
    }
    case FaultKind::Empty: add(start, "\n"); break;
    // The trickle skips add(), so `last_due_` moves only with the closing line feed, which holds
    // back the next reply until the trickle is over.
    case FaultKind::Endless: {
      Piece trickle;
      trickle.due = start;
      trickle.trickle_until = start + 5 * timeout;
      pieces_.push_back(std::move(trickle));
      add(start + 5 * timeout, "\n");
      break;
    }
    case FaultKind::Huge: add(start, std::string(fault.zeros, '0') + line); break;
    case FaultKind::Silent: break;
    // The head may be empty; its piece is still queued, because it carries the end of the
    // connection.
    case FaultKind::ClosedMidReply: add(start, head(), End::Close); break;
    case FaultKind::Reset: add(start, head(), End::Reset); break;
    case FaultKind::RefusedLateRest:
      add(start, "#\n");
      add(start + fault.delay, line);
      break;
  }
}

bool Outbox::wants_write(Clock::time_point now) const {
  return !pieces_.empty() && pieces_.front().due <= now;
}

std::optional<Clock::time_point> Outbox::next_due() const {
  if (pieces_.empty()) return std::nullopt;
  return pieces_.front().due;
}

Outbox::Sent Outbox::flush(int fd, Clock::time_point now) {
  while (!pieces_.empty() && pieces_.front().due <= now) {
    Piece& piece = pieces_.front();
    // Refilled in place on each turn. A batch interrupted by a full socket buffer starts over,
    // which the client can't tell, as the digits are all alike.
    if (piece.trickle_until) {
      if (now >= *piece.trickle_until) {
        pieces_.pop_front();
        continue;
      }
      piece.bytes.assign(kTrickle);
      piece.sent = 0;
    }
    while (piece.sent < piece.bytes.size()) {
      const ssize_t n = ::send(fd, piece.bytes.data() + piece.sent, piece.bytes.size() - piece.sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      // The piece stays in front with `sent` kept, so wants_write() remains true and the next call
      // resumes at the same byte.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Sent::Open;
      if (n < 0) return Sent::Lost;
      piece.sent += static_cast<std::size_t>(n);
    }
    if (piece.trickle_until) {
      // Still the front piece, only due 10 ms later; after a late call the loop sends the missed
      // batches at once.
      piece.due += kTrickleEvery;
      continue;
    }
    // Copied first, since pop_front() destroys what `piece` refers to.
    const End end = piece.end;
    pieces_.pop_front();
    if (end == End::Close) {
      ::shutdown(fd, SHUT_WR);
      pieces_.clear();
      return Sent::Closed;
    }
    // Only reports the reset: the caller still holds the descriptor and must close it so that an
    // RST goes out.
    if (end == End::Reset) {
      pieces_.clear();
      return Sent::Reset;
    }
  }
  return Sent::Open;
}

}  // namespace vatolbo::chaos
