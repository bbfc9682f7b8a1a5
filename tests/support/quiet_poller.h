// An error poller that finds no instrument error: sessions under test poll
// through it without a query of their own on the line.
#pragma once

#include "session/instr_error_poller.h"

namespace vatolbo::test {

class QuietPoller : public IInstrErrorPoller {
 public:
  HRESULT PollInstrumentErrors() override { return S_OK; }
};

}  // namespace vatolbo::test
