// The anchor of the block reads at its best: the query, the header, then
// the data received straight into a new array, each recv asking for all
// that is left (or at most `piece` bytes), the 16-bit elements of what
// landed swapped from most significant byte first at once, while they are
// in the cache (a loop the compiler vectorises), then the line feed. On
// loopback a recv that asks for all brings what is queued, often several
// MiB: fewer calls and switches to the peer than pieces of 256 KiB.
#pragma once

#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "bench/raw_socket.h"

namespace bench {

inline void SwapEach16(uint16_t* values, size_t count) {
  for (size_t i = 0; i < count; ++i) values[i] = static_cast<uint16_t>(values[i] << 8 | values[i] >> 8);
}

inline bool RecvExactly(int fd, char* into, size_t count) {
  for (size_t got = 0; got < count;) {
    const ssize_t n = ::recv(fd, into + got, count - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

struct Int16Block {
  std::unique_ptr<uint16_t[]> values;
  size_t count = 0;
};

// command: the query with its line feed; the reply "#<n><length><data>\n".
inline bool RawBlockQuery(int fd, std::string_view command, Int16Block& block, size_t piece = SIZE_MAX) {
  char head[12] = {};
  if (!SendWhole(fd, command.data(), command.size()) || !RecvExactly(fd, head, 2) || head[0] != '#')
    return false;
  const int digits = head[1] - '0';
  if (digits < 1 || digits > 9 || !RecvExactly(fd, head + 2, static_cast<size_t>(digits))) return false;
  const size_t length = std::strtoul(head + 2, nullptr, 10);
  if (length % 2 != 0) return false;
  block.count = length / 2;
  block.values.reset();  // first, so that its memory serves the new array
  block.values = std::make_unique_for_overwrite<uint16_t[]>(block.count);
  char* data = reinterpret_cast<char*>(block.values.get());
  size_t got = 0, swapped = 0;
  while (got < length) {
    const ssize_t n = ::recv(fd, data + got, std::min(length - got, piece), 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
    SwapEach16(block.values.get() + swapped, got / 2 - swapped);
    swapped = got / 2;
  }
  char end;
  return RecvExactly(fd, &end, 1) && end == '\n';
}

}  // namespace bench
