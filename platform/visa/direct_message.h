// The bytes of a message-based session moved straight between the caller's
// memory and the transport, without a SAFEARRAY or a string on the way. The
// driver's own sessions offer it beside IMessage; it reads and writes as
// IMessage::Read and IMessage::Write do, with the same statuses.
#pragma once

#include "platform/types.h"

class IDirectMessage {
 public:
  // Up to `count` bytes into `dest`; `*got` receives how many came.
  virtual HRESULT ReadInto(char* dest, LONG count, LONG* got) = 0;
  virtual HRESULT WriteFrom(const char* bytes, LONG count, LONG* written) = 0;

 protected:
  ~IDirectMessage() = default;
};
