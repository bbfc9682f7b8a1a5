/*
 * Puts scripted replacements behind two class ids, so that a test can make the driver or the
 * global interface table fail on demand. A guard's constructor fills a file-wide variable,
 * g_script or g_table, and registers a class factory; the objects that factory makes read the
 * variable when called and write back what they saw. Because this state is shared and not kept per
 * object, only one guard of each kind may be alive at a time, and a scripted driver must not be
 * called once its guard is gone.
 */
#include "tests/ivic/stand_ins.h"

#include "driver/varndeltolbo.h"
#include "platform/bstr.h"
#include "platform/class_factory.h"
#include "platform/errorinfo.h"
#include "platform/ivi_session/ivi_session.h"

namespace {

DriverScript* g_script = nullptr;

struct TableState {
  TableFault fault = TableFault::FailCreation;
  uint32_t session = 0;
  int entries = 0;
} g_table;

// Any result but S_OK, so S_FALSE and warning codes too, leaves an error object with the scripted
// description on the calling thread. S_OK leaves alone whatever object is there.
HRESULT Answer(HRESULT hr) {
  if (hr != S_OK) {
    ComPtr<ICreateErrorInfo> create;
    CreateErrorInfo(create.ReleaseAndGetAddressOf());
    create->SetDescription(g_script->description.data());
    ComPtr<IErrorInfo> info;
    create.As(&info);
    SetErrorInfo(0, info.Get());
  }
  return hr;
}

HRESULT Text(const char* text, BSTR* val) {
  *val = SysAllocStringUtf8(text);
  return S_OK;
}

// The interfaces all sit on one object, and get_Identity and get_Utility refuse, so callers reach
// those interfaces by QueryInterface.
class ScriptedDriver : public ComObjectRoot,
                       public IIviDriver,
                       public IIviDriverUtility,
                       public IIviDriverIdentity {
 public:
  using Interfaces = InterfaceList<IIviDriver, IIviDriverUtility, IIviDriverIdentity,
                                   Via<IIviComponentIdentity, IIviDriverIdentity>>;

  HRESULT get_DriverOperation(IIviDriverOperation**) override { return E_NOTIMPL; }
  HRESULT get_Identity(IIviDriverIdentity**) override { return E_NOTIMPL; }
  HRESULT get_Utility(IIviDriverUtility**) override { return E_NOTIMPL; }
  HRESULT Initialize(BSTR, VARIANT_BOOL, VARIANT_BOOL, BSTR) override { return Answer(g_script->initialize); }
  HRESULT get_Initialized(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Close() override {
    ++g_script->closeCalls;
    return Answer(g_script->close);
  }

  HRESULT Reset() override { return S_OK; }
  HRESULT ResetWithDefaults() override { return S_OK; }
  HRESULT Disable() override { return S_OK; }
  HRESULT SelfTest(LONG* result, BSTR* message) override {
    // Has to come before the overwrite: *result is both what the caller passed in and where the
    // answer goes.
    g_script->selfTestArgument = *result;
    *result = g_script->selfTestResult;
    Text("scripted self-test", message);
    return Answer(g_script->selfTest);
  }
  HRESULT ErrorQuery(LONG* code, BSTR* message) override {
    *code = -1;
    Text(g_script->errorMessage.c_str(), message);
    return Answer(g_script->errorQuery);
  }
  HRESULT LockObject() override { return E_NOTIMPL; }
  HRESULT UnlockObject() override { return E_NOTIMPL; }

  HRESULT get_Description(BSTR* val) override { return Text("scripted", val); }
  HRESULT get_Revision(BSTR* val) override {
    Text("9.9", val);
    return Answer(g_script->revision);
  }
  HRESULT get_Vendor(BSTR* val) override { return Text("scripted", val); }
  HRESULT get_InstrumentManufacturer(BSTR* val) override { return Text("scripted", val); }
  HRESULT get_InstrumentModel(BSTR* val) override { return Text("scripted", val); }
  HRESULT get_InstrumentFirmwareRevision(BSTR* val) override {
    Text("F1", val);
    return Answer(g_script->firmwareRevision);
  }
  HRESULT get_Identifier(BSTR* val) override { return Text("scripted", val); }
  HRESULT get_SupportedInstrumentModels(BSTR* val) override { return Text("scripted", val); }
  HRESULT get_SpecificationMajorVersion(LONG* val) override {
    *val = 1;
    return S_OK;
  }
  HRESULT get_SpecificationMinorVersion(LONG* val) override {
    *val = 2;
    return S_OK;
  }
  HRESULT get_GroupCapabilities(BSTR* val) override { return Text("scripted", val); }
};

class WrappedTable : public ComObjectRoot, public IGlobalInterfaceTable {
 public:
  static constexpr bool kLocksModule = false;
  using Interfaces = InterfaceList<IGlobalInterfaceTable>;

  HRESULT FinalConstruct() {
    ComPtr<IClassFactory> factory;
    // Asks for the table's own class object instead of creating by class id, which the override
    // would answer with another wrapper.
    HRESULT hr = GetGlobalInterfaceTableClassObject(CLSID_StdGlobalInterfaceTable, IID_IClassFactory,
                                                    factory.ReleaseAndGetVoidAddressOf());
    if (SUCCEEDED(hr)) hr = factory->CreateInstance(nullptr, IID_IGlobalInterfaceTable, real_.ReleaseAndGetVoidAddressOf());
    return hr;
  }
  HRESULT RegisterInterfaceInGlobal(IUnknown* unk, REFIID riid, DWORD* cookie) override {
    // Returns before the real table is reached, so no cookie is written and the count stays as it
    // was.
    if (g_table.fault == TableFault::FailRegistration) return E_OUTOFMEMORY;
    const HRESULT hr = real_->RegisterInterfaceInGlobal(unk, riid, cookie);
    if (SUCCEEDED(hr)) ++g_table.entries;
    // Runs once the entry has been made and counted, so the caller gets the real result and cookie
    // back for a session disposed in the meantime.
    if (g_table.fault == TableFault::DisposeSessionOnRegistration) IviSession_Dispose(g_table.session);
    return hr;
  }
  HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override {
    const HRESULT hr = real_->RevokeInterfaceFromGlobal(cookie);
    // A refused cookie leaves the count alone: two entries registered and one revoked leave 1,
    // however often a bad cookie is tried.
    if (SUCCEEDED(hr)) --g_table.entries;
    return hr;
  }
  HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** ppv) override {
    return real_->GetInterfaceFromGlobal(cookie, riid, ppv);
  }

 private:
  ComPtr<IGlobalInterfaceTable> real_;
};

class WrappedTableFactory : public ComObjectRoot, public IClassFactory {
 public:
  static constexpr bool kLocksModule = false;
  using Interfaces = InterfaceList<IClassFactory>;

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    // The out pointer is cleared as well, since COM callers may look at it after a failure.
    if (g_table.fault == TableFault::FailCreation) {
      *ppv = nullptr;
      return E_OUTOFMEMORY;
    }
    return CreateComInstance<WrappedTable>(outer, riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

template <class Factory>
std::unique_ptr<ClassOverride> Override(REFCLSID clsid) {
  ComPtr<IUnknown> factory;
  CreateComInstance<Factory>(nullptr, IID_IUnknown, factory.ReleaseAndGetVoidAddressOf());
  return std::make_unique<ClassOverride>(clsid, factory.Get());
}

}  // namespace

ScriptedDriverClass::ScriptedDriverClass() {
  // Points at the public member, so a test can edit script after construction and existing drivers
  // follow it from their next call.
  g_script = &script;
  override_ = Override<ClassFactory<ScriptedDriver>>(VarndelTolbo::kClsid);
}

ScriptedDriverClass::~ScriptedDriverClass() {
  // Unregisters first; otherwise a driver could still be created while g_script is null.
  override_.reset();
  g_script = nullptr;
}

FaultyGlobalInterfaceTable::FaultyGlobalInterfaceTable(TableFault fault, uint32_t session) {
  // Filled before registration because the factory reads the fault on its first request. The entry
  // count starts again at 0 for each guard.
  g_table = TableState{fault, session, 0};
  override_ = Override<WrappedTableFactory>(CLSID_StdGlobalInterfaceTable);
}

FaultyGlobalInterfaceTable::~FaultyGlobalInterfaceTable() { override_.reset(); }

int FaultyGlobalInterfaceTable::EntriesHeld() const { return g_table.entries; }
