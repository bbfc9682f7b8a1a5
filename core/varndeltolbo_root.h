// The machinery of the driver root that needs nothing above the core: the
// driver's identity, versions, timeouts and error reporter (CVarndelTolboRoot),
// and the COM side with the session and the five inherent interfaces
// (_VarndelTolboRoot<T>). The final root class derives from
// _VarndelTolboRoot<itself> and adds the interfaces of the upper folders.
#pragma once

#include <memory>
#include <string_view>

#include "core/driver.h"
#include "core/error_reporter.h"
#include "core/ivi_inherent_members.h"
#include "platform/com_object.h"
#include "platform/errorinfo.h"
#include "session/visa_com_session.h"

inline constexpr CLSID kVarndelTolboClsid = MakeGuid("{BADA2988-8763-40A1-AA5E-10681765CC2B}");

class CVarndelTolboRoot : public CDriver {
 public:
  // Identity, versions, timeouts and the error reporter, then the driver's
  // own final construction.
  HRESULT FinalConstruct() override;
  // Releases the tree links, then deletes the error reporter.
  void FinalRelease() override;

  HRESULT OnInitialize() override { return S_OK; }
  HRESULT OnClose() override { return S_OK; }
  HRESULT OnFinalConstruct() override { return S_OK; }
  void OnFinalRelease() override {}

  IErrorReporter* GetErrorReporter() override { return errorReporter_.get(); }
  std::string GetClassName() override { return "VarndelTolbo"; }

 protected:
  CVarndelTolboRoot() = default;
  // The session the reporter is attached to.
  virtual CVisaComSession& OwnSession() = 0;

 private:
  std::unique_ptr<CVarndelTolboErrorReporter> errorReporter_;
};

// The five inherent interfaces as a root lists them.
using IviInherentInterfaces =
    InterfaceList<IIviDriver, IIviDriverOperation, IIviDriverIdentity,
                  Via<IIviComponentIdentity, IIviDriverIdentity>, IIviDriverUtility>;

// IIviDriver answered with the root's own bodies, also when root class T has
// a class interface derived from IIviDriver as another base; and the five
// inherent interfaces of such a root.
template <class T>
using RootIviDriver = Via<IIviDriver, IviDriverMembers<T>>;
template <class T>
using RootIviInherentInterfaces =
    InterfaceList<RootIviDriver<T>, IIviDriverOperation, IIviDriverIdentity,
                  Via<IIviComponentIdentity, IIviDriverIdentity>, IIviDriverUtility>;

template <class T>
class _VarndelTolboRoot : public ComObjectRoot,
                          public CVarndelTolboRoot,
                          public ISupportErrorInfo,
                          public IviDriverMembers<T>,
                          public IviDriverOperationMembers<T>,
                          public IviDriverIdentityMembers<T>,
                          public IviDriverUtilityMembers<T> {
 public:
  static constexpr CLSID kClsid = kVarndelTolboClsid;
  static constexpr std::string_view kClassName = "VarndelTolbo";

  using CVarndelTolboRoot::FinalConstruct;
  using CVarndelTolboRoot::FinalRelease;

  // Writes the class identifier into *clsid and returns it.
  static GUID* GetDriverClsid(GUID* clsid) {
    *clsid = kClsid;
    return clsid;
  }

  // The root's own IIviDriver. A final class with a class interface derived
  // from IIviDriver holds more than one IIviDriver base; these name the
  // root's own one, and back.
  IIviDriver& AsIviDriver() { return static_cast<IviDriverMembers<T>&>(*this); }
  static T& FromIviDriver(IIviDriver& driver) { return static_cast<T&>(static_cast<IviDriverMembers<T>&>(driver)); }

  // The session serves as the driver's IIoSession for the life of the root.
  IIoSession* GetIoSession() override { return &session_; }
  CVisaComSession* GetVisaComSession() override { return &session_; }

  // Every interface of the object but IUnknown and ISupportErrorInfo sets
  // error information.
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
    if (iid == IID_IUnknown || iid == IID_ISupportErrorInfo) return S_FALSE;
    for (const InterfaceEntry& entry : com_detail::InterfaceTable<T>::entries)
      if (entry.iid == iid) return S_OK;
    return S_FALSE;
  }

 protected:
  _VarndelTolboRoot() = default;
  CVisaComSession& OwnSession() override { return session_; }

  CVisaComSession session_;
};
