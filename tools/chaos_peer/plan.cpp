/*
 * Computes a reply's fault from nothing but the arguments, and builds the reply texts.
 * draw_fault() seeds a number stream with the seed and a hash of the text, then draws whether
 * there is a fault, which kind, and its details. The order of the draws is part of the result: one
 * more draw, or a changed range, gives other faults for the same seed.
 */
#include "tools/chaos_peer/plan.h"

#include <algorithm>
#include <cstdio>

namespace vatolbo::chaos {

namespace {

// splitmix64: a stream of numbers from one 64-bit state.
class Draws {
 public:
  explicit Draws(uint64_t state) : state_(state) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // In [low, high].
  int64_t between(int64_t low, int64_t high) {
    // Both ends are included, so `high` must not be below `low`: between(11, 50) takes the
    // remainder by 40 and adds 11.
    return low + static_cast<int64_t>(next() % static_cast<uint64_t>(high - low + 1));
  }

 private:
  uint64_t state_;
};

uint64_t fnv1a(std::string_view text) {
  uint64_t h = 0xCBF29CE484222325ull;
  // The cast makes bytes above 127 hash the same whether char is signed or not.
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return h;
}

// Tenths keep the arithmetic in integers: 200 ms and 11 tenths give 220 ms. Fractions of a
// millisecond are cut off.
milliseconds times(milliseconds timeout, int64_t tenths) {
  return milliseconds(timeout.count() * tenths / 10);
}

}  // namespace

const char* kind_name(FaultKind kind) {
  // Indexed by the enum's value, so the order must follow FaultKind.
  static const char* const names[kFaultKinds] = {
      "clean", "late",    "split", "cut short", "coalesced with junk", "garbled",
      "empty", "endless", "huge",  "silent",    "closed mid-reply",    "reset", "refused, rest late"};
  return names[static_cast<int>(kind)];
}

// In these kinds the complete line comes first and without a long delay: the pauses of a split
// reply stay within 0.4 timeout, and the junk follows the line feed.
bool must_answer(FaultKind kind) {
  return kind == FaultKind::Clean || kind == FaultKind::Split || kind == FaultKind::CoalescedJunk;
}

Fault draw_fault(uint64_t seed, int permille, std::string_view reply, milliseconds timeout) {
  Draws draws(seed ^ fnv1a(reply));
  Fault fault;
  // Draws run from 0 to 999, so 0 permille never gives a fault and 1000 always does.
  if (draws.between(0, 999) >= permille) return fault;
  fault.kind = static_cast<FaultKind>(draws.between(1, kFaultKinds - 1));
  const auto length = static_cast<int64_t>(reply.size()) + 1;  // with the line feed
  switch (fault.kind) {
    case FaultKind::Late: fault.delay = times(timeout, draws.between(11, 50)); break;
    case FaultKind::Split: {
      // A short line can't be cut into more pieces than it has bytes. The reply must not be empty,
      // so that there is a place to cut.
      const int64_t pieces = std::min<int64_t>(draws.between(2, 4), length);
      for (int64_t i = 1; i < pieces; ++i)
        fault.cuts.push_back(static_cast<std::size_t>(draws.between(1, length - 1)));
      // The outbox cuts from left to right and needs ascending positions; a repeated one would
      // make an empty piece.
      std::sort(fault.cuts.begin(), fault.cuts.end());
      fault.cuts.erase(std::unique(fault.cuts.begin(), fault.cuts.end()), fault.cuts.end());
      // Divided after duplicates are gone: at 200 ms, two cuts share 80 ms as 40 ms each.
      fault.pause = times(timeout, 4) / static_cast<int64_t>(fault.cuts.size());
      break;
    }
    case FaultKind::CutShort:
      // At least one byte goes early, and the line feed is always in the late rest.
      fault.cuts.push_back(static_cast<std::size_t>(draws.between(1, length - 1)));
      fault.delay = times(timeout, draws.between(11, 50));
      break;
    case FaultKind::ClosedMidReply:
    case FaultKind::Reset:
      // From nothing to the whole text, but never the line feed, so the client gets no complete
      // line.
      fault.cuts.push_back(static_cast<std::size_t>(draws.between(0, length - 1)));
      break;
    case FaultKind::Huge: fault.zeros = static_cast<std::size_t>(draws.between(1 << 20, 4 << 20)); break;
    case FaultKind::RefusedLateRest: fault.delay = times(timeout, draws.between(2, 8)); break;
    default: break;
  }
  return fault;
}

// Bank 3, point 42 gives "3000042.25".
std::string data_point_reply(int bank, int64_t point) {
  return std::to_string(int64_t{bank} * 1000000 + point) + ".25";
}

std::string voltage_reply(double volts) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", volts);
  return text;
}

}  // namespace vatolbo::chaos
