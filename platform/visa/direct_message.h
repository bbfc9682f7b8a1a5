// The driver's one way down to its socket sessions, beside IMessage: the
// session's stream of bytes received and not read, and transfers straight
// between the caller's memory and the transport. IMessage's reads and
// writes go through the same stream and the same clean line, so every
// reader of the session takes its bytes in arrival order and every writer
// starts a new command. The transport is a byte stream with no END signal:
// how a message is cut into writes makes no difference on the wire.
#pragma once

#include <cstdint>

#include "platform/growing_read.h"
#include "platform/types.h"
#include "platform/visa/io_deadline.h"
#include "platform/visa/receive_stream.h"

// Who started the message a write carries: the caller's raw writes, or a
// command of the driver's own (StartCommand). The rest of a message belongs
// to whoever started it.
enum class Writer : uint8_t { kCaller, kDriver };

class IDirectMessage {
 public:
  // The session's stream; lives as long as the session.
  virtual ReceiveStream& Stream() = 0;
  // Receives until the stream holds a transfer of the session's rule: the
  // termination character (when enabled) among its first `count` bytes
  // (VISA_S_TERM_CHAR), or `count` bytes (VISA_S_MAX_CNT); `*length` is its
  // length. Takes nothing: on a failure what came stays in the stream. A
  // deadline given is in force for this transfer only, as if the session's
  // timeout were set before it and set back after it (the last status is
  // then that of setting it back); null keeps the session's timeout. Once
  // it has passed, what is ready is taken without waiting.
  virtual HRESULT Fill(LONG count, const IoDeadline* deadline, LONG* length) = 0;
  // Up to `count` bytes into `dest`, taken from the stream first; `*got`
  // receives how many came. `binary`: the termination character is data,
  // the read ends at the count. The statuses of IMessage::Read.
  virtual HRESULT ReadInto(char* dest, LONG count, bool binary, LONG* got, const IoDeadline* deadline) = 0;
  // The one read that grows `storage` with what comes: up to `limit`
  // bytes, ending at the termination character (when enabled), else at
  // the limit (VISA_S_MAX_CNT), by the deadline as Fill takes it; once it
  // has passed, what is ready is taken without waiting. A read that fails
  // leaves `storage` empty and every byte it took in the stream, for the
  // next read. E_OUTOFMEMORY when the storage cannot grow.
  virtual HRESULT ReadGrowing(growing_read::Storage& storage, int64_t limit, const IoDeadline* deadline) = 0;
  // `first` and then `second` written as one transfer, by the deadline as
  // Fill takes it; `*written` receives the bytes sent, a failed transfer's
  // included. A message is what the line carries, however it is cut into
  // writes.
  // - The caller's bytes continue the caller's message going out; with
  //   none open they start a new command on a clean line. The rest of a
  //   caller's message cut by a fault or by a driver's command fails
  //   (VISA_E_IO) and goes nowhere, up to the end the query detector
  //   follows, whatever runs between, until EndCut.
  // - The driver's bytes continue the command StartCommand started. A
  //   command cut by a fault ends there: its later bytes fail with that
  //   fault and go nowhere, and nothing of it is left to anybody.
  virtual HRESULT WriteGather(const char* first, LONG firstCount, const char* second, LONG secondCount,
                              const IoDeadline* deadline, LONG* written, Writer writer) = 0;
  // Starts a command of the driver's own, whose bytes the next writes
  // send (they continue it, in as many writes as it takes): drops the
  // stream and whatever the transport holds at this moment, without
  // waiting. Unless the line is clean then (nothing owed, nothing suspect,
  // whole messages dropped), the connection is replaced by a new one by
  // the deadline (null: the session's timeout): nothing sent for an earlier
  // command can reach a later one. It never continues a message a write
  // left open: that message is cut as a fault cuts it (its connection ends
  // unused, so the instrument executes no part of it), and the command
  // starts on a new connection. A failure carries error information; the
  // next command tries again.
  virtual HRESULT StartCommand(const IoDeadline* deadline) = 0;
  // The reply being read is given up (refused as unexpected): the line is
  // suspect, and the next command goes out on a new connection.
  virtual void AbandonReply() = 0;
  // A clear of the driver's own: the next command goes out on a new
  // connection. The rest of a caller's cut message stays cut.
  virtual HRESULT ClearLine(const IoDeadline* deadline) = 0;
  // The caller's cut ends (a reset: the instrument starts over): the next
  // raw write is a new command.
  virtual void EndCut() = 0;

 protected:
  ~IDirectMessage() = default;
};
