// The COM side of a repeated-capability item class T: reference count and
// interface table (T::Interfaces, ISupportErrorInfo first), error-information
// support, the class's static declarations, and the driver-wide objects that
// only the root has (session, error reporter, VISA-COM session).
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "core/repcap_info.h"
#include "core/driver.h"
#include "model/repcap.h"
#include "platform/built_at_load.h"
#include "platform/com_object.h"
#include "platform/errorinfo.h"

template <class T>
class _RepCap : public ComObjectRoot, public CRepCap, public ISupportErrorInfo {
 public:
  using CRepCap::FinalConstruct;
  using CRepCap::FinalRelease;
  // Items exist only as children of a driver: never aggregated.
  static constexpr bool kAggregatable = false;

  // The root's objects, taken from the root link; null on an item without a
  // root (the member refuses such a call before it asks for them).
  IIoSession* GetIoSession() override {
    CNode* root = GetRootNode();
    return root != nullptr ? root->GetIoSession() : nullptr;
  }
  IErrorReporter* GetErrorReporter() override {
    CNode* root = GetRootNode();
    return root != nullptr ? root->GetErrorReporter() : nullptr;
  }
  virtual CVisaComSession* GetVisaComSession() {
    CDriver* driver = GetRootNode() != nullptr ? GetRootNode()->GetDriver() : nullptr;
    return driver != nullptr ? driver->GetVisaComSession() : nullptr;
  }

  std::string GetClassName() override { return std::string(T::kClassName); }
  // Items declare no items of their own.
  const CRepCapInfo* const* GetRepCapTable() override {
    static const CRepCapInfo* const kNone[] = {nullptr};
    return kNone;
  }
  HRESULT OnInitialize() override { return S_OK; }
  HRESULT OnClose() override { return S_OK; }

  // S_OK for the class's own interfaces, S_FALSE for anything else.
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
    if (iid == IID_IUnknown || iid == IID_ISupportErrorInfo) return S_FALSE;
    for (const InterfaceEntry& entry : com_detail::InterfaceTable<T>::entries)
      if (entry.iid == iid) return S_OK;
    return S_FALSE;
  }

  static std::string_view GetRepCapName() { return T::kRepCapName; }

  // A new item with no reference taken yet, or null when it cannot be built
  // (nothing is left behind).
  static CNode* Create() {
    auto* item = new (std::nothrow) ComObject<T>();
    if (item == nullptr) return nullptr;
    if (FAILED(item->FinalConstruct())) {
      delete item;
      return nullptr;
    }
    return item;
  }

  // The row the parent's declaration table lists for this class.
  static const CRepCapInfo& GetRepCapInfo() {
    static const CRepCapInfo info{T::kClassName.data(), &_RepCap::Create, T::GetPhysicalNames()};
    (void)BuiltAtLoad<&_RepCap::GetRepCapInfo>::kCalled;
    return info;
  }

 protected:
  _RepCap() = default;
};
