// The clock of one read operation, kept across all its receives: its
// deadline, and once that has passed, how many bytes the read may still
// take: those that were ready when it first found the deadline passed and
// what the peer's system may hold back behind them
// (SocketConnection::ReceiveReady). So a passed deadline (a timeout of 0
// included) takes all that is ready without waiting, and a peer that keeps
// sending holds the read past it only for those bytes.
#pragma once

#include <cstdint>

#include "platform/visa/io_deadline.h"

struct ReadClock {
  explicit ReadClock(IoDeadline until) : deadline(until) {}

  IoDeadline deadline;
  // Bytes still to take after the deadline; -1 until it was found passed.
  int64_t readyLeft = -1;
};
