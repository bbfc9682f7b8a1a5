// The byte stream of one raw TCP socket resource. What it receives goes to
// the session's receive stream (receive_stream.h), which outlives it: reads
// end at the termination character (when asked for), else at the requested
// count, else fail at the deadline. Packet boundaries never end a read.
//
// Every byte that goes out or comes in is entered in the connection's
// ledger (line_ledger.h). A connection that saw a fault (a read or write
// that timed out or failed, the peer gone) is suspect: it is not used for
// another command, since whatever the peer still sends for the old one
// could answer the new one. Its owner connects anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "platform/types.h"
#include "platform/visa/io_deadline.h"
#include "platform/visa/line_ledger.h"
#include "platform/visa/read_clock.h"
#include "platform/visa/receive_stream.h"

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
  // Receives into `stream` until it holds a transfer by the rule: the
  // termination character among its first `count` bytes (VISA_S_TERM_CHAR),
  // or `count` bytes (VISA_S_MAX_CNT); `*length` is the transfer's length.
  // Takes nothing: on a timeout (the connection is then faulted) what came
  // stays in the stream for the next read; or VISA_E_CONN_LOST. Once the
  // clock's deadline has passed, only what was ready then is taken,
  // without waiting.
  HRESULT Fill(ReceiveStream& stream, const ReadRule& rule, ReadClock& clock, std::size_t* length);
  // Up to `rule.count` bytes into `dest`, the held ones first: a transfer
  // by the rule, taken. A large read with no termination character held
  // goes from the socket straight into `dest`, and what comes behind the
  // termination character stays in the stream. The failures of Fill, which
  // leave every byte that came in the stream.
  HRESULT ReadInto(ReceiveStream& stream, const ReadRule& rule, ReadClock& clock, char* dest, std::size_t& got);
  // Sends all of `first` followed by `second`, together (one system call
  // while the socket takes them all); on a timeout or a lost connection
  // `written` tells how much went out, and the line is suspect (the
  // message it carried is the owner's to cut).
  HRESULT WriteGather(std::string_view first, std::string_view second, IoDeadline deadline, std::size_t& written);
  // Drops what `stream` holds and what the socket holds at this moment,
  // with one receive that does not wait. True when the line is clean then:
  // what was dropped is whole messages (see LineLedger::Clean) and nothing
  // more waits in the socket.
  bool DropReady(ReceiveStream& stream, uint8_t termChar);

  // One look that does not wait: true while the peer is there and the
  // line is not faulted.
  bool Sound();

  LineLedger& Ledger() { return ledger_; }
  // The peer is gone: nothing more goes out or comes in here.
  bool Lost() const { return lost_; }
  // Lost, or suspect: a read or write timed out or failed, or a reply was
  // refused.
  bool Faulted() const { return lost_ || ledger_.Suspect(); }

 private:
  // Bytes one receive into the stream asks for at least.
  static constexpr std::size_t kReceivePiece = 65536;
  // Reads at least this large skip the stream.
  static constexpr std::size_t kStraightReadAtLeast = kReceivePiece / 2;
  // A receive timeout this short is replaced for a wait without deadline.
  static constexpr int64_t kShortestKeptWaitUs = 100000;
  // Bytes a read takes past its deadline beyond those the socket held
  // then: what a peer's system may still hold back behind a full receive
  // buffer, sent as the read takes the rest (4 MiB, the largest send
  // buffer Linux gives a connection of its own accord).
  static constexpr int64_t kHeldBackAtMost = int64_t{4} << 20;

  explicit SocketConnection(int fd) : fd_(fd) {}
  // Makes the socket's receive timeout fit a wait of `leftUs` microseconds (-1: no
  // deadline); false when it cannot be set.
  bool LimitWait(int64_t leftUs);
  // One recv of up to `size` bytes, waiting until the clock's deadline
  // (once it passed: ReceiveReady): the bytes, 0 when the peer closed, else
  // -1 with errno (EAGAIN: nothing came in time).
  ssize_t Receive(char* into, std::size_t size, ReadClock& clock);
  // A receive that does not wait, within what was ready when the read
  // first found its deadline passed and kHeldBackAtMost behind it.
  ssize_t ReceiveReady(char* into, std::size_t size, ReadClock& clock);
  // Waits for input by the clock and appends it to the stream; false on
  // timeout (a lost connection is noted and answers true). `term` ends the
  // messages the ledger counts.
  bool ReceiveMore(ReceiveStream& stream, ReadClock& clock, uint8_t term);
  // The peer is gone (a receive of 0 bytes or a failure other than "nothing
  // ready").
  void NoteLost() {
    lost_ = true;
    ledger_.MarkSuspect();
  }
  // Notes the peer gone when it closed or reset its end, without waiting
  // and without taking a byte.
  void LookForClose();
  // Bytes beyond the held ones received straight into `dest`.
  HRESULT ReceiveInto(ReceiveStream& stream, const ReadRule& rule, ReadClock& clock, char* dest, std::size_t& got);
  HRESULT TimedOut(const char* what);
  // A read reached `bytes`, behind which `heldAfter` bytes of the stream
  // stay unread; it ended at the terminator or at its count.
  void ReadTo(std::string_view bytes, std::size_t heldAfter, bool atTerminator, uint8_t term);

  int fd_;
  int64_t waitLimitUs_ = 0;  // the socket's receive timeout (us); 0: none, -1: not known
  bool lost_ = false;
  LineLedger ledger_;
};
