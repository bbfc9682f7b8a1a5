// The chaos peer (tools/chaos_peer) in a process of its own, on a loopback
// port; ended when its standard input closes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

class ChaosPeerProcess {
 public:
  ChaosPeerProcess(uint64_t seed, int permille, int timeoutMs);
  ~ChaosPeerProcess();
  ChaosPeerProcess(const ChaosPeerProcess&) = delete;
  ChaosPeerProcess& operator=(const ChaosPeerProcess&) = delete;

  bool started() const { return port_ > 0; }
  // "TCPIP0::127.0.0.1::<port>::SOCKET"
  std::string resource() const;
  // Ends the peer; its last line says what it received.
  std::string finish();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  FILE* output_ = nullptr;
  int port_ = 0;
};
