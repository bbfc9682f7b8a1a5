/*
 * Answers program messages by their literal prefix, without a full parser. handle() consumes the
 * message from the front through take() and number(), while channel() searches what is left for a
 * channel list. Voltages that were set are kept per channel as finished reply text.
 */
#include "tools/chaos_peer/instrument.h"

#include <charconv>
#include <cmath>

#include "tools/chaos_peer/plan.h"

namespace vatolbo::chaos {

namespace {

// Leaves the text untouched when the prefix does not match, so another prefix can be tried on it.
bool take(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

template <class T>
bool number(std::string_view& text, T& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // from_chars skips no spaces itself and leaves value unchanged on failure, so callers keep their
  // default.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

// "(@<n>)" somewhere in the rest of the message; channel 1 without one.
int channel(std::string_view text) {
  const auto at = text.find("(@");
  int n = 1;
  if (at == std::string_view::npos) return n;
  text.remove_prefix(at + 2);
  // Stops at the first non-digit, so "(@2,3)" gives 2.
  number(text, n);
  return n;
}

}  // namespace

std::optional<Answer> Instrument::handle(std::string_view message) {
  if (message.starts_with(':')) message.remove_prefix(1);
  if (take(message, "WAVE:DATA:POIN?")) {
    int bank = 0;
    double point = 0;
    if (!number(message, bank) || !take(message, ",") || !number(message, point)) return Answer{"0"};
    return Answer{data_point_reply(bank, std::llround(point)), true};
  }
  if (take(message, "VOLT?")) {
    const auto kept = volts_.find(channel(message));
    return Answer{kept != volts_.end() ? kept->second : voltage_reply(0), true};
  }
  if (take(message, "VOLT ")) {
    double volts = 0;
    // "VOLT 12.5,(@2)" stores the reply for 12.5 under channel 2; an unreadable number changes
    // nothing.
    if (number(message, volts)) volts_[channel(message)] = voltage_reply(volts);
    return std::nullopt;
  }
  if (message == "*IDN?") return Answer{"Varndel,TOL6000BO2R,SN000001,1.0"};
  const auto header_end = message.find(' ');
  // Only the header decides: "MEAS? (@1)" is a query and gets "0". Without a space, the whole
  // message is the header.
  if (message.substr(0, header_end).ends_with('?')) return Answer{"0"};
  return std::nullopt;
}

}  // namespace vatolbo::chaos
