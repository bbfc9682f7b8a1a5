// The bytes of a message-based session moved straight between the caller's
// memory and the transport, without a SAFEARRAY or a string on the way. The
// driver's own sessions offer it beside IMessage; it reads as IMessage::Read
// does, with the same statuses, and writes as IMessage::Write does but for
// the clean line, which its caller asks for with StartCommand (IMessage's
// writes start on one themselves). Their transport is a byte stream with no
// END signal: how a message is cut into writes makes no difference on the
// wire.
#pragma once

#include "platform/types.h"
#include "platform/visa/io_deadline.h"

class IDirectMessage {
 public:
  // Up to `count` bytes into `dest`; `*got` receives how many came. A
  // deadline given is in force for this read only, as if the session's
  // timeout were set before it and set back after it (the last status is
  // then that of setting it back); null keeps the session's timeout.
  virtual HRESULT ReadInto(char* dest, LONG count, LONG* got, const IoDeadline* deadline) = 0;
  // `first` and then `second` written as one transfer, by the deadline as
  // ReadInto takes it.
  virtual HRESULT WriteGather(const char* first, LONG firstCount, const char* second, LONG secondCount,
                              const IoDeadline* deadline, LONG* written) = 0;
  // Makes the line clean for a new command: drops the buffered input and
  // whatever the transport holds at this moment, without waiting. When
  // `fresh` asks for it, after a fault, or when part of a message was
  // dropped (its rest may still come), the connection is replaced by a new
  // one by the deadline (null: the session's timeout): nothing sent for an
  // earlier command can reach a later one. A failure carries error
  // information; the next command tries again.
  virtual HRESULT StartCommand(bool fresh, const IoDeadline* deadline) = 0;

 protected:
  ~IDirectMessage() = default;
};
