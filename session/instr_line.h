// What the instrument buffer needs of its session: the one stream of bytes
// received and not read, its transfers under the running operation's
// deadline, and the clean line before a new command.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "platform/visa/receive_stream.h"

class IInstrLine {
 public:
  // S_OK while the running operation's deadline has not passed, else the
  // timeout report: a peer that keeps sending cannot hold an operation
  // past its timeout.
  virtual HRESULT CheckDeadline() = 0;
  // The session's stream of bytes received and not read; null while no
  // transport is open. Every reader of the session takes from it.
  virtual ReceiveStream* Stream() = 0;
  // Receives until the stream holds a transfer: the termination character
  // (when enabled) among its first `count` bytes (S_OK: it ends the
  // message), or `count` bytes (IO_S_MORE_DATA); `*length` is its length.
  // Takes nothing. Failures are reported as the raw read reports them.
  virtual HRESULT FillStream(int32_t count, int32_t* length) = 0;
  // One transfer of up to `count` bytes into `dest`, the held ones first;
  // `binary`: the termination character is data. S_OK when it ended the
  // message, IO_S_MORE_DATA when not; failures as FillStream's.
  virtual HRESULT ReadStream(char* dest, int32_t count, bool binary, int32_t* got) = 0;
  // One transfer of `first` and then `second`, part of the command going
  // out; a failure is reported as the raw write reports it. `*written`
  // receives the bytes sent.
  virtual HRESULT WriteStream(const char* first, int32_t firstCount, const char* second, int32_t secondCount,
                              int32_t* written) = 0;
  // A new command, whose bytes the next writes send: drops every byte the
  // stream and the transport hold, without waiting; on a fresh line, made
  // within the operation's deadline, unless the line is clean (see
  // IDirectMessage::StartCommand). Leaves the thread's error object as it
  // was, unless it fails.
  virtual HRESULT StartCommand() = 0;
  // The reply being read is refused: the next command goes out on a fresh
  // line.
  virtual void AbandonReply() = 0;

 protected:
  ~IInstrLine() = default;
};
