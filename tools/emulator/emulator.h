// The SCPI instrument emulator: a TCP server on its own thread in front of
// one emulated instrument shared by all connections. Every public member is
// thread-safe; the control calls let tests change the instrument, inject
// faults and read the log of received messages.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/emulator/command_table.h"
#include "tools/emulator/fault.h"
#include "tools/emulator/instrument.h"
#include "tools/emulator/value.h"

namespace vatolbo::emulator {

struct EmulatorOptions {
  InstrumentOptions instrument;
  std::size_t max_message_bytes = std::size_t{16} << 20;
  // Called on the server thread with every received message (exact bytes).
  std::function<void(int connection, std::string_view message)> on_message;
};

struct ReceivedMessage {
  int connection;     // 1 for the first accepted connection, and so on
  std::string bytes;  // exactly as received, terminator included
};

class Emulator {
 public:
  explicit Emulator(EmulatorOptions options = {});
  ~Emulator();  // stops
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // Binds (port 0: an ephemeral port), listens and starts the server
  // thread; returns the port. Throws std::system_error.
  uint16_t start(const std::string& host = "127.0.0.1", uint16_t port = 0);
  void stop();
  uint16_t port() const;
  // "TCPIP0::<host>::<port>::SOCKET"
  std::string resource_name() const;

  // Instrument state. Headers are written as a client writes them ("VOLT").
  void add_command(const CommandDef& def);
  void set_canned(std::string_view header, std::string_view parameter, int channel, Value value);
  void set_setting(std::string_view header, int channel, std::string value);
  std::optional<std::string> setting(std::string_view header, int channel);
  void set_event_status(uint8_t bits);  // ORed into the event status register
  uint8_t event_status();
  void push_error(int code, std::string_view text);
  std::vector<std::string> errors();
  int trigger_count();

  // Faults apply in the order added; each to `times` matching messages.
  void add_fault(FaultRule rule);
  void clear_faults();

  std::vector<ReceivedMessage> received() const;
  // The received messages without their "\n" or "\r\n".
  std::vector<std::string> received_commands() const;
  void clear_received();
  bool wait_for_received(std::size_t count, std::chrono::milliseconds timeout) const;
  // Waits until every reply (and every byte a fault scheduled) has gone
  // out; coalesced replies held back for the next one do not count.
  bool wait_for_quiet(std::chrono::milliseconds timeout) const;

  void close_connections();  // FIN on every connection
  void reset_connections();  // RST on every connection
  void resume_reading();
  std::size_t open_connections() const;
  std::size_t accepted_connections() const;
  bool wait_for_open_connections(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vatolbo::emulator
