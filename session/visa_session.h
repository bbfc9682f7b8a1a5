// A session over VISA: the VISA views of the session (all abstract here)
// and the set-up that serial and raw-socket resources need after Open.
#pragma once

#include "session/io_session_core.h"
#include "session/visa_io_session.h"
#include "session/visa_memory_io.h"
#include "session/visa_session_info.h"

class CVisaSession : public CIoSession,
                     public virtual IVisaIoSession,
                     public virtual IVisaLowLevelIo,
                     public virtual IVisaSessionInfo,
                     public virtual IVisaMemoryIo {
 public:
  // Serial resources and TCPIP socket resources get the line feed as
  // termination character, termination enabled and send END enabled.
  HRESULT SetupAfterOpen() override;
};
