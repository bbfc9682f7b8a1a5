#include "session/visa_com_session.h"

#include "session/error_reporter.h"

HRESULT CVisaComSession::NotConnected() {
  if (driverReporter_ == nullptr) return kNotConnected;
  return driverReporter_->ReportNotInitialized("");
}
