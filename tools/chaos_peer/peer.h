// The chaos peer: an instrument on a loopback port that answers every query
// once and in order, and gives its data points and voltages the faults its
// plan draws. One connection at a time: a new one replaces the old, whose
// pending output is dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "tools/chaos_peer/plan.h"

namespace vatolbo::chaos {

struct PeerOptions {
  uint64_t seed = 1;
  int permille = 60;  // replies that get a fault
  milliseconds timeout{200};
  milliseconds idle_limit{60000};  // stops after this long without a message
};

struct PeerCounts {
  int64_t queries = 0;      // traceable queries received
  int64_t connections = 0;  // accepted
  int64_t faults[kFaultKinds] = {};
};

class Peer {
 public:
  explicit Peer(PeerOptions options);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Binds 127.0.0.1 on an ephemeral port; throws std::system_error.
  uint16_t listen();
  // Serves until `stop_fd` (say, standard input) reads end of file or the
  // idle limit passes.
  PeerCounts run(int stop_fd);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vatolbo::chaos
