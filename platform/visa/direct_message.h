// The bytes of a message-based session moved straight between the caller's
// memory and the transport, without a SAFEARRAY or a string on the way. The
// driver's own sessions offer it beside IMessage; it reads and writes as
// IMessage::Read and IMessage::Write do, with the same statuses. Their
// transport is a byte stream with no END signal: how a message is cut into
// writes makes no difference on the wire.
#pragma once

#include "platform/types.h"

class IDirectMessage {
 public:
  // WriteGather's timeout for "the session's own".
  static constexpr LONG kSessionTimeout = -2;

  // Up to `count` bytes into `dest`; `*got` receives how many came.
  virtual HRESULT ReadInto(char* dest, LONG count, LONG* got) = 0;
  virtual HRESULT WriteFrom(const char* bytes, LONG count, LONG* written) = 0;
  // `first` and then `second` written as one transfer, with `timeoutMs`
  // (-1 or more) in force for this transfer only, as if the session's
  // timeout were set before it and set back after it (the last status is
  // then that of setting it back); kSessionTimeout keeps the session's.
  virtual HRESULT WriteGather(const char* first, LONG firstCount, const char* second, LONG secondCount,
                              LONG timeoutMs, LONG* written) = 0;
  // Makes the line clean for a new command: drops the buffered input and
  // whatever the transport holds at this moment, without waiting. When
  // `fresh` asks for it, after a fault, or when part of a message was
  // dropped (its rest may still come), the connection is replaced by a new
  // one within `timeoutMs` (or kSessionTimeout): nothing sent for an
  // earlier command can reach a later one. A failure carries error
  // information; the next command tries again.
  virtual HRESULT StartCommand(bool fresh, LONG timeoutMs) = 0;

 protected:
  ~IDirectMessage() = default;
};
