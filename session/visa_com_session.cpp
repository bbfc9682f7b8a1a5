/*
 * Opens and closes the VISA-COM side of a session. Open runs the base session's Open, then
 * OpenTransport, which gets the resource from a resource manager, queries its interfaces and gives
 * the message interface to a formatted-I/O object; SetupAfterOpen runs last. Close is the single
 * teardown for the destructor, a repeated Open and a failure after the base Open, so it has to
 * cope with a session that is only partly built.
 */
#include "session/visa_com_session.h"

#include "platform/bstr.h"
#include "platform/com_runtime.h"
#include "platform/errorinfo.h"
#include "platform/guid.h"
#include "session/error_reporting.h"

namespace {

constexpr LONG kOpenTimeoutMs = 2000;

// The thread's error object for a VISA-COM class that cannot be created.
void SetCreationError(REFCLSID clsid, REFIID iid, const char16_t* description) {
  // The error object is best effort: if it cannot be built this returns silently, and the caller
  // still has its HRESULT.
  ComPtr<ICreateErrorInfo> created;
  if (FAILED(CreateErrorInfo(created.ReleaseAndGetAddressOf())) || !created) return;
  std::u16string source = GuidToString16(clsid);
  created->SetGUID(iid);
  created->SetSource(source.data());
  created->SetDescription(const_cast<LPOLESTR>(description));
  ComPtr<IErrorInfo> info;
  // SetErrorInfo takes the reading interface, so the object is queried for it once its fields are
  // filled.
  if (SUCCEEDED(created->QueryInterface(IidOf<IErrorInfo>, info.ReleaseAndGetVoidAddressOf())))
    SetErrorInfo(0, info.Get());
}

// An object of the first class that can be created (`alternate` may be
// null); when none can, the error object names the first class and the
// result is that of the last attempt.
template <class I>
HRESULT CreateVisaComObject(REFCLSID clsid, const CLSID* alternate, const char16_t* description, ComPtr<I>& out) {
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>, out.ReleaseAndGetVoidAddressOf());
  if (FAILED(hr) && alternate != nullptr)
    hr = CoCreateInstance(*alternate, nullptr, CLSCTX_ALL, IidOf<I>, out.ReleaseAndGetVoidAddressOf());
  // Set only after the last attempt, so a working alternate leaves no creation error behind.
  if (FAILED(hr)) SetCreationError(clsid, IidOf<I>, description);
  return hr;
}

}  // namespace

CVisaComSession::~CVisaComSession() { Close(); }

HRESULT CVisaComSession::Open(const std::string& resource, IInstrErrorPoller* poller, IErrorReporter* reporter,
                              IEnumFormatter* formatter) {
  // Checked before the Close below, so a call with a null argument leaves an open session
  // untouched.
  if (poller == nullptr || reporter == nullptr || formatter == nullptr) return E_POINTER;
  if (IsOpen() || visaSession_) Close();  // a second Open would leak the first resource
  HRESULT hr = CIoSession::Open(resource, poller, reporter, formatter);
  if (FAILED(hr)) return hr;
  hr = OpenTransport(resource);
  if (SUCCEEDED(hr)) hr = SetupAfterOpen();
  // The result of Close is dropped so that the caller gets the failure that caused it.
  if (FAILED(hr)) Close();  // nothing of a failed Open stays open
  return hr;
}

HRESULT CVisaComSession::OpenTransport(const std::string& resource) {
  ComPtr<IResourceManager> manager;
  HRESULT hr = CreateVisaComObject(CLSID_VisaComResourceManager, &CLSID_VisaComResourceManagerAlternate,
                                   u"Could not create instance of VISA-COM Global Resource Manager Component. "
                                   u"Make sure it is installed properly.",
                                   manager);
  if (FAILED(hr)) return hr;
  BStr name = BStr::FromUtf8(resource);
  BStr options(u"");
  hr = manager->Open(name, 0, kOpenTimeoutMs, options, visaSession_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return Reporter()->ReportIoError("Failed to open VISA resource.");

  // The message and event interfaces are required. The register, asynchronous and shared-register
  // queries further down are unchecked, so a resource without them still opens.
  hr = visaSession_.As(&message_);
  if (SUCCEEDED(hr)) hr = visaSession_.As(&eventManager_);
  if (FAILED(hr)) return hr;
  // Points into the object that message_ keeps alive, so it must not be used once message_ is
  // released.
  direct_ = dynamic_cast<IDirectMessage*>(message_.Get());
  visaSession_.As(&register_);
  visaSession_.As(&asyncMessage_);
  visaSession_.As(&sharedRegister_);

  hr = CreateVisaComObject(CLSID_FormattedIO488, nullptr,
                           u"Could not create instance of VISA-COM FormattedIO488 Component. Make sure this "
                           u"component is properly installed.",
                           formattedIo_);
  if (FAILED(hr)) return hr;
  return formattedIo_->putref_IO(message_.Get());
}

// The base session closes first, while the transport pointers are still set. With no VISA session
// the result is S_OK, so closing twice does no harm.
HRESULT CVisaComSession::Close() {
  CIoSession::Close();
  formattedIo_.Reset();
  direct_ = nullptr;
  message_.Reset();
  register_.Reset();
  asyncMessage_.Reset();
  sharedRegister_.Reset();
  eventManager_.Reset();
  if (!visaSession_) return S_OK;
  // The result is kept aside so that the pointer is released even when the resource's Close fails.
  const HRESULT hr = visaSession_->Close();
  visaSession_.Reset();
  return hr;
}
