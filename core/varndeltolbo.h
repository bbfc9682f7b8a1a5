// The driver root object: one instance is one driver. Its COM interfaces
// are listed in `Interfaces`; QueryInterface answers them in that order and
// IUnknown with the first.
#pragma once

#include <memory>

#include "core/driver_object.h"
#include "core/error_reporter.h"

class VarndelTolbo : public _Driver<VarndelTolbo> {
 public:
  static constexpr CLSID kClsid = MakeGuid("{BADA2988-8763-40A1-AA5E-10681765CC2B}");
  static constexpr std::string_view kClassName = "VarndelTolbo";

  using Interfaces = InterfaceList<ISupportErrorInfo>;

  // Writes the class identifier into *clsid and returns it.
  static GUID* GetDriverClsid(GUID* clsid) {
    *clsid = kClsid;
    return clsid;
  }

  // Identity, versions, timeouts and the error reporter, then the driver's
  // own final construction.
  HRESULT FinalConstruct();
  // Releases the tree links, then deletes the error reporter.
  void FinalRelease();

  HRESULT OnInitialize() override { return S_OK; }
  HRESULT OnClose() override { return S_OK; }
  HRESULT OnFinalConstruct() override { return S_OK; }
  void OnFinalRelease() override {}

  IErrorReporter* GetErrorReporter() override { return errorReporter_.get(); }
  std::string GetClassName() override { return std::string(kClassName); }
  const CRepCapInfo* const* GetRepCapTable() override;

 protected:
  VarndelTolbo() = default;

 private:
  std::unique_ptr<CVarndelTolboErrorReporter> errorReporter_;
};
