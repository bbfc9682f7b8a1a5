// What one connection to the instrument owes, kept in one place:
// - the replies owed: one for each program message with a query that a line
//   feed ended; a read that ends at the terminator of a response message
//   pays one (a message ends at the terminator, except inside the data of a
//   definite length block, reply_framing.h). A read that stops at its count
//   leaves its reply owed, and reading its rest pays it;
// - whether the line is suspect: a fault, a refused reply or a failed write
//   make it so, and only a new connection clears that;
// - where the message going out stands, and where the readers stand in the
//   messages that came, beside where the arrivals stand.
// A new command may go out on the same connection only while it is clean.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/visa/query_detector.h"
#include "platform/visa/reply_framing.h"

class LineLedger {
 public:
  // Bytes of a command went out.
  void Sent(std::string_view bytes) {
    if (bytes.empty()) return;
    started_ = false;
    owed_ += outgoing_.Feed(bytes);
  }
  // Bytes arrived from the instrument, ended (when they end a message) by
  // `term`.
  void Received(std::string_view bytes, uint8_t term) {
    arrived_ += bytes.size();
    arrivals_.Feed(bytes, static_cast<char>(term));
  }
  // The bytes that arrived so far.
  uint64_t Arrived() const { return arrived_; }
  // A reader reached `bytes`, the last of them the one before offset `end`
  // among the bytes that arrived (bytes reached before count once). A read
  // that ended at the terminator of a message pays its reply.
  void Read(std::string_view bytes, uint64_t end, bool atTerminator, uint8_t term) {
    if (end <= readTo_) return;
    const uint64_t start = end - bytes.size();
    const uint64_t ended = reads_.Feed(bytes.substr(readTo_ > start ? readTo_ - start : 0), static_cast<char>(term));
    readTo_ = end;
    if (atTerminator && ended > 0 && owed_ > 0) --owed_;
  }
  // What arrived was dropped whole before a new command: the readers start
  // at the next message.
  void Dropped() {
    reads_ = arrivals_;
    readTo_ = arrived_;
  }
  // A new command starts on this line; its bytes continue it.
  void Start() { started_ = true; }
  void MarkSuspect() { suspect_ = true; }
  // The message going out is cut (a write failed, or its line turned bad
  // while it was open): the next bytes start a new one, and the line is
  // suspect. Returns where the cut message stood, to follow its rest.
  QueryDetector Cut() {
    const QueryDetector stood = outgoing_;
    outgoing_ = QueryDetector();
    started_ = false;
    suspect_ = true;
    return stood;
  }

  uint64_t Owed() const { return owed_; }
  bool Suspect() const { return suspect_; }
  // Bytes of a message went out and no line feed ended it yet: the next
  // bytes continue it.
  bool MessagePartSent() const { return outgoing_.MessageOpen(); }
  // A command started here and none of its bytes went out yet.
  bool Started() const { return started_; }
  // Nothing owed, nothing suspect, no read stopped inside a message, what
  // arrived ends whole (what is unread is whole messages that came unasked)
  // and no message half sent: a new command may go out here.
  bool Clean() const {
    return owed_ == 0 && !suspect_ && reads_.AtMessageStart() && arrivals_.AtMessageStart() &&
           !outgoing_.MessageOpen();
  }

 private:
  QueryDetector outgoing_;
  ReplyFraming arrivals_;  // the bytes that arrived
  ReplyFraming reads_;     // the bytes readers reached
  uint64_t arrived_ = 0;
  uint64_t readTo_ = 0;
  uint64_t owed_ = 0;
  bool suspect_ = false;
  bool started_ = false;
};
