// One client connection of the emulator server: its socket, the framer of
// its input and the timed queue of its output. Used on the server thread
// only.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "tools/emulator/fault.h"
#include "tools/emulator/message_framer.h"

namespace vatolbo::emulator {

using Clock = std::chrono::steady_clock;

class Connection {
 public:
  Connection(int fd, int id, std::size_t max_message_bytes);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd() const { return fd_; }
  int id() const { return id_; }
  MessageFramer& framer() { return framer_; }

  bool dead() const { return fd_ < 0; }
  bool closing() const { return closing_; }
  // Whether input is taken in and executed now.
  bool reading(Clock::time_point now);
  bool wants_write(Clock::time_point now) const;
  // Output is queued (held coalesced bytes do not count).
  bool has_output() const { return !outgoing_.empty(); }
  // The next moment after now when something becomes due (output, resumed
  // reading, the end of a close); output already due waits for POLLOUT.
  std::optional<Clock::time_point> next_timer(Clock::time_point now) const;

  void schedule(ReplyPlan plan, Clock::time_point now);
  // Sends what is due; a failed send ends the connection.
  void flush(Clock::time_point now);
  // Reads what is there into the framer; false at EOF or error (then dead,
  // or, while closing, done).
  bool receive();

  // FIN now; input that still arrives is dropped, and the socket is closed
  // for good a moment later (so the peer's next writes fail).
  void close_gracefully(Clock::time_point now);
  // Ends a closing connection whose grace period is over.
  void finish_closing(Clock::time_point now);
  void reset();             // RST
  void pause_reading(std::optional<Clock::time_point> until) {
    paused_ = true;
    resume_at_ = until;
  }
  void resume_reading() { paused_ = false; }

 private:
  struct Chunk {
    Clock::time_point due;
    std::string bytes;
    ReplyPlan::End end = ReplyPlan::End::Keep;
    std::size_t sent = 0;  // of `bytes`
    // Bytes of a repeated pattern made as they go out: this many, or, with
    // `fill_until`, as many as go out before it. `fill` holds the pattern
    // over and over, `fill_period` long each; `fill_sent` keeps its phase.
    std::size_t fill_left = 0;
    std::optional<Clock::time_point> fill_until;
    std::string fill;
    std::size_t fill_period = 1;
    std::size_t fill_sent = 0;
  };
  static Chunk bytes_chunk(Clock::time_point due, std::string bytes);
  void end_connection();
  // Sends what the socket takes of the front chunk; true when it is done.
  bool send_front(Clock::time_point now);

  int fd_;
  int id_;
  MessageFramer framer_;
  std::deque<Chunk> outgoing_;
  std::string held_;
  Clock::time_point last_due_{};
  bool closing_ = false;
  Clock::time_point closed_at_{};
  bool paused_ = false;
  std::optional<Clock::time_point> resume_at_;
};

}  // namespace vatolbo::emulator
