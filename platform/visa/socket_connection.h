// The byte stream of one raw TCP socket resource, with a receive buffer.
// Reads end at the termination character (when asked for), else at the
// requested count, else fail at the deadline; the bytes a read received
// before its deadline are taken with it (as a VISA read hands them to its
// caller). Packet boundaries never end a read.
//
// A connection that saw a fault (a read or write that timed out or failed,
// the peer gone) is not used for another command: whatever the peer still
// sends for the old one could answer the new one. Its owner connects anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/types.h"
#include "platform/visa/io_deadline.h"

class SocketConnection {
 public:
  // The deadline bounds the connection set-up (name lookup excepted);
  // without one it waits as long as the system does. Failures carry error
  // information.
  static HRESULT Connect(const std::string& host, uint16_t port, IoDeadline deadline,
                         std::unique_ptr<SocketConnection>& out);
  ~SocketConnection();
  SocketConnection(const SocketConnection&) = delete;
  SocketConnection& operator=(const SocketConnection&) = delete;

  struct ReadRule {
    std::size_t count;
    bool stopAtTermChar;
    uint8_t termChar;
  };
  // A deadline that has passed reads only what is ready. Returns
  // VISA_S_TERM_CHAR or VISA_S_MAX_CNT with the bytes in out, VISA_E_TMO
  // with up to `count` received bytes dropped, or VISA_E_CONN_LOST.
  HRESULT Read(const ReadRule& rule, IoDeadline deadline, std::string& out);
  // The same into `dest`, which has room for `rule.count` bytes; `got`
  // receives how many were delivered. A large read with no termination
  // character buffered goes from the socket straight into `dest`.
  HRESULT ReadInto(const ReadRule& rule, IoDeadline deadline, char* dest, std::size_t& got);
  // Sends all of data; on a timeout or a lost connection `written` tells
  // how much went out.
  HRESULT Write(std::string_view data, IoDeadline deadline, std::size_t& written);
  // The same for `first` followed by `second`, sent together (one system
  // call while the socket takes them all).
  HRESULT WriteGather(std::string_view first, std::string_view second, IoDeadline deadline, std::size_t& written);
  // Drops buffered input and what the socket holds at this moment, with one
  // read that does not wait; true when the line is clean: nothing was
  // dropped and no read left a message unfinished, or what was dropped
  // ended with `termChar` (whole messages, the rest of an unfinished one
  // among them, nothing of them still on its way).
  bool DropReady(uint8_t termChar);

  std::size_t buffered() const { return tail_ - head_; }
  // A read or write timed out or failed, or the peer is gone.
  bool Faulted() const { return faulted_ || lost_; }

 private:
  // Bytes one receive into the buffer asks for at least.
  static constexpr std::size_t kReceivePiece = 65536;
  // Reads at least this large skip the buffer.
  static constexpr std::size_t kStraightReadAtLeast = kReceivePiece / 2;
  // A receive timeout this short is replaced for a wait without deadline.
  static constexpr int64_t kShortestKeptWaitUs = 100000;

  explicit SocketConnection(int fd) : fd_(fd) {}
  // Makes the socket's receive timeout fit a wait of `leftUs` microseconds (-1: no
  // deadline); false when it cannot be set.
  bool LimitWait(int64_t leftUs);
  // One recv of up to `size` bytes, waiting until the deadline (once it
  // passed: only what is ready): the bytes, 0 when the peer closed, else -1
  // with errno (EAGAIN: nothing came in time).
  ssize_t Receive(char* into, std::size_t size, IoDeadline deadline);
  // Waits for input until the deadline and appends it; false on timeout.
  bool ReceiveMore(IoDeadline deadline);
  // Appends bytes received past the end of a read to the buffer.
  void Keep(const char* bytes, std::size_t count);
  // Hands out `count` buffered bytes into `dest`, else into `out`.
  void Take(std::size_t count, char* dest, std::string* out);
  HRESULT ReadCore(const ReadRule& rule, IoDeadline deadline, char* dest, std::string* out, std::size_t& got);
  // Bytes beyond the buffered ones received straight into `dest`.
  HRESULT ReceiveInto(const ReadRule& rule, IoDeadline deadline, char* dest, std::size_t& got);
  // How a read ended, noted for the next command.
  HRESULT Ended(const ReadRule& rule, HRESULT status);

  int fd_;
  std::vector<char> buffer_;  // the bytes from head_ to tail_ are buffered
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  int64_t waitLimitUs_ = 0;  // the socket's receive timeout (us); 0: none, -1: not known
  bool lost_ = false;
  bool faulted_ = false;
  bool midMessage_ = false;
};
