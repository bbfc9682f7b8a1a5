// Clients of the minimal server, one of each kind per set: a driver, a
// standalone session and a raw socket. The sides of a row take several
// sets in turns, so that no side's figure hangs on the receive window one
// connection happened to grow.
#pragma once

#include <memory>
#include <vector>

#include "bench/initialized_driver.h"
#include "bench/raw_socket.h"
#include "bench/session/session_peers.h"
#include "bench/session/standalone_session.h"

namespace session_bench {

struct PeerClients {
  explicit PeerClients(bench::PeerProcess& peer)
      : driver(peer.resource()), session(peer.resource()), raw(peer.port()) {}
  bool ok() const { return driver.ok() && session.ok() && raw.fd() >= 0; }

  bench::InitializedDriver driver;
  StandaloneSession session;
  bench::RawConnection raw;
};

// `count` sets on the minimal server; empty when one fails to connect.
inline std::vector<std::unique_ptr<PeerClients>> ClientSets(int count) {
  std::vector<std::unique_ptr<PeerClients>> sets;
  for (int i = 0; i < count; ++i) {
    sets.push_back(std::make_unique<PeerClients>(MinimalPeer()));
    if (!sets.back()->ok()) return {};
  }
  return sets;
}

}  // namespace session_bench
