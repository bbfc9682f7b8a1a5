#include "core/varndeltolbo_root.h"

#include <new>

#include "platform/visa/resource_manager.h"

HRESULT CVarndelTolboRoot::FinalConstruct() {
  // The session opens instruments through the VISA-COM classes; those not
  // registered yet are registered now (a failure shows when a session opens).
  RegisterVisaComClasses();
  driverIdentity_ = DriverIdentity{
      .prefix = "vatolbo",
      .identifier = "VarndelTolbo",
      .vendor = "Varndel",
      .description = "IVI Driver for VarndelTolbo",
      .revision = "1.2.2.0",
      .groupCapabilities = "IviACPwrBase,IviACPwrExternalSync,IviACPwrCurrentProtection,"
                           "IviACPwrVoltageProtection,IviACPwrImpedance",
      .supportedInstrumentModels =
          GetModelVocabulary() != nullptr ? GetModelVocabulary()->GetSupportedModelList() : std::string(),
      .simulationModel = "TOL1000BO",
  };
  specificationMajorVersion_ = 1;
  specificationMinorVersion_ = 2;
  interchangeCheckSupported_ = false;
  selfTestTimeout_ = disableTimeout_ = resetTimeout_ = 2000;
  coercionRecordCapacity_ = 1000;
  errorReporter_.reset(new (std::nothrow) CVarndelTolboErrorReporter(
      kVarndelTolboClsid, static_cast<ICallContextProvider*>(this)));
  if (!errorReporter_) return E_OUTOFMEMORY;
  OwnSession().AttachErrorReporter(errorReporter_.get());
  // A refused reply leaves the line for a fresh one.
  errorReporter_->SetReplyRefusalListener(&OwnSession());
  return CDriver::FinalConstruct();
}

void CVarndelTolboRoot::FinalRelease() {
  CDriver::FinalRelease();
  OwnSession().AttachErrorReporter(nullptr);
  errorReporter_.reset();
}
