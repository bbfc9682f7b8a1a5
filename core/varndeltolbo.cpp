/*
 * Sets up the driver's identity, specification version, timeouts and error reporter, then runs the
 * base class's final construction. FinalRelease lets the base class go first and removes the
 * reporter last.
 */
#include "core/varndeltolbo.h"

#include <new>

#include "core/model_services.h"

HRESULT VarndelTolbo::FinalConstruct() {
  driverIdentity_ = DriverIdentity{
      .prefix = "vatolbo",
      .identifier = "VarndelTolbo",
      .vendor = "Varndel",
      .description = "IVI Driver for VarndelTolbo",
      .revision = "1.2.2.0",
      .groupCapabilities = "IviACPwrBase,IviACPwrExternalSync,IviACPwrCurrentProtection,"
                           "IviACPwrVoltageProtection,IviACPwrImpedance",
      .supportedInstrumentModels = GetSupportedModelList(),
      .simulationModel = "TOL1000BO",
  };
  specificationMajorVersion_ = 1;
  specificationMinorVersion_ = 2;
  interchangeCheckSupported_ = false;
  selfTestTimeout_ = disableTimeout_ = resetTimeout_ = 2000;
  coercionRecordCapacity_ = 1000;
  // With nothrow, a failed allocation becomes an HRESULT instead of an exception.
  errorReporter_.reset(new (std::nothrow) CVarndelTolboErrorReporter(
      kClsid, static_cast<ICallContextProvider*>(this)));
  if (!errorReporter_) return E_OUTOFMEMORY;
  session_.AttachErrorReporter(errorReporter_.get());
  return CDriver::FinalConstruct();
}

void VarndelTolbo::FinalRelease() {
  CDriver::FinalRelease();
  // The session was given a plain pointer while errorReporter_ owns the object, so it is detached
  // before the object is deleted.
  session_.AttachErrorReporter(nullptr);
  errorReporter_.reset();
}

const CRepCapInfo* const* VarndelTolbo::GetRepCapTable() { return GetDriverRepCapTable(); }
