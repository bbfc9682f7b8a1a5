// Fault injection: rules that change how the reply to a matching command
// travels (or whether the connection survives it).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace vatolbo::emulator {

enum class FaultKind {
  Delay,          // send the reply `delay` later
  NoReply,        // send nothing
  OneBytePieces,  // one segment per byte, `delay` apart
  SplitAt,        // cut the reply after `byte_count` bytes, `delay` apart
  Coalesce,       // hold the reply and send it with the next one, in one segment
  NoTerminator,   // leave out the final line feed
  Garble,         // replace the reply text by non-numeric junk of the same length
  RawReply,       // send `bytes` exactly in place of the reply
  CloseAfter,     // send `byte_count` bytes of the reply, then close (FIN)
  Reset,          // send `byte_count` bytes of the reply, then reset (RST)
  StopReading,    // read nothing more for `delay` (0: until resume_reading)
  Unsolicited,    // after the reply, send `bytes` on their own `delay` later
  Generated,      // in place of the reply: `bytes`, then `byte_count` bytes
                  // of `pattern` repeated (or as many as go out during
                  // `delay`, when `delay` is set), then "\n"
};

struct FaultRule {
  std::string command;  // header as a client writes it ("VOLT?"); empty: every message
  FaultKind kind = FaultKind::Delay;
  std::chrono::milliseconds delay{0};
  std::size_t byte_count = 0;
  std::string bytes;
  std::string pattern;  // of Generated; empty: the digit 1
  int times = 1;  // matching messages it applies to; -1: every one
};

namespace fault {
using std::chrono::milliseconds;
FaultRule delay(std::string command, milliseconds delay);
FaultRule no_reply(std::string command);
FaultRule one_byte_pieces(std::string command, milliseconds pause = milliseconds(2));
FaultRule split_at(std::string command, std::size_t offset, milliseconds pause = milliseconds(20));
FaultRule coalesce(std::string command);
FaultRule no_terminator(std::string command);
FaultRule garble(std::string command);
FaultRule raw_reply(std::string command, std::string bytes);
FaultRule close_after(std::string command, std::size_t bytes_sent = 0);
FaultRule reset(std::string command, std::size_t bytes_sent = 0);
FaultRule stop_reading(std::string command, milliseconds duration = milliseconds(0));
FaultRule unsolicited(std::string command, std::string bytes, milliseconds after = milliseconds(0));
// A reply of `digits` digits and a line feed, made as it is sent.
FaultRule long_reply(std::string command, std::size_t digits);
// Digits without a terminator for `duration`, then a line feed.
FaultRule stream(std::string command, milliseconds duration);
// `head` (a block header, say), `digits` digits, then a line feed.
FaultRule padded_reply(std::string command, std::string head, std::size_t digits);
// `head`, then `pattern` `times` times, then a line feed ("1" and ",1"
// make a list of times + 1 ones).
FaultRule repeated_reply(std::string command, std::string head, std::string pattern, std::size_t times);
// `head`, then `pattern` over and over for `duration`, then a line feed.
FaultRule repeated_stream(std::string command, std::string head, std::string pattern, milliseconds duration);
}  // namespace fault

// How one reply goes out, built from the composed reply and the matching
// rules.
struct ReplyPlan {
  enum class End { Keep, Close, Reset };

  std::string bytes;                 // wire bytes, terminator included
  std::vector<std::size_t> cuts;     // offsets where a new segment starts
  bool every_byte = false;
  std::chrono::milliseconds delay{0};
  std::chrono::milliseconds pause{0};  // between segments
  bool hold = false;
  End end = End::Keep;
  std::size_t end_after = 0;         // bytes sent before End applies
  bool stop_reading = false;
  std::chrono::milliseconds stop_for{0};
  // Bytes of `fill_pattern` repeated (empty: the digit 1) generated after
  // `bytes` as they are sent: `fill_count` of them, or as many as go out
  // during `fill_for`; then `fill_tail`.
  std::size_t fill_count = 0;
  std::chrono::milliseconds fill_for{0};
  std::string fill_pattern;
  std::string fill_tail;
  // Sent on their own, `after_delay` after the reply.
  std::string after;
  std::chrono::milliseconds after_delay{0};
};

void apply_fault(const FaultRule& rule, ReplyPlan& plan);

// Cuts a plan's bytes into the segments to send.
std::vector<std::string> plan_segments(const ReplyPlan& plan);

}  // namespace vatolbo::emulator
