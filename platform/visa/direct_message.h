// The driver's one way down to its socket sessions, beside IMessage: the
// session's stream of bytes received and not read, and transfers straight
// between the caller's memory and the transport. IMessage's reads and
// writes go through the same stream and the same clean line, so every
// reader of the session takes its bytes in arrival order and every writer
// starts a new command. The transport is a byte stream with no END signal:
// how a message is cut into writes makes no difference on the wire.
#pragma once

#include "platform/types.h"
#include "platform/visa/io_deadline.h"
#include "platform/visa/receive_stream.h"

class IDirectMessage {
 public:
  // The session's stream; lives as long as the session.
  virtual ReceiveStream& Stream() = 0;
  // Receives until the stream holds a transfer of the session's rule: the
  // termination character (when enabled) among its first `count` bytes
  // (VISA_S_TERM_CHAR), or `count` bytes (VISA_S_MAX_CNT); `*length` is its
  // length. Takes nothing (but on a timeout what came is dropped with the
  // read). A deadline given is in force for this transfer only, as if the
  // session's timeout were set before it and set back after it (the last
  // status is then that of setting it back); null keeps the session's
  // timeout.
  virtual HRESULT Fill(LONG count, const IoDeadline* deadline, LONG* length) = 0;
  // Up to `count` bytes into `dest`, taken from the stream first; `*got`
  // receives how many came. `binary`: the termination character is data,
  // the read ends at the count. The statuses of IMessage::Read.
  virtual HRESULT ReadInto(char* dest, LONG count, bool binary, LONG* got, const IoDeadline* deadline) = 0;
  // `first` and then `second` written as one transfer, by the deadline as
  // Fill takes it.
  virtual HRESULT WriteGather(const char* first, LONG firstCount, const char* second, LONG secondCount,
                              const IoDeadline* deadline, LONG* written) = 0;
  // Makes the line clean for a new command: drops the stream and whatever
  // the transport holds at this moment, without waiting. When `fresh` asks
  // for it, after a fault, when a reply may still arrive (AbandonReply,
  // and the session's own rule: a query went out and no read took its
  // reply to its end, or a read stopped short of its message's end), or
  // when what was dropped is not whole messages, the connection is
  // replaced by a new one by the deadline (null: the session's timeout):
  // nothing sent for an earlier command can reach a later one. A failure
  // carries error information; the next command tries again.
  virtual HRESULT StartCommand(bool fresh, const IoDeadline* deadline) = 0;
  // The reply being read is given up (refused as unexpected): its rest, or
  // the reply it was taken for, may still come.
  virtual void AbandonReply() = 0;

 protected:
  ~IDirectMessage() = default;
};
