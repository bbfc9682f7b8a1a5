// The session layer alone, as the driver holds it: a CVisaComSession
// opened on a resource with an error reporter, an enum formatter and a
// poller that never polls.
#pragma once

#include <string>

#include "core/error_reporter.h"
#include "platform/visa/resource_manager.h"
#include "session/instr_error_poller.h"
#include "session/visa_com_session.h"
#include "tests/support/table_enum_formatter.h"

namespace session_bench {

class StandaloneSession {
 public:
  explicit StandaloneSession(const std::string& resource) {
    RegisterVisaComClasses();
    ok_ = SUCCEEDED(session_.Open(resource, &poller_, &reporter_, &formatter_));
  }
  bool ok() const { return ok_; }
  CVisaComSession* operator->() { return &session_; }

 private:
  class QuietPoller : public IInstrErrorPoller {
   public:
    HRESULT PollInstrumentErrors() override { return S_OK; }
  };
  CVarndelTolboErrorReporter reporter_{GUID{}, nullptr};
  QuietPoller poller_;
  TableEnumFormatter formatter_;
  CVisaComSession session_;
  bool ok_ = false;
};

}  // namespace session_bench
