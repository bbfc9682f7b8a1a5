// The COM side of a driver root: object root, error-information support and
// the instrument session the root owns.
#pragma once

#include "core/driver.h"
#include "platform/com_object.h"
#include "platform/errorinfo.h"
#include "session/visa_com_session.h"

template <class T>
class _Driver : public ComObjectRoot, public CDriver, public ISupportErrorInfo {
 public:
  using CDriver::FinalConstruct;
  using CDriver::FinalRelease;

  // The session serves as the driver's IIoSession for the life of the root.
  IIoSession* GetIoSession() override { return &session_; }
  CVisaComSession* GetVisaComSession() { return &session_; }

  // Every interface of the object but IUnknown and ISupportErrorInfo sets
  // error information.
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
    if (iid == IID_IUnknown || iid == IID_ISupportErrorInfo) return S_FALSE;
    for (const InterfaceEntry& entry : com_detail::InterfaceTable<T>::entries)
      if (entry.iid == iid) return S_OK;
    return S_FALSE;
  }

 protected:
  _Driver() = default;

  CVisaComSession session_;
};
