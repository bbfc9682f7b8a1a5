#include "platform/visa/reply_framing.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// A byte after which a response data element may start: a separator of
// units or data elements, or a blank (after a response header).
bool ElementMayFollow(char c) { return c == ',' || c == ';' || IsBlank(c); }

// The next place of one byte value in the bytes fed, from a position that
// only moves forward: each byte is searched once.
class NextOf {
 public:
  NextOf(std::string_view bytes, char c) : bytes_(bytes), c_(c) {}
  // Where the byte first is at or after `from`; the end when nowhere.
  std::size_t From(std::size_t from) {
    if (at_ < from || at_ == kNotLooked) {
      const void* hit = std::memchr(bytes_.data() + from, c_, bytes_.size() - from);
      at_ = hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes_.data()) : bytes_.size();
    }
    return at_;
  }

 private:
  static constexpr std::size_t kNotLooked = static_cast<std::size_t>(-1);
  std::string_view bytes_;
  char c_;
  std::size_t at_ = kNotLooked;
};

}  // namespace

uint64_t ReplyFraming::Feed(std::string_view bytes, char term) {
  uint64_t ended = 0;
  NextOf nextTerm(bytes, term), nextHash(bytes, '#'), nextQuote(bytes, '"');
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
        } else if (!ElementMayFollow(c)) {
          state_ = State::Body;
        }
        ++i;
        break;
      case State::Body: {
        // The usual case: text with no '#' or quote up to the terminator,
        // passed over whole.
        const std::size_t end = nextTerm.From(i);
        if (nextHash.From(i) >= end && nextQuote.From(i) >= end) {
          if (end == bytes.size() && ElementMayFollow(bytes.back())) state_ = State::ElementStart;
          i = end;
          break;
        }
        // Else unit by unit: up to a separator, a blank, a string or the end.
        while (i < end && !ElementMayFollow(bytes[i]) && bytes[i] != '"') ++i;
        if (i < end) {
          state_ = bytes[i] == '"' ? State::Quoted : State::ElementStart;
          ++i;
        }
        break;
      }
      case State::Quoted:
        // A doubled quote leaves the string and enters it again.
        i = std::min(nextTerm.From(i), nextQuote.From(i));
        if (i < bytes.size() && bytes[i] != term) {
          state_ = State::Body;
          ++i;
        }
        break;
      case State::Indefinite:
        i = nextTerm.From(i);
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
