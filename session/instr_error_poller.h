// Instrument status poll that the session runs after its polling operations.
#pragma once

#include "platform/types.h"

class IInstrErrorPoller {
 public:
  virtual HRESULT PollInstrumentErrors() = 0;

 protected:
  ~IInstrErrorPoller() = default;
};
