// The driver root's core: identity, operation flags, configuration, the
// call-context stack, the one lock of the driver and its enum formatter.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/coercion_record_queue.h"
#include "core/item_lookup_version.h"
#include "core/model_vocabulary.h"
#include "core/node.h"
#include "core/trace/trace_writer.h"
#include "format/enum_formatter.h"
#include "platform/variant.h"
#include "session/visa_com_session.h"

struct OperationFlags {
  bool cache = false;
  bool interchangeCheck = false;
  bool queryInstrumentStatus = false;
  bool rangeCheck = false;
  bool recordCoercions = false;
  bool simulate = false;
};

struct DriverIdentity {
  std::string prefix;
  std::string identifier;
  std::string vendor;
  std::string description;
  std::string revision;
  std::string groupCapabilities;
  std::string supportedInstrumentModels;
  std::string simulationModel;
};

class CDriver : public CNode, public IEnumFormatter {
 public:
  // The lock of the whole driver: the root and every item hold it for the
  // whole of every member, so members of one driver run one at a time.
  using Lock = CDriverLink::Lock;

  CDriver();
  ~CDriver() override;

  Lock& DriverLock() { return DriverLink()->Mutex(); }

  HRESULT FinalConstruct() override;
  // The last release of the callers' references: an initialized driver is
  // closed (trace file ended, session closed, items released; items a
  // caller kept then answer message 12), under the driver's lock, so that
  // members running on items on other threads finish first.
  void FinalRelease() override;
  virtual HRESULT OnFinalConstruct() = 0;
  virtual void OnFinalRelease() = 0;

  CDriver* GetCallContextOwner() override { return this; }
  CDriver* GetDriver() override { return this; }

  CTraceWriter* GetTraceWriter() final { return traceWriter_.get(); }
  CoercionRecordQueue* GetCoercionRecordQueue() override { return coercionRecords_.get(); }
  std::string GetInstrumentModel() override;
  std::string GetIoResourceDescriptor() override { return ioResourceDescriptor_; }
  std::string GetInitOption(std::string_view name) override;
  std::string GetDriverSetupOption(std::string_view name) override;
  bool GetInitialSettingBoolean(std::string_view name, bool* value) override;
  bool GetInitialSettingReal(std::string_view name, double* value) override;
  bool GetInitialSettingInteger(std::string_view name, int32_t* value) override;
  bool GetInitialSettingString(std::string_view name, std::string* value) override;
  bool GetInitialSetting(std::string_view name, VARIANT* value) override;
  std::string ResolveVirtualName(std::string_view name) override;
  std::string GetVirtualName(std::string_view physicalName) override;
  std::string GetQualifiedVirtualName(std::string_view repCapName,
                                      std::string_view physicalName) override;
  bool GetInitialized() override { return initialized_; }
  bool GetCache() override { return flags_.cache; }
  bool GetInterchangeCheck() override { return flags_.interchangeCheck; }
  bool GetQueryInstrumentStatus() override { return flags_.queryInstrumentStatus; }
  bool GetRangeCheck() override { return flags_.rangeCheck; }
  bool GetRecordCoercions() override { return flags_.recordCoercions; }
  bool GetSimulate() final { return flags_.simulate; }
  void SetQueryInstrumentStatus(bool on) { flags_.queryInstrumentStatus = on; }
  bool GetResetAtInitialize() const { return resetAtInitialize_; }
  bool GetIdQueryAtInitialize() const { return idQueryAtInitialize_; }
  std::string GetInstrumentSerialNumber() const { return instrumentSerialNumber_; }
  const DriverIdentity& Identity() const { return driverIdentity_; }
  int32_t GetSpecificationMajorVersion() const { return specificationMajorVersion_; }
  int32_t GetSpecificationMinorVersion() const { return specificationMinorVersion_; }
  bool GetInterchangeCheckSupported() const { return interchangeCheckSupported_; }
  int32_t GetSelfTestTimeout() const { return selfTestTimeout_; }
  int32_t GetDisableTimeout() const { return disableTimeout_; }
  int32_t GetResetTimeout() const { return resetTimeout_; }
  int32_t GetCoercionRecordCapacity() const { return coercionRecordCapacity_; }

  // The innermost member running on the driver, or null while none runs.
  const CallContext* GetCallContext() override;
  // Pushes and removes a member's frame; used by CCallContextScope.
  // `locked`: the caller holds the driver's lock already.
  void PushCallContext(CallContextStack::Frame& frame, const CallContext& context, bool locked = false) {
    if (locked) return callContexts_.Push(frame, context);
    PushCallContextLocking(frame, context);
  }
  void PopCallContext(CallContextStack::Frame& frame, bool locked = false) {
    if (locked) return callContexts_.Remove(frame);
    PopCallContextLocking(frame);
  }
  // True when `lock` is this driver's lock.
  bool IsDriverLock(const Lock* lock) {
    CDriverLink* link = DriverLink();
    return link != nullptr && &link->Mutex() == lock;
  }

  // Writes "*ESR?" and reports an instrument error when the standard event
  // status shows one; nothing while QueryInstrumentStatus is off.
  HRESULT PollInstrumentErrors() override;

  // Enum tokens of the running member's rows for the current model.
  HRESULT FormatEnumValue(std::string_view typeName, int32_t value, std::string* token) override;
  HRESULT ParseEnumValue(std::string_view typeName, std::string_view token,
                         int32_t* value) override;
  int32_t GetMaxEnumCommandLength(std::string_view typeName) override;

  // Calls ResetState on the node and then on every descendant.
  void ResetNodeStates() { ResetNodeStates(*this); }

  // Changes at Initialize and Close (core/item_lookup_version.h).
  const CItemLookupVersion& ItemLookupVersion() const { return itemLookupVersion_; }

  // The session of a root that has one (the final root class), else null.
  virtual CVisaComSession* GetVisaComSession() { return nullptr; }

  // The instrument models and command vocabulary the final class gives;
  // null until it gives one (no models, no enum tokens).
  const IModelVocabulary* GetModelVocabulary() const { return vocabulary_; }

  // Initialize and Close. A failed Initialize leaves nothing behind: the
  // session closed, the items released, the trace stopped.
  virtual HRESULT Initialize(BSTR resourceName, VARIANT_BOOL idQuery, VARIANT_BOOL reset,
                             BSTR optionString);
  virtual HRESULT Close();
  virtual HRESULT get_Initialized(VARIANT_BOOL* val);
  HRESULT QueryIdentification();
  HRESULT OpenIo();
  HRESULT ClearStatus();
  HRESULT CloseIo();
  // Splits an identification reply into manufacturer, model, serial number
  // and firmware revision.
  void TakeIdentification(std::string_view reply);

  // Configuration: the store, the option string and DriverSetup.
  HRESULT LoadConfiguration(BSTR resourceName, BSTR optionString);
  HRESULT ParseOptionString(std::string_view options);
  HRESULT ParseDriverSetup(std::string_view setup);
  HRESULT ProcessInitOption(std::string_view name, std::string_view value);
  HRESULT ProcessDriverSetupOption(std::string_view key, std::string_view value);
  HRESULT LoadModelSetting();
  virtual HRESULT ApplyInitialOperationFlags();

  // Utility operations.
  virtual HRESULT Reset();
  virtual HRESULT ResetWithDefaults();
  virtual HRESULT Disable();
  virtual HRESULT SelfTest(LONG* testResult, BSTR* testMessage);
  virtual HRESULT ErrorQuery(LONG* errorCode, BSTR* errorMessage);
  virtual HRESULT LockObject();
  virtual HRESULT UnlockObject();

  // Identity and operation properties.
  virtual HRESULT get_Description(BSTR* val);
  virtual HRESULT get_Revision(BSTR* val);
  virtual HRESULT get_Vendor(BSTR* val);
  virtual HRESULT get_Identifier(BSTR* val);
  virtual HRESULT get_GroupCapabilities(BSTR* val);
  virtual HRESULT get_SupportedInstrumentModels(BSTR* val);
  virtual HRESULT get_SpecificationMajorVersion(LONG* val);
  virtual HRESULT get_SpecificationMinorVersion(LONG* val);
  virtual HRESULT get_InstrumentManufacturer(BSTR* val);
  virtual HRESULT get_InstrumentModel(BSTR* val);
  virtual HRESULT get_InstrumentFirmwareRevision(BSTR* val);
  virtual HRESULT get_LogicalName(BSTR* val);
  virtual HRESULT get_IoResourceDescriptor(BSTR* val);
  virtual HRESULT get_DriverSetup(BSTR* val);
  virtual HRESULT get_Cache(VARIANT_BOOL* val);
  virtual HRESULT put_Cache(VARIANT_BOOL val);
  virtual HRESULT get_InterchangeCheck(VARIANT_BOOL* val);
  virtual HRESULT put_InterchangeCheck(VARIANT_BOOL val);
  virtual HRESULT get_QueryInstrumentStatus(VARIANT_BOOL* val);
  virtual HRESULT put_QueryInstrumentStatus(VARIANT_BOOL val);
  virtual HRESULT get_RangeCheck(VARIANT_BOOL* val);
  virtual HRESULT put_RangeCheck(VARIANT_BOOL val);
  virtual HRESULT get_RecordCoercions(VARIANT_BOOL* val);
  virtual HRESULT put_RecordCoercions(VARIANT_BOOL val);
  virtual HRESULT get_Simulate(VARIANT_BOOL* val);
  virtual HRESULT put_Simulate(VARIANT_BOOL val);
  virtual HRESULT InvalidateAllAttributes();
  virtual HRESULT ClearInterchangeWarnings();
  virtual HRESULT GetNextInterchangeWarning(BSTR* val);
  virtual HRESULT ResetInterchangeCheck();
  virtual HRESULT GetNextCoercionRecord(BSTR* val);
  virtual HRESULT AttachToExistingCSession();
  virtual HRESULT get_NativeCHandle(LONG* val);

  // The node tree. Each item holds one reference on its root and one on its
  // parent; the parent holds one on each item through its child lists.
  // Links the node, resets its state and creates the items of each of its
  // declarations in order, stopping at the first failure.
  static HRESULT BuildNodeTree(CNode& node, CNode* root, CNode* parent);
  // Creates the items of one declaration and files them under its class
  // name, in place of (and releasing) any list filed there before. A failure
  // releases the items made so far.
  static HRESULT CreateRepCapChildren(CNode& node, const CRepCapInfo& declaration);
  static HRESULT InitializeChildren(CNode& node);
  static HRESULT CloseChildren(CNode& node);
  // Releases every item below the node, then the node's own links.
  static HRESULT ReleaseChildren(CNode& node);

 protected:
  static void ResetNodeStates(CNode& node);

  OperationFlags flags_;
  OperationFlags initialFlags_;
  bool resetAtInitialize_ = false;
  bool idQueryAtInitialize_ = false;
  bool initialized_ = false;
  // The session was opened by Initialize and not yet closed.
  bool sessionOpen_ = false;
  std::string optionString_;
  std::string logicalName_;
  std::string ioResourceDescriptor_;
  std::string driverSetup_;
  std::string instrumentManufacturer_;
  std::string instrumentModel_;
  std::string instrumentSerialNumber_;
  std::string instrumentFirmwareRevision_;
  // Keys of the option and setup maps are lower case; the initial settings
  // and the virtual and physical name maps are keyed upper case; qualified
  // names as "RepCapName!!PhysicalName".
  std::map<std::string, std::string, std::less<>> initOptions_;
  std::map<std::string, std::string, std::less<>> driverSetupOptions_;
  std::map<std::string, Variant, std::less<>> initialSettings_;
  std::map<std::string, std::string, std::less<>> virtualToPhysical_;
  std::map<std::string, std::string, std::less<>> physicalToVirtual_;
  std::map<std::string, std::string, std::less<>> qualifiedNames_;
  DriverIdentity driverIdentity_;
  int32_t specificationMinorVersion_ = 0;
  int32_t specificationMajorVersion_ = 0;
  bool interchangeCheckSupported_ = false;
  int32_t selfTestTimeout_ = 2000;
  int32_t disableTimeout_ = 2000;
  int32_t resetTimeout_ = 2000;
  int32_t coercionRecordCapacity_ = 0;
  std::unique_ptr<CTraceWriter> traceWriter_;
  std::unique_ptr<CoercionRecordQueue> coercionRecords_;  // made by FinalConstruct

 private:
  void PushCallContextLocking(CallContextStack::Frame& frame, const CallContext& context);
  void PopCallContextLocking(CallContextStack::Frame& frame);
  // The converter of the running member for a type; null when none runs or
  // the type has no rows for it.
  const IEnumCommandConverter* RunningConverter(std::string_view typeName);
  // The converter of a conversion into `out`, or the failure that ends it.
  HRESULT ConverterForConversion(std::string_view typeName, const void* out,
                                 const IEnumCommandConverter** converter);

  CallContextStack callContexts_;
  CItemLookupVersion itemLookupVersion_;
  const IModelVocabulary* vocabulary_ = nullptr;
  // The converters found last, by member key and type name: a member
  // composes the same enum types on every call.
  struct FoundConverter {
    std::string memberKey;
    std::string typeName;
    const IEnumCommandConverter* converter = nullptr;
  };
  std::array<FoundConverter, 4> foundConverters_;
  size_t nextFoundConverter_ = 0;

 protected:
  // Called by the final class's constructor.
  void SetModelVocabulary(const IModelVocabulary* vocabulary) {
    vocabulary_ = vocabulary;
    foundConverters_ = {};
  }
};

// Announces a running member on its driver's call-context stack for the
// scope's life. Allocates nothing.
class CCallContextScope {
 public:
  CCallContextScope(CDriver* owner, const CallContext& context, bool locked = false)
      : owner_(owner), locked_(locked) {
    if (owner_ != nullptr) owner_->PushCallContext(frame_, context, locked_);
  }
  ~CCallContextScope() {
    if (owner_ != nullptr) owner_->PopCallContext(frame_, locked_);
  }
  CCallContextScope(const CCallContextScope&) = delete;
  CCallContextScope& operator=(const CCallContextScope&) = delete;

 private:
  CDriver* const owner_;
  const bool locked_;
  CallContextStack::Frame frame_;
};

// The frame of one COM member call on a node: holds the driver's lock for the
// whole call and announces the member as running. The lock comes first: the
// node's link to its root is read under it, so that Close or the root's last
// release on another thread either waits for the member or has cleared the
// link (the member then finds no driver and answers message 12).
class CMemberScope {
 public:
  CMemberScope(CNode& node, const CallContext& context)
      : lock_(LockOf(node)),
        owner_(node.GetCallContextOwner()),
        running_(owner_, context,
                 lock_.owns_lock() && owner_ != nullptr && owner_->IsDriverLock(lock_.mutex())) {}
  CMemberScope(const CMemberScope&) = delete;
  CMemberScope& operator=(const CMemberScope&) = delete;

  // The driver the member runs on, or null.
  CDriver* Driver() const { return owner_; }

 private:
  static std::unique_lock<CDriver::Lock> LockOf(CNode& node) {
    CDriverLink* link = node.DriverLink();
    return link != nullptr ? std::unique_lock<CDriver::Lock>(link->Mutex()) : std::unique_lock<CDriver::Lock>();
  }

  std::unique_lock<CDriver::Lock> lock_;
  CDriver* const owner_;
  CCallContextScope running_;
};
