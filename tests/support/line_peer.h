// A small instrument of a test's own on a loopback port: every line it
// receives goes to the test's answer function, which says what to send
// back and when. Replies go out in the order of the lines, each piece at
// its time but never before the pieces of earlier lines, as an instrument
// answers: a late reply arrives after the next command and ahead of its
// reply. Each connection is served on its own; a closed connection takes
// its unsent replies with it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vatolbo::test {

class LinePeer {
 public:
  // One piece of a reply: `bytes` sent `after` the line came in.
  struct Piece {
    std::chrono::milliseconds after{0};
    std::string bytes;
  };
  // The line without its line feed; the pieces to send (none: no reply).
  using Answer = std::function<std::vector<Piece>(std::string_view line)>;

  explicit LinePeer(Answer answer);
  ~LinePeer();
  LinePeer(const LinePeer&) = delete;
  LinePeer& operator=(const LinePeer&) = delete;

  // "TCPIP0::127.0.0.1::<port>::SOCKET"
  std::string resource() const;
  // Every line received so far, in order, without line feeds.
  std::vector<std::string> lines() const;
  // Connections accepted so far.
  int connections() const;
  // Reply bytes the system took so far (sends that returned), over all
  // connections.
  int64_t sent() const { return sent_.load(); }
  // Every open connection ends now, as an instrument that closes its end
  // (FIN) or resets (RST); replies not sent yet go with it.
  enum class End { Close, Reset };
  void EndConnections(End how);

  // The usual answers of an instrument the driver opens: "*IDN?", and "0"
  // to any other query; no reply to a command.
  static std::vector<Piece> Usual(std::string_view line);
  // bank * 10^6 + point + 0.25 for "WAVE:DATA:POIN? <bank>,<point>"; 0 when
  // the line is no such query.
  static double DataPointValue(std::string_view line);

 private:
  struct Connection;
  void Accept();
  void Serve(const std::shared_ptr<Connection>& connection);
  void Send(const std::shared_ptr<Connection>& connection);

  Answer answer_;
  int listener_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::shared_ptr<Connection>> connections_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
  std::atomic<int64_t> sent_{0};
  std::thread acceptor_;
};

}  // namespace vatolbo::test
