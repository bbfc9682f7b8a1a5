// The node of a repeated-capability item (one output phase, sequence step or
// waveform bank). An item has no session, flags or configuration of its own:
// it answers every driver-wide question from its root, and empty values while
// it has none (before the tree is built, or after Close for an item a client
// kept).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/driver.h"
#include "core/node.h"
#include "model/model_vocabulary.h"

class CRepCap : public CNode {
 public:
  CRepCap() = default;

  // Set once by the tree builder.
  void SetRepCapIdentity(std::string_view physicalName, int32_t index) override;
  const std::string& GetPhysicalName() const { return m_physicalName; }
  const std::string* GetRepCapPhysicalName() const override { return &m_physicalName; }
  int32_t GetIndex() const { return m_index; }

  // The root's answers; null without a root (the missing root is never
  // touched).
  CDriver* GetCallContextOwner() override;
  CDriver* GetDriver() override { return GetCallContextOwner(); }

  CTraceWriter* GetTraceWriter() override { return Forward(&CNode::GetTraceWriter, nullptr); }
  CoercionRecordQueue* GetCoercionRecordQueue() override { return Forward(&CNode::GetCoercionRecordQueue, nullptr); }
  std::string GetInstrumentModel() override { return Forward(&CNode::GetInstrumentModel, {}); }
  std::string GetIoResourceDescriptor() override { return Forward(&CNode::GetIoResourceDescriptor, {}); }
  std::string GetInitOption(std::string_view name) override { return Forward(&CNode::GetInitOption, {}, name); }
  std::string GetDriverSetupOption(std::string_view name) override {
    return Forward(&CNode::GetDriverSetupOption, {}, name);
  }
  // "Found" answers; false without a root, the value untouched.
  bool GetInitialSettingBoolean(std::string_view name, bool* value) override {
    return Forward(&CNode::GetInitialSettingBoolean, false, name, value);
  }
  bool GetInitialSettingReal(std::string_view name, double* value) override {
    return Forward(&CNode::GetInitialSettingReal, false, name, value);
  }
  bool GetInitialSettingInteger(std::string_view name, int32_t* value) override {
    return Forward(&CNode::GetInitialSettingInteger, false, name, value);
  }
  bool GetInitialSettingString(std::string_view name, std::string* value) override {
    return Forward(&CNode::GetInitialSettingString, false, name, value);
  }
  bool GetInitialSetting(std::string_view name, VARIANT* value) override {
    return Forward(&CNode::GetInitialSetting, false, name, value);
  }
  std::string ResolveVirtualName(std::string_view name) override {
    return Forward(&CNode::ResolveVirtualName, {}, name);
  }
  std::string GetVirtualName(std::string_view physicalName) override {
    return Forward(&CNode::GetVirtualName, {}, physicalName);
  }
  std::string GetQualifiedVirtualName(std::string_view repCapName, std::string_view physicalName) override {
    return Forward(&CNode::GetQualifiedVirtualName, {}, repCapName, physicalName);
  }
  // The driver's models, also without a root.
  const IModelVocabulary* ModelVocabulary() override { return &DriverModelVocabulary(); }
  // True while the root link is set (the root's own Initialized flag is not read).
  bool GetInitialized() override { return GetRootNode() != nullptr; }
  bool GetCache() override { return Forward(&CNode::GetCache, false); }
  bool GetInterchangeCheck() override { return Forward(&CNode::GetInterchangeCheck, false); }
  bool GetQueryInstrumentStatus() override { return Forward(&CNode::GetQueryInstrumentStatus, false); }
  bool GetRangeCheck() override { return Forward(&CNode::GetRangeCheck, false); }
  bool GetRecordCoercions() override { return Forward(&CNode::GetRecordCoercions, false); }
  bool GetSimulate() override { return Forward(&CNode::GetSimulate, false); }

  // "<parent path>.<class>[<virtual name>]", built once on a linked item and
  // kept.
  std::string GetNodePath() override;

  // S_OK without a root.
  HRESULT PollInstrumentErrors() override;
  // Null without a root.
  const CallContext* GetCallContext() override;

 private:
  // The root's answer to the same operation, or `empty` without a root.
  template <class R, class... Params, class... Args>
  R Forward(R (CNode::*operation)(Params...), std::type_identity_t<R> empty, Args... args) {
    CNode* root = GetRootNode();
    return root != nullptr ? (root->*operation)(args...) : empty;
  }

  std::string m_physicalName;
  int32_t m_index = 0;
  std::string m_nodePath;
};
