/*
 * Builds fault rules and turns them into a plan for sending one reply. A builder sets the fields
 * its kind needs and leaves the others at their defaults; apply_fault then writes the rule into a
 * ReplyPlan, and plan_segments cuts the finished bytes into pieces. Several rules can shape one
 * plan: delays and cuts add up, while a field such as the pause keeps the last value written.
 */
#include "tools/emulator/fault.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace vatolbo::emulator {

namespace fault {
namespace {
FaultRule rule(std::string command, FaultKind kind) {
  FaultRule r;
  r.command = std::move(command);
  r.kind = kind;
  return r;
}
}  // namespace

FaultRule delay(std::string command, milliseconds delay) {
  FaultRule r = rule(std::move(command), FaultKind::Delay);
  r.delay = delay;
  return r;
}
FaultRule no_reply(std::string command) { return rule(std::move(command), FaultKind::NoReply); }
FaultRule one_byte_pieces(std::string command, milliseconds pause) {
  FaultRule r = rule(std::move(command), FaultKind::OneBytePieces);
  r.delay = pause;
  return r;
}
FaultRule split_at(std::string command, std::size_t offset, milliseconds pause) {
  FaultRule r = rule(std::move(command), FaultKind::SplitAt);
  r.byte_count = offset;
  r.delay = pause;
  return r;
}
FaultRule coalesce(std::string command) { return rule(std::move(command), FaultKind::Coalesce); }
FaultRule no_terminator(std::string command) { return rule(std::move(command), FaultKind::NoTerminator); }
FaultRule garble(std::string command) { return rule(std::move(command), FaultKind::Garble); }
FaultRule raw_reply(std::string command, std::string bytes) {
  FaultRule r = rule(std::move(command), FaultKind::RawReply);
  r.bytes = std::move(bytes);
  return r;
}
FaultRule close_after(std::string command, std::size_t bytes_sent) {
  FaultRule r = rule(std::move(command), FaultKind::CloseAfter);
  r.byte_count = bytes_sent;
  return r;
}
FaultRule reset(std::string command, std::size_t bytes_sent) {
  FaultRule r = rule(std::move(command), FaultKind::Reset);
  r.byte_count = bytes_sent;
  return r;
}
FaultRule stop_reading(std::string command, milliseconds duration) {
  FaultRule r = rule(std::move(command), FaultKind::StopReading);
  r.delay = duration;
  return r;
}
FaultRule unsolicited(std::string command, std::string bytes, milliseconds after) {
  FaultRule r = rule(std::move(command), FaultKind::Unsolicited);
  r.bytes = std::move(bytes);
  r.delay = after;
  return r;
}
// The pattern stays empty, which stands for the digit 1, and the delay stays 0, so the byte count
// sets the length.
FaultRule long_reply(std::string command, std::size_t digits) {
  FaultRule r = rule(std::move(command), FaultKind::Generated);
  r.byte_count = digits;
  return r;
}
// The reverse of long_reply: the delay is set, so time and not a count ends the digits.
FaultRule stream(std::string command, milliseconds duration) {
  FaultRule r = rule(std::move(command), FaultKind::Generated);
  r.delay = duration;
  return r;
}
FaultRule padded_reply(std::string command, std::string head, std::size_t digits) {
  FaultRule r = rule(std::move(command), FaultKind::Generated);
  r.bytes = std::move(head);
  r.byte_count = digits;
  return r;
}
FaultRule repeated_reply(std::string command, std::string head, std::string pattern, std::size_t times) {
  // The count is in bytes, not repetitions: ",1" three times gives 6, and with the head "1" the
  // reply is "1,1,1,1\n". The size has to be read before the next line moves the pattern.
  FaultRule r = padded_reply(std::move(command), std::move(head), times * pattern.size());
  r.pattern = std::move(pattern);
  return r;
}
FaultRule repeated_stream(std::string command, std::string head, std::string pattern, milliseconds duration) {
  FaultRule r = stream(std::move(command), duration);
  r.bytes = std::move(head);
  r.pattern = std::move(pattern);
  return r;
}
}  // namespace fault

// Applies one rule on top of what earlier rules left in the plan, so a kind that edits the bytes
// sees them as already changed.
void apply_fault(const FaultRule& rule, ReplyPlan& plan) {
  switch (rule.kind) {
    case FaultKind::Delay:
      // Added, so rules of 10 ms and 20 ms delay the reply by 30 ms.
      plan.delay += rule.delay;
      break;
    case FaultKind::NoReply:
      plan.bytes.clear();
      break;
    case FaultKind::OneBytePieces:
      plan.every_byte = true;
      plan.pause = rule.delay;
      break;
    case FaultKind::SplitAt:
      // Cuts may arrive in any order, as plan_segments sorts them. There is one pause for all of
      // them, that of the last rule.
      plan.cuts.push_back(rule.byte_count);
      plan.pause = rule.delay;
      break;
    case FaultKind::Coalesce:
      plan.hold = true;
      break;
    case FaultKind::NoTerminator:
      // The emptiness test comes first because back() on an empty string is undefined; a command
      // without a reply gets here with no bytes.
      if (!plan.bytes.empty() && plan.bytes.back() == '\n') plan.bytes.pop_back();
      break;
    case FaultKind::Garble: {
      static constexpr std::string_view kJunk = "?@#$%&!~";
      // The final line feed is spared, so the client still sees a complete message: "1.25\n"
      // becomes "?@#$\n".
      const std::size_t text = plan.bytes.size() - (plan.bytes.ends_with('\n') ? 1 : 0);
      for (std::size_t i = 0; i < text; ++i) plan.bytes[i] = kJunk[i % kJunk.size()];
      break;
    }
    case FaultKind::RawReply:
      plan.bytes = rule.bytes;
      break;
    case FaultKind::CloseAfter:
    case FaultKind::Reset:
      plan.end = rule.kind == FaultKind::Reset ? ReplyPlan::End::Reset : ReplyPlan::End::Close;
      // With 0, the default of both builders, the connection ends before any of the reply is sent.
      plan.end_after = rule.byte_count;
      break;
    case FaultKind::StopReading:
      plan.stop_reading = true;
      plan.stop_for = rule.delay;
      break;
    case FaultKind::Unsolicited:
      plan.after = rule.bytes;
      plan.after_delay = rule.delay;
      break;
    case FaultKind::Generated:
      plan.bytes = rule.bytes;
      plan.fill_count = rule.byte_count;
      plan.fill_for = rule.delay;
      plan.fill_pattern = rule.pattern;
      // The line feed is kept apart from the bytes because it has to follow the fill, which is
      // generated only while sending.
      plan.fill_tail.assign(1, '\n');
      break;
  }
}

// For "12345\n" with cuts 4 and 2 the result is "12", "34" and "5\n". If the connection ends after
// 3 bytes, the text shrinks to "123" first, cut 4 falls away and "12" and "3" remain. Empty bytes
// give no segments.
std::vector<std::string> plan_segments(const ReplyPlan& plan) {
  std::string_view bytes = plan.bytes;
  // An end_after beyond the reply sends all of it.
  if (plan.end != ReplyPlan::End::Keep) bytes = bytes.substr(0, std::min(bytes.size(), plan.end_after));
  std::vector<std::string> segments;
  if (plan.every_byte) {
    for (const char c : bytes) segments.emplace_back(1, c);
    return segments;
  }
  std::vector<std::size_t> cuts = plan.cuts;
  std::sort(cuts.begin(), cuts.end());
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    // Drops offset 0, duplicates and offsets at or past the end, which would make empty segments.
    // The test against from works only on sorted cuts.
    if (cut <= from || cut >= bytes.size()) continue;
    segments.emplace_back(bytes.substr(from, cut - from));
    from = cut;
  }
  if (from < bytes.size()) segments.emplace_back(bytes.substr(from));
  return segments;
}

}  // namespace vatolbo::emulator
