// The fault the chaos peer gives one reply: drawn from the seed and the
// reply's own text, so that the peer and a client that knows which reply it
// asked for agree on it whatever happened to the queries before.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vatolbo::chaos {

using std::chrono::milliseconds;

enum class FaultKind {
  Clean,
  Late,            // the whole reply 1.1 to 5 timeouts late
  Split,           // two to four pieces, pauses adding up to 0.4 timeout
  CutShort,        // a head now, the rest 1.1 to 5 timeouts late
  CoalescedJunk,   // the reply and a junk line in one segment
  Garbled,         // junk of the reply's length, no digit in it
  Empty,           // a bare line feed
  Endless,         // digits trickling for 5 timeouts, then a line feed
  Huge,            // the reply behind 1 to 4 MiB of leading zeros
  Silent,          // nothing
  ClosedMidReply,  // a head, then FIN
  Reset,           // a head, then RST
  RefusedLateRest, // a line no reply reads as ("#"), the reply 0.2 to 0.8 timeout later
};
inline constexpr int kFaultKinds = 13;

const char* kind_name(FaultKind kind);
// Whether a driver that holds to its deadline and starts each command on a
// clean line gets this reply as it was meant.
bool must_answer(FaultKind kind);

struct Fault {
  FaultKind kind = FaultKind::Clean;
  milliseconds delay{0};          // Late, CutShort, RefusedLateRest: until the (rest of the) reply
  std::vector<std::size_t> cuts;  // Split: where pieces start; CutShort, closes: the head's length
  milliseconds pause{0};          // Split: between pieces
  std::size_t zeros = 0;          // Huge
};

// `reply` without its line feed; `permille` of the replies get a fault.
Fault draw_fault(uint64_t seed, int permille, std::string_view reply, milliseconds timeout);

// The replies the peer gives, as text without the line feed. A data point
// of bank b (1 to 9) and point p below a million is b*10^6 + p + 0.25: seven
// digits before ".25", so no piece of one reply reads as another's. A
// voltage has three digits before the point and four after it, the last
// one never 0.
std::string data_point_reply(int bank, int64_t point);
std::string voltage_reply(double volts);
// A line the peer adds after a reply: no reply of either kind reads so.
inline constexpr std::string_view kJunkLine = "7777777.75";

}  // namespace vatolbo::chaos
