/*
 * Finds message ends in a byte stream that may arrive cut at any point. The scan position and
 * state persist between calls, so next() resumes where it ran out of bytes. It returns one message
 * per call, and callers repeat it until it gives nullopt.
 */
#include "tools/emulator/message_framer.h"

#include <algorithm>

#include "tools/emulator/text.h"

namespace vatolbo::emulator {

void MessageFramer::reset_message_state() {
  state_ = State::Text;
  oversized_ = false;
}

std::optional<MessageFramer::Message> MessageFramer::next() {
  while (scan_ < buffer_.size()) {
    const char c = buffer_[scan_];
    bool message_ends = false;
    switch (state_) {
      case State::Text:
        if (c == '\n') message_ends = true;
        else if (c == '"' || c == '\'') {
          state_ = State::Quoted;
          quote_ = c;
        }
        else if (c == '#') state_ = State::BlockDigitCount;
        ++scan_;
        break;
      case State::Quoted:
        if (c == '\n') message_ends = true;
        else if (c == quote_) state_ = State::Text;
        ++scan_;
        break;
      case State::BlockDigitCount:
        if (c == '0') {
          state_ = State::IndefiniteBlock;
          ++scan_;
        } else if (c >= '1' && c <= '9') {
          length_digits_left_ = c - '0';
          block_left_ = 0;
          state_ = State::BlockLength;
          ++scan_;
        } else {
          state_ = State::Text;  // not a block: look at c again as text
        }
        break;
      case State::BlockLength:
        if (!is_digit(c)) {
          state_ = State::Text;  // malformed header; the parser reports it
          break;
        }
        block_left_ = block_left_ * 10 + static_cast<uint64_t>(c - '0');
        ++scan_;
        if (--length_digits_left_ == 0) state_ = block_left_ ? State::BlockData : State::Text;
        break;
      case State::BlockData: {
        // Block data is passed over without being inspected. If 30 of 100 bytes have arrived,
        // block_left_ keeps 70 for the next feed.
        const uint64_t take = std::min<uint64_t>(block_left_, buffer_.size() - scan_);
        scan_ += static_cast<std::size_t>(take);
        block_left_ -= take;
        if (block_left_ == 0) state_ = State::Text;
        break;
      }
      case State::IndefiniteBlock:
        if (c == '\n') message_ends = true;
        ++scan_;
        break;
    }
    if (message_ends) {
      Message message{buffer_.substr(0, scan_), oversized_};
      buffer_.erase(0, scan_);
      scan_ = 0;
      reset_message_state();
      return message;
    }
    // The state survives the cut, so the rest of a block is still counted off correctly. The
    // terminator does not count: ten bytes and a line feed pass a limit of ten.
    if (scan_ > max_bytes_) {
      buffer_.erase(0, scan_);
      scan_ = 0;
      oversized_ = true;
    }
  }
  return std::nullopt;
}

}  // namespace vatolbo::emulator
