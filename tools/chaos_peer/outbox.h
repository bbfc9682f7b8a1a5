// The timed output of one connection of the chaos peer: pieces of bytes,
// each sent when due and in order, a trickle of digits, or the end of the
// connection.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "tools/chaos_peer/plan.h"

namespace vatolbo::chaos {

using Clock = std::chrono::steady_clock;

class Outbox {
 public:
  enum class Sent { Open, Closed, Reset, Lost };

  // Queues one reply (text without the line feed) as the fault says,
  // after everything queued before it.
  void queue(const std::string& reply, const Fault& fault, milliseconds timeout, Clock::time_point now);

  // The front piece is due and not yet sent in full.
  bool wants_write(Clock::time_point now) const;
  std::optional<Clock::time_point> next_due() const;
  // Sends what is due on `fd` without blocking; says how the connection
  // stands afterwards (Closed: FIN sent, Reset: RST sent, Lost: a send failed).
  Sent flush(int fd, Clock::time_point now);

 private:
  enum class End { None, Close, Reset };
  struct Piece {
    Clock::time_point due;
    std::string bytes;
    std::size_t sent = 0;
    std::optional<Clock::time_point> trickle_until;  // digits until then
    End end = End::None;
  };
  void add(Clock::time_point due, std::string bytes, End end = End::None);

  std::deque<Piece> pieces_;
  Clock::time_point last_due_{};
};

}  // namespace vatolbo::chaos
