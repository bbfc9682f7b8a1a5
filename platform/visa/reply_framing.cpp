#include "platform/visa/reply_framing.h"

#include <algorithm>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first byte from `i` on for which `stops` holds; the end when none
// does.
template <class Stops>
std::size_t FindFirst(std::string_view bytes, std::size_t i, Stops stops) {
  while (i < bytes.size() && !stops(bytes[i])) ++i;
  return i;
}

}  // namespace

uint64_t ReplyFraming::Feed(std::string_view bytes, char term) {
  uint64_t ended = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (state_ == State::BlockData) {
      const auto skip = static_cast<std::size_t>(std::min<uint64_t>(blockLeft_, bytes.size() - i));
      blockLeft_ -= skip;
      i += skip;
      if (blockLeft_ == 0) state_ = State::Body;
      continue;
    }
    const char c = bytes[i];
    if (c == term) {
      state_ = State::Start;
      ++ended;
      ++i;
      continue;
    }
    switch (state_) {
      case State::Start:
      case State::ElementStart:
        if (c == '#') {
          state_ = State::Hash;
        } else if (c == '"') {
          state_ = State::Quoted;
        } else if (c != ' ' && c != ',' && c != ';') {
          state_ = State::Body;
        }
        ++i;
        break;
      case State::Body:
        // The usual case: text up to a separator, a string or the end.
        i = FindFirst(bytes, i, [term](char b) { return b == term || b == ',' || b == ';' || b == '"'; });
        if (i < bytes.size() && bytes[i] != term) {
          state_ = bytes[i] == '"' ? State::Quoted : State::ElementStart;
          ++i;
        }
        break;
      case State::Quoted:
        // A doubled quote leaves the string and enters it again.
        i = FindFirst(bytes, i, [term](char b) { return b == term || b == '"'; });
        if (i < bytes.size() && bytes[i] != term) {
          state_ = State::Body;
          ++i;
        }
        break;
      case State::Indefinite:
        i = FindFirst(bytes, i, [term](char b) { return b == term; });
        break;
      case State::Hash:
        if (c == '0') {
          state_ = State::Indefinite;
          ++i;
        } else if (IsDigit(c)) {
          lengthDigits_ = c - '0';
          blockLeft_ = 0;
          state_ = State::BlockDigits;
          ++i;
        } else {
          state_ = State::Body;  // no block: a number in another base (#H, #Q, #B)
        }
        break;
      case State::BlockDigits:
        if (!IsDigit(c)) {
          state_ = State::Body;  // no block after all
          break;
        }
        blockLeft_ = blockLeft_ * 10 + static_cast<uint64_t>(c - '0');
        if (--lengthDigits_ == 0) state_ = blockLeft_ > 0 ? State::BlockData : State::Body;
        ++i;
        break;
      case State::BlockData:
        break;  // handled above
    }
  }
  return ended;
}
