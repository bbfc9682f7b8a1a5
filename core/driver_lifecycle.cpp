// Initialize, Close and the identification of the instrument.
#include "core/driver.h"
#include "core/ivi_interfaces.h"
#include "platform/ascii.h"
#include "platform/com_ptr.h"

HRESULT CDriver::Initialize(BSTR resourceName, VARIANT_BOOL idQuery, VARIANT_BOOL reset,
                            BSTR optionString) {
  if (resourceName == nullptr) return ReportInvalidInt32("Initialize", "ResourceName", 0);
  if (initialized_) return GetErrorReporter()->ReportAlreadyInitialized("");
  // Changed before anything is loaded, and again only on success. A failed Initialize therefore
  // leaves the version as set here.
  itemLookupVersion_.Change(false);
  idQueryAtInitialize_ = idQuery != VARIANT_FALSE;
  resetAtInitialize_ = reset != VARIANT_FALSE;

  HRESULT hr = LoadConfiguration(resourceName, optionString);
  // Nothing has been opened yet, so these early returns need no cleanup.
  if (FAILED(hr)) return hr;
  // Tested after loading because the flag can come from the store.
  if (flags_.interchangeCheck && !interchangeCheckSupported_)
    return GetErrorReporter()->ReportUnknownOptionValue(
        "True", "Interchange checking is not supported by the driver.");
  hr = traceWriter_->Start(driverIdentity_.identifier);
  if (FAILED(hr) && !traceWriter_->GetStartProblem().empty())
    return GetErrorReporter()->SetErrorDescription(hr, traceWriter_->GetStartProblem());
  if (FAILED(hr)) return hr;
  // From here on a failure undoes everything: the trace file, the session
  // and the items.
  hr = OpenIo();
  if (SUCCEEDED(hr)) {
    // Set before the remaining steps because GetInstrumentModel answers empty text until then. The
    // failure branch below takes it back.
    initialized_ = true;
    // Clears old status bits first, so that errors from before this session are not reported
    // against its first commands.
    if (flags_.queryInstrumentStatus) hr = ClearStatus();
    if (SUCCEEDED(hr)) hr = QueryIdentification();
    if (SUCCEEDED(hr) && idQueryAtInitialize_ && !IsCurrentModelSupported())
      hr = GetErrorReporter()->ReportIdQueryFailed("Unrecognized model: " + instrumentModel_ + ".");
    // The items must exist before OnInitialize and InitializeChildren run.
    if (SUCCEEDED(hr)) hr = BuildNodeTree(*this, this, nullptr);
    if (SUCCEEDED(hr)) hr = OnInitialize();
    if (SUCCEEDED(hr)) hr = InitializeChildren(*this);
    if (SUCCEEDED(hr) && resetAtInitialize_) {
      ComPtr<IIviDriverUtility> utility;
      // Reset is reached through the COM interface, and a missing interface counts as a failed
      // reset. The pointer is released at the end of this block, before any undoing of the tree.
      hr = QueryInterfaceAs(static_cast<CNode*>(this), utility.ReleaseAndGetAddressOf());
      if (SUCCEEDED(hr)) hr = utility->Reset();
      if (FAILED(hr)) hr = GetErrorReporter()->ReportResetFailed("");
    }
    if (FAILED(hr)) {
      // The session opened above is closed whatever Simulate says now.
      if (sessionOpen_) GetIoSession()->Close();
      sessionOpen_ = false;
      initialized_ = false;
      CloseChildren(*this);
      ReleaseChildren(*this);
      SimulationStore().Clear();
    }
  }
  // Also covers a failed OpenIo, which skips the branch above because no items were made.
  if (FAILED(hr)) traceWriter_->Stop();
  if (SUCCEEDED(hr)) itemLookupVersion_.Change(!traceWriter_->GetTrace());
  return hr;
}

HRESULT CDriver::Close() {
  if (!initialized_) return GetErrorReporter()->ReportNotInitialized("");
  itemLookupVersion_.Change(false);
  traceWriter_->RequestClose();
  // The session is open whenever Initialize ran against an instrument,
  // whatever Simulate says now.
  if (sessionOpen_) GetIoSession()->Close();
  sessionOpen_ = false;
  SimulationStore().Clear();
  // Cleared before the items close, so code they run already finds the driver uninitialized.
  initialized_ = false;
  HRESULT hr = CloseChildren(*this);
  if (SUCCEEDED(hr)) hr = OnClose();
  // A failure here leaves the items linked although the session is closed. FinalRelease still
  // releases them.
  if (FAILED(hr)) return hr;
  return ReleaseChildren(*this);
}

HRESULT CDriver::get_Initialized(VARIANT_BOOL* val) {
  if (val == nullptr) return GetErrorReporter()->ReportNullPointer("get_Initialized", "val", "");
  *val = initialized_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CDriver::OpenIo() {
  // In simulation sessionOpen_ stays false, which is what keeps Close away from the session later.
  if (flags_.simulate) return S_OK;
  const HRESULT hr = GetIoSession()->Open(ioResourceDescriptor_, this, GetErrorReporter(), this);
  if (hr == static_cast<HRESULT>(0x80047060))
    return GetErrorReporter()->ReportUnknownResource("Resource descriptor = " +
                                                     ioResourceDescriptor_ + ".");
  sessionOpen_ = SUCCEEDED(hr);
  return hr;
}

HRESULT CDriver::ClearStatus() {
  if (flags_.simulate) return S_OK;
  return GetIoSession()->WriteString(std::string("*CLS"), true, kKeepTimeout);
}

HRESULT CDriver::CloseIo() {
  if (flags_.simulate) return S_OK;
  // Dropped before the call, so Close does not close the session a second time even if this
  // attempt fails.
  sessionOpen_ = false;
  return GetIoSession()->Close();
}

HRESULT CDriver::QueryIdentification() {
  if (flags_.simulate) return S_OK;
  std::string reply;
  const HRESULT hr = GetIoSession()->QueryString(std::string("*IDN?"), &reply, kKeepTimeout);
  // On failure the identification fields keep their previous values.
  if (FAILED(hr)) return hr;
  TakeIdentification(reply);
  return hr;
}

void CDriver::TakeIdentification(std::string_view reply) {
  std::string* fields[] = {&instrumentManufacturer_, &instrumentModel_, &instrumentSerialNumber_,
                           &instrumentFirmwareRevision_};
  size_t at = 0;
  // Commas in a row count as one separator. "ACME,M1,42" fills the first three fields and empties
  // the fourth; text after a fourth field is ignored.
  for (std::string* field : fields) {
    while (at < reply.size() && reply[at] == ',') ++at;
    // With no further comma, find returns npos and the minimum limits it to the end of the reply.
    const size_t end = std::min(reply.find(',', at), reply.size());
    *field = std::string(ascii::Trim(reply.substr(at, end - at)));
    // Stops on the comma itself; the next round steps over it.
    at = end;
  }
}
