// vatolbo-emulator: runs the SCPI instrument emulator until SIGINT/SIGTERM.
// The first line on stdout is "listening HOST:PORT".
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "tools/emulator/emulator.h"

namespace {

void usage() {
  std::fputs(
      "usage: vatolbo-emulator [--port N] [--host ADDR] [--model M] [--manufacturer NAME]\n"
      "                        [--serial S] [--firmware F] [--accept-unknown-headers] [--log]\n"
      "  --port 0 (the default) picks a free port; the first line printed is\n"
      "  \"listening ADDR:PORT\". --log prints every received message on stderr.\n",
      stderr);
}

// Leaves `port` alone on failure. The range is checked before narrowing, as 70000 would otherwise
// become 4464.
bool parse_port(const char* text, uint16_t& port) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  vatolbo::emulator::EmulatorOptions options;
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but comes last matches no branch below and ends in the usage
    // text.
    const bool has_value = i + 1 < argc;
    if (arg == "--accept-unknown-headers") {
      options.instrument.accept_unknown_headers = true;
    } else if (arg == "--log") {
      options.on_message = [](int connection, std::string_view message) {
        // The view need not end in a zero byte, so the length is passed along. A line feed is
        // added only if the message brought none, which keeps one log entry from running into the
        // next.
        std::fprintf(stderr, "[%d] %.*s", connection, static_cast<int>(message.size()), message.data());
        if (!message.ends_with('\n')) std::fputc('\n', stderr);
      };
    } else if (arg == "--port" && has_value) {
      if (!parse_port(argv[++i], port)) {
        usage();
        return 2;
      }
    } else if (arg == "--host" && has_value) {
      host = argv[++i];
    } else if (arg == "--model" && has_value) {
      options.instrument.model = argv[++i];
    } else if (arg == "--manufacturer" && has_value) {
      options.instrument.manufacturer = argv[++i];
    } else if (arg == "--serial" && has_value) {
      options.instrument.serial = argv[++i];
    } else if (arg == "--firmware" && has_value) {
      options.instrument.firmware = argv[++i];
    } else {
      usage();
      return 2;
    }
  }

  // Blocked before the emulator exists, because threads inherit the mask of the thread that starts
  // them; a thread with these signals unblocked could take one and end the process. sigwait() also
  // needs them blocked, and a signal that arrives during start-up stays pending until it is
  // called.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    vatolbo::emulator::Emulator emulator(std::move(options));
    // Prints the port that start() returns rather than the one asked for, since 0 asks for a free
    // one.
    const uint16_t bound = emulator.start(host, port);
    std::printf("listening %s:%u\n", host.c_str(), static_cast<unsigned>(bound));
    // Output to a pipe is buffered; unflushed, the line would not reach a waiting parent while
    // sigwait() blocks.
    std::fflush(stdout);
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    // Runs as ordinary code on the main thread, not in a signal handler, so it is not limited to
    // async-signal-safe calls.
    emulator.stop();
  } catch (const std::exception& error) {
    // Exit status 1 means a failure at run time, 2 a wrong command line.
    std::fprintf(stderr, "vatolbo-emulator: %s\n", error.what());
    return 1;
  }
  return 0;
}
