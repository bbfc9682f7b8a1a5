#include "platform/visa/query_detector.h"

#include <algorithm>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

uint64_t QueryDetector::EndMessage() {
  const uint64_t ended = query_ ? 1 : 0;
  state_ = State::UnitStart;
  open_ = query_ = false;
  return ended;
}

uint64_t QueryDetector::Feed(std::string_view bytes) {
  uint64_t ended = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (state_ == State::BlockData) {
      const auto skip = std::min<uint64_t>(blockLeft_, bytes.size() - i);
      blockLeft_ -= skip;
      i += static_cast<std::size_t>(skip) - 1;
      if (blockLeft_ == 0) state_ = State::Data;
      continue;
    }
    if (c == '\n') {
      ended += EndMessage();
      continue;
    }
    open_ = true;
    switch (state_) {
      case State::UnitStart:
        if (!IsBlank(c) && c != ';') {
          state_ = State::Header;
          query_ = query_ || c == '?';
        }
        break;
      case State::Header:
        if (c == '?') query_ = true;
        if (IsBlank(c)) state_ = State::Data;
        if (c == ';') state_ = State::UnitStart;
        break;
      case State::Data:
        if (c == '"' || c == '\'') {
          quote_ = c;
          state_ = State::Quoted;
        } else if (c == '#') {
          state_ = State::Hash;
        } else if (c == ';') {
          state_ = State::UnitStart;
        }
        break;
      case State::Quoted:
        if (c == quote_) state_ = State::Data;  // a doubled quote enters the string again
        break;
      case State::Hash:
        if (c == '0') {
          state_ = State::Indefinite;
        } else if (IsDigit(c)) {
          lengthDigits_ = c - '0';
          blockLeft_ = 0;
          state_ = State::BlockDigits;
        } else {
          state_ = State::Data;  // a number in another base: #H, #Q, #B
          --i;
        }
        break;
      case State::BlockDigits:
        if (!IsDigit(c)) {
          state_ = State::Data;
          --i;
          break;
        }
        blockLeft_ = blockLeft_ * 10 + static_cast<uint64_t>(c - '0');
        if (--lengthDigits_ == 0) state_ = blockLeft_ > 0 ? State::BlockData : State::Data;
        break;
      case State::BlockData:
      case State::Indefinite:
        break;  // an indefinite block runs to the line feed that ends its message
    }
  }
  return ended;
}
