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
  // Drops the buffered input and whatever the transport holds at this
  // moment, without waiting and without touching the thread's error
  // object; `*bytes` receives how many bytes went, `*messages` how many of
  // them ended a message with the termination character (while it is on).
  // Nothing goes while another session's lock keeps this one from I/O.
  virtual void DropReady(LONG* bytes, LONG* messages) = 0;

 protected:
  ~IDirectMessage() = default;
};
