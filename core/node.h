// The node of the driver's object tree: what the driver root and every
// repeated-capability item share.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/call_context.h"
#include "core/driver_link.h"
#include "core/message_ids.h"
#include "core/node_session.h"
#include "core/simulation_store.h"
#include "platform/unknown.h"
#include "platform/variant.h"
#include "session/error_reporting.h"
#include "session/instr_error_poller.h"
#include "session/io_session.h"

class CDriver;
class IModelVocabulary;
class CNode;
class CTraceWriter;
class CoercionRecordQueue;
struct CRepCapInfo;

// The items a node created, one list per repeated-capability declaration,
// in declaration order. The node holds one reference on every item.
struct ChildList {
  std::string className;
  std::vector<CNode*> items;
};

class CNode : public IUnknown,
              public IInstrErrorPoller,
              public ICallContextProvider,
              public CNodeSession {
 public:
  CNode() = default;
  CNode(const CNode&) = delete;
  CNode& operator=(const CNode&) = delete;
  virtual ~CNode() = default;

  // Life cycle and tree.
  virtual HRESULT FinalConstruct() { return S_OK; }
  virtual void FinalRelease() {}
  virtual HRESULT OnInitialize() = 0;
  virtual HRESULT OnClose() = 0;
  // The driver root that keeps the call-context stack and the lock; null on
  // an item that has no root.
  virtual CDriver* GetCallContextOwner() = 0;
  virtual CDriver* GetDriver() = 0;
  virtual void ResetState() {}
  // The links hold no references: the root holds its items (through its
  // child lists), never the other way round, so that the last release of
  // a caller's references ends the driver. They change only under the
  // driver's lock. A node takes the lock of the first root it is linked to
  // and keeps it.
  virtual void SetRoot(CNode* root);
  virtual void SetParent(CNode* parent);
  virtual bool IsRoot() const { return root_ == this; }

  // Driver-wide accessors: the root answers from its fields, items forward.
  virtual CTraceWriter* GetTraceWriter() = 0;
  IIoSession* GetIoSession() override = 0;
  IErrorReporter* GetErrorReporter() override = 0;
  virtual std::string GetClassName() = 0;
  virtual std::string GetInstrumentModel() = 0;
  virtual std::string GetIoResourceDescriptor() = 0;
  virtual std::string GetInitOption(std::string_view name) = 0;
  virtual std::string GetDriverSetupOption(std::string_view name) = 0;
  virtual bool GetInitialSettingBoolean(std::string_view name, bool* value) = 0;
  virtual bool GetInitialSettingReal(std::string_view name, double* value) = 0;
  virtual bool GetInitialSettingInteger(std::string_view name, int32_t* value) = 0;
  virtual bool GetInitialSettingString(std::string_view name, std::string* value) = 0;
  virtual bool GetInitialSetting(std::string_view name, VARIANT* value) = 0;
  virtual std::string ResolveVirtualName(std::string_view name) = 0;
  virtual std::string GetVirtualName(std::string_view physicalName) = 0;
  virtual std::string GetQualifiedVirtualName(std::string_view repCapName,
                                              std::string_view physicalName) = 0;
  virtual bool GetInitialized() = 0;
  virtual bool GetCache() = 0;
  virtual bool GetInterchangeCheck() = 0;
  virtual bool GetQueryInstrumentStatus() = 0;
  virtual bool GetRangeCheck() = 0;
  virtual bool GetRecordCoercions() = 0;
  virtual bool GetSimulate() = 0;

  // Model queries; all but IsModelInFamily answer false before Initialize.
  virtual bool IsCurrentModelSupported() { return IsModelSupported(); }
  virtual bool IsModelSupported();
  virtual bool IsCurrentFeatureSupported(std::string_view family) {
    return IsFeatureSupported(family);
  }
  virtual bool IsFeatureSupported(std::string_view family);
  virtual bool IsCurrentModel(std::string_view model) { return IsModel(model); }
  virtual bool IsModel(std::string_view model);
  virtual bool IsModelInFamilyOverload(std::string_view model, std::string_view family) {
    return IsModelInFamily(model, family);
  }
  virtual bool IsModelInFamily(std::string_view model, std::string_view family);
  // The models and command vocabulary of the node's driver; null without one.
  virtual const IModelVocabulary* ModelVocabulary();

  // Tree building.
  virtual HRESULT GetAdditionalPhysicalNames(std::string_view className,
                                             std::vector<std::string>* names) {
    (void)className;
    (void)names;
    return S_OK;
  }
  // The node's repeated-capability declarations, ended by a null pointer.
  virtual const CRepCapInfo* const* GetRepCapTable() = 0;
  // Given by the tree builder to each item it creates: the physical name and
  // the 0-based position in the declaration's name list. Only items keep them.
  virtual void SetRepCapIdentity(std::string_view physicalName, int32_t index) {
    (void)physicalName;
    (void)index;
  }
  // That physical name; null for a node that is no item. Collections look
  // items up by it: one virtual call per item, where a cast to the item's
  // class walks every base of the final class.
  virtual const std::string* GetRepCapPhysicalName() const { return nullptr; }

  // The pushed command text, written as it stands (never read as a format,
  // so the arguments after the first are not used).
  virtual HRESULT PrintfCommand(int32_t unused, ...);
  virtual HRESULT WriteCommand();
  virtual HRESULT PrintfCommandNoFlush(int32_t unused, ...);
  virtual HRESULT WriteCommandNoPoll();
  // Writes the pushed command text as it stands, then reads the reply with
  // the pushed reply format into the targets that follow the timeout.
  virtual HRESULT QueryCommand(int32_t timeout, ...);
  // The driver's coercion records: the root's own, forwarded by items
  // (null without a root).
  virtual CoercionRecordQueue* GetCoercionRecordQueue() = 0;
  // The path of the node for messages; empty on the root.
  virtual std::string GetNodePath() { return {}; }

  // Shortcuts to the driver's error reporter.
  virtual HRESULT ReportError(MessageId id, std::initializer_list<std::string_view> inserts = {});
  virtual HRESULT ReportErrorDetail(MessageId id, std::string_view detail,
                                    std::initializer_list<std::string_view> inserts = {});
  virtual HRESULT ReportInvalidByte(std::string_view method, std::string_view parameter,
                                    uint8_t value);
  virtual HRESULT ReportInvalidInt16(std::string_view method, std::string_view parameter,
                                     int16_t value);
  virtual HRESULT ReportInvalidInt32(std::string_view method, std::string_view parameter,
                                     int32_t value);
  virtual HRESULT ReportInvalidReal32(std::string_view method, std::string_view parameter,
                                      float value);
  virtual HRESULT ReportInvalidReal64(std::string_view method, std::string_view parameter,
                                      double value);
  virtual HRESULT ReportInvalidString(std::string_view method, std::string_view parameter,
                                      std::string_view value);
  virtual HRESULT ReportInvalidBstr(std::string_view method, std::string_view parameter,
                                    BSTR value);
  // Message 42 (43) whose detail is the description of the error object a
  // lower layer left on the thread.
  virtual HRESULT ReportIoError();
  virtual HRESULT ReportIoTimeout();

  // Boolean replies: writes the pushed command, reads the reply and turns
  // it into a VARIANT_BOOL through the running member's rows.
  HRESULT ReadEnumResponse(VARIANT_BOOL* result, int32_t timeout) override;
  HRESULT ParseEnumResponse(VARIANT_BOOL* result, int32_t timeout);

  // Default implementations of the members' implementation slots.
  template <class... Args>
  HRESULT DefaultWrite(Args&&...) {
    return WriteCommand();
  }
  template <class T>
  HRESULT DefaultQuery(T* out) {
    return QueryCommand(kKeepTimeout, out);
  }
  template <class T, class U>
  HRESULT DefaultQueryPair(T* first, U* second) {
    return QueryCommand(kKeepTimeout, first, second);
  }
  template <class In, class... Out>
  HRESULT DefaultQueryAfterInput(In&&, Out*... outputs) {
    return QueryCommand(kKeepTimeout, outputs...);
  }
  template <class... Args>
  static HRESULT ReturnNotImplemented(Args&&...) {
    return E_NOTIMPL;
  }
  template <class... Args>
  static HRESULT ReturnOk(Args&&...) {
    return S_OK;
  }

  // The command stack and the reply-format stack of the member now running
  // on this node; an empty stack reads as the empty string.
  void PushCommand(std::string command) { commandStack_.push_back(std::move(command)); }
  void PopCommand() { Pop(commandStack_); }
  void PushResponseFormat(std::string format) { responseStack_.push_back(std::move(format)); }
  void PopResponseFormat() { Pop(responseStack_); }
  const std::string& TopCommand() const override { return Top(commandStack_); }
  const std::string& TopResponseFormat() const { return Top(responseStack_); }

  // The root link: null before the tree is built, the root itself on the
  // root. Read it under the driver's lock (inside a member).
  CNode* GetRootNode() const { return root_; }
  CNode* GetParentNode() const { return parent_; }
  // The lock this node's members take: the driver's (a root has its own
  // from construction, an item the one of the root it was linked to), or
  // null on an item never linked.
  CDriverLink* DriverLink() const { return link_.get(); }

  // The simulation store of this node.
  template <class T>
  CCacheEntry<T>& GetCacheEntry(std::string_view memberKey) {
    return simulationStore_.GetEntry<T>(memberKey);
  }
  CSimulationStore& SimulationStore() { return simulationStore_; }
  // Invalidates every value of this node's store, then of its descendants'.
  void InvalidateCacheTree();

  std::vector<ChildList>& Children() { return children_; }

 protected:
  // A driver root makes the lock that it and its items share.
  void MakeDriverLink() { link_ = std::make_shared<CDriverLink>(); }

 public:
  // The items filed under a class name, or null.
  std::vector<CNode*>* FindChildren(std::string_view className);

 private:
  // The pushed command written as it stands, then the message ended.
  HRESULT WriteThenEnd(bool flushAndPoll);
  static const std::string& Top(const std::vector<std::string>& stack);
  static void Pop(std::vector<std::string>& stack);

  CNode* root_ = nullptr;
  CNode* parent_ = nullptr;
  std::shared_ptr<CDriverLink> link_;
  std::vector<ChildList> children_;
  std::vector<std::string> commandStack_;
  std::vector<std::string> responseStack_;
  CSimulationStore simulationStore_;
};

// Pushes a member's command text (and reply format) on a node's stacks and
// pops them again when it goes out of scope.
class CPushedCommand {
 public:
  CPushedCommand(CNode& node, std::string command, const char* responseFormat = nullptr)
      : node_(node), withFormat_(responseFormat != nullptr) {
    node_.PushCommand(std::move(command));
    if (withFormat_) {
      try {
        node_.PushResponseFormat(responseFormat);
      } catch (...) {
        node_.PopCommand();
        throw;
      }
    }
  }
  ~CPushedCommand() {
    try {
      if (withFormat_) node_.PopResponseFormat();
      node_.PopCommand();
    } catch (...) {  // a member popped more than it pushed: nothing left to undo
    }
  }
  CPushedCommand(const CPushedCommand&) = delete;
  CPushedCommand& operator=(const CPushedCommand&) = delete;

 private:
  CNode& node_;
  const bool withFormat_;
};
