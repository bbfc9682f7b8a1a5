// vatolbo-chaos-peer: a faulty instrument for the driver's chaos test.
// Prints "listening 127.0.0.1:PORT", serves until its standard input ends
// (or a minute passes without a message), then prints what it received.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "tools/chaos_peer/peer.h"

namespace {

void usage() {
  std::fputs(
      "usage: vatolbo-chaos-peer [--seed N] [--permille N] [--timeout-ms N]\n"
      "  --permille: replies in a thousand that get a fault (default 60)\n"
      "  --timeout-ms: the client's timeout the faults are measured in (default 200)\n",
      stderr);
}

// The whole text must be a number: for "12x" `end` stops at the x, and for "" it never leaves
// `text`, so both fail. `value` is written even when the result is false, so callers use it only
// after true.
bool parse(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  using vatolbo::chaos::kFaultKinds;
  vatolbo::chaos::PeerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    long long value = 0;
    // No option stands alone, so a last argument without a follower is refused here, which keeps
    // each argv[++i] below inside the array.
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    // The && moves `i` on only once the name has matched. A matching name with a bad value fits no
    // later branch either and ends in the usage text.
    if (arg == "--seed" && parse(argv[++i], 0, INT64_MAX, value)) {
      options.seed = static_cast<uint64_t>(value);
    } else if (arg == "--permille" && parse(argv[++i], 0, 1000, value)) {
      options.permille = static_cast<int>(value);
    } else if (arg == "--timeout-ms" && parse(argv[++i], 1, 60000, value)) {
      options.timeout = std::chrono::milliseconds(value);
    } else {
      usage();
      return 2;
    }
  }
  try {
    vatolbo::chaos::Peer peer(options);
    std::printf("listening 127.0.0.1:%u\n", static_cast<unsigned>(peer.listen()));
    // A pipe is fully buffered, so without the flush a parent waiting for the port would hang
    // while run() serves.
    std::fflush(stdout);
    const vatolbo::chaos::PeerCounts counts = peer.run(STDIN_FILENO);
    std::printf("received %lld queries on %lld connections;", static_cast<long long>(counts.queries),
                static_cast<long long>(counts.connections));
    // Starts at 0, so clean replies are listed too and the numbers add up to the queries.
    for (int kind = 0; kind < kFaultKinds; ++kind)
      std::printf(" %s %lld", vatolbo::chaos::kind_name(static_cast<vatolbo::chaos::FaultKind>(kind)),
                  static_cast<long long>(counts.faults[kind]));
    std::printf("\n");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vatolbo-chaos-peer: %s\n", e.what());
    return 1;
  }
}
