#include "platform/visa/reply_framing.h"

#include <algorithm>
#include <cstring>

uint64_t ReplyFraming::Feed(std::string_view bytes, char term) {
  uint64_t ended = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    switch (state_) {
      case State::BlockData: {
        const auto skip = static_cast<std::size_t>(std::min<uint64_t>(blockLeft_, bytes.size() - i));
        blockLeft_ -= skip;
        i += skip;
        if (blockLeft_ == 0) state_ = State::Body;
        continue;
      }
      case State::Body: {
        // The usual case: text up to the terminator.
        const void* hit = std::memchr(bytes.data() + i, term, bytes.size() - i);
        if (hit == nullptr) return ended;
        i = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data()) + 1;
        state_ = State::Start;
        ++ended;
        continue;
      }
      case State::Start:
        state_ = c == '#' ? State::Hash : State::Body;
        if (c == '#') ++i;
        continue;
      case State::Hash:
        if (c >= '1' && c <= '9') {
          lengthDigits_ = c - '0';
          blockLeft_ = 0;
          state_ = State::BlockDigits;
          ++i;
        } else {
          state_ = State::Body;  // "#0" (ends at the terminator) or no block at all
        }
        continue;
      case State::BlockDigits:
        if (c < '0' || c > '9') {
          state_ = State::Body;  // no block after all
          continue;
        }
        blockLeft_ = blockLeft_ * 10 + static_cast<uint64_t>(c - '0');
        if (--lengthDigits_ == 0) state_ = blockLeft_ > 0 ? State::BlockData : State::Body;
        ++i;
        continue;
    }
  }
  return ended;
}
