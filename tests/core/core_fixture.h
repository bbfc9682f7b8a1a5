// Shared fixtures of the core tests: a small stand-in for the model folder's
// services, a session that records what the node writes and replies from a
// script, a driver root over that session, and a repeated-capability item.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/model_vocabulary.h"
#include "core/varndeltolbo_root.h"
#include "platform/com_object.h"

// The stand-in models and converters of the core tests: TOL1000BO (TOLBO)
// and TOL1000BOA (VUVIDA), booleans and TestMode.
const IModelVocabulary& TestModelVocabulary();
// An empty repeated-capability table.
const CRepCapInfo* const* NoRepCaps();

// Member keys that the stand-in converters know.
inline constexpr const char* kInvertedBoolKey = "ITest.Inverted";  // "0" for true
inline constexpr const char* kModeKey = "ITest.Mode";              // TestMode: 0 SLOW, 1 FAST

// Records writes and serves scripted replies; anything else is not connected.
class RecordingSession : public CVisaComSession {
 public:
  std::vector<std::string> written;   // every text written, in order
  std::deque<std::string> replies;    // served by ReadString and VScanf
  std::vector<std::string> scanFormats;
  HRESULT writeResult = S_OK;
  int clears = 0;

  using CVisaComSession::ReadString;
  using CVisaComSession::WriteString;
  HRESULT WriteString(const std::string& text, bool, int32_t) override { return Write(text); }
  HRESULT WriteStringNoPoll(const std::string& text, bool, int32_t) override {
    return Write(text);
  }
  HRESULT ReadString(std::string* text, int32_t) override { return Next(text); }
  HRESULT ReadStringNoPoll(std::string* text, int32_t) override { return Next(text); }
  HRESULT FlushWrite(bool, int32_t) override { return S_OK; }
  HRESULT Clear() override {
    ++clears;
    return S_OK;
  }
  // Reads "%d" targets: each reply is one integer for the next int* target.
  HRESULT VScanf(const std::string& format, va_list* args, int32_t) override;

 private:
  HRESULT Write(const std::string& text) {
    written.push_back(text);
    return writeResult;
  }
  HRESULT Next(std::string* text);
};

// The root as the core assembles it: the inherent interfaces only.
class CoreRoot : public _VarndelTolboRoot<CoreRoot> {
 public:
  using Interfaces = InterfaceList<ISupportErrorInfo, IviInherentInterfaces>;
  const CRepCapInfo* const* GetRepCapTable() override { return NoRepCaps(); }

 protected:
  CoreRoot() { SetModelVocabulary(&TestModelVocabulary()); }
};

// The driver root over a recording session, with its state open to tests.
class TestRoot : public CoreRoot {
 public:
  RecordingSession session;

  // Declarations of the tree: two TestItems "Item0" and "Item1", or none.
  const CRepCapInfo* const* repCapTable = nullptr;

  IIoSession* GetIoSession() override { return &session; }
  const CRepCapInfo* const* GetRepCapTable() override {
    return repCapTable ? repCapTable : CoreRoot::GetRepCapTable();
  }
  void SetInitialized(bool on, std::string model = "TOL1000BO") {
    initialized_ = on;
    instrumentModel_ = std::move(model);
  }
  OperationFlags& Flags() { return flags_; }
  // The configuration as Initialize files it.
  void Configure() {
    initOptions_["bogus"] = "1";
    driverSetupOptions_["numphases"] = "3";
    initialSettings_["MODEL"] = Variant::FromUtf8("TOL2000BO");
    initialSettings_["COUNT"] = Variant::FromUtf8("12");
    initialSettings_["ENABLED"] = Variant::FromI4(1);
    initialSettings_["LEVEL"] = Variant::FromR8(2.5);
    virtualToPhysical_["PHASEA"] = "OutputPhase1";
    virtualToPhysical_["PHASEB"] = "OutputPhase!!OutputPhase2";
    physicalToVirtual_["OUTPUTPHASE1"] = "PhaseA";
    qualifiedNames_["OutputPhase!!OutputPhase1"] = "PhaseA";
  }

};

// A repeated-capability item that answers the driver-wide questions from its root.
class TestItem : public ComObjectRoot, public CNode, public ISupportErrorInfo {
 public:
  using Interfaces = InterfaceList<ISupportErrorInfo>;
  using ComObjectRoot::FinalConstruct;
  void FinalRelease() override { CNode::FinalRelease(); }

  std::string physicalName;
  int32_t index = -1;

  HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }
  void SetRepCapIdentity(std::string_view name, int32_t position) override {
    physicalName = name;
    index = position;
  }
  HRESULT OnInitialize() override { return S_OK; }
  HRESULT OnClose() override { return S_OK; }
  CDriver* GetCallContextOwner() override { return GetDriver(); }
  CDriver* GetDriver() override { return Root() ? Root()->GetDriver() : nullptr; }
  const CallContext* GetCallContext() override {
    return Root() ? Root()->GetCallContext() : nullptr;
  }
  HRESULT PollInstrumentErrors() override { return Root() ? Root()->PollInstrumentErrors() : 0; }
  CTraceWriter* GetTraceWriter() override { return Root()->GetTraceWriter(); }
  CoercionRecordQueue* GetCoercionRecordQueue() override { return Root()->GetCoercionRecordQueue(); }
  IIoSession* GetIoSession() override { return Root()->GetIoSession(); }
  IErrorReporter* GetErrorReporter() override { return Root()->GetErrorReporter(); }
  std::string GetClassName() override { return "TestItem"; }
  std::string GetInstrumentModel() override { return Root()->GetInstrumentModel(); }
  std::string GetIoResourceDescriptor() override { return Root()->GetIoResourceDescriptor(); }
  std::string GetInitOption(std::string_view n) override { return Root()->GetInitOption(n); }
  std::string GetDriverSetupOption(std::string_view n) override {
    return Root()->GetDriverSetupOption(n);
  }
  bool GetInitialSettingBoolean(std::string_view n, bool* v) override {
    return Root()->GetInitialSettingBoolean(n, v);
  }
  bool GetInitialSettingReal(std::string_view n, double* v) override {
    return Root()->GetInitialSettingReal(n, v);
  }
  bool GetInitialSettingInteger(std::string_view n, int32_t* v) override {
    return Root()->GetInitialSettingInteger(n, v);
  }
  bool GetInitialSettingString(std::string_view n, std::string* v) override {
    return Root()->GetInitialSettingString(n, v);
  }
  bool GetInitialSetting(std::string_view n, VARIANT* v) override {
    return Root()->GetInitialSetting(n, v);
  }
  std::string ResolveVirtualName(std::string_view n) override {
    return Root()->ResolveVirtualName(n);
  }
  std::string GetVirtualName(std::string_view n) override { return Root()->GetVirtualName(n); }
  std::string GetQualifiedVirtualName(std::string_view r, std::string_view n) override {
    return Root()->GetQualifiedVirtualName(r, n);
  }
  bool GetInitialized() override { return Root() && Root()->GetInitialized(); }
  bool GetCache() override { return Root()->GetCache(); }
  bool GetInterchangeCheck() override { return Root()->GetInterchangeCheck(); }
  bool GetQueryInstrumentStatus() override { return Root()->GetQueryInstrumentStatus(); }
  bool GetRangeCheck() override { return Root()->GetRangeCheck(); }
  bool GetRecordCoercions() override { return Root()->GetRecordCoercions(); }
  bool GetSimulate() override { return Root()->GetSimulate(); }
  const CRepCapInfo* const* GetRepCapTable() override;

 private:
  CNode* Root() const { return GetRootNode(); }
};

// Creates a root as a client does (one reference held).
ComPtr<ComObject<TestRoot>> MakeRoot();
ComPtr<ComObject<TestItem>> MakeItem();

// The declaration of two TestItems, "Item0" and "Item1".
extern const CRepCapInfo* const kTwoTestItems[];

// Builds the root's tree from kTwoTestItems and answers the items.
std::vector<TestItem*> BuildTree(TestRoot& root);
// Releases the tree the way Close does, holding a reference on the root for
// the walk as the client's call does.
void ReleaseTree(CNode& root);

// The thread's error object, taken.
struct ErrorObject {
  bool present = false;
  GUID guid{};
  std::string source, description, helpFile;
  DWORD helpContext = 0;
};
ErrorObject TakeErrorObject();
