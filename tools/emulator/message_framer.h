// Splits the byte stream of one connection into program messages. A message
// ends at a line feed outside quoted strings and outside the data of
// IEEE 488.2 definite-length blocks, whose data may hold any byte. Memory
// stays bounded: a message longer than the limit is cut, its bytes are
// dropped (block data counted off without being kept), and it is returned
// marked oversized once its end arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vatolbo::emulator {

class MessageFramer {
 public:
  struct Message {
    std::string bytes;  // with its terminator
    bool oversized = false;
  };

  explicit MessageFramer(std::size_t max_message_bytes) : max_bytes_(max_message_bytes) {}

  void feed(const char* data, std::size_t size) { buffer_.append(data, size); }
  std::optional<Message> next();
  std::size_t buffered() const { return buffer_.size(); }

 private:
  enum class State { Text, Quoted, BlockDigitCount, BlockLength, BlockData, IndefiniteBlock };

  void reset_message_state();

  std::size_t max_bytes_;
  std::string buffer_;
  std::size_t scan_ = 0;
  State state_ = State::Text;
  char quote_ = 0;
  int length_digits_left_ = 0;
  uint64_t block_left_ = 0;
  bool oversized_ = false;
};

}  // namespace vatolbo::emulator
