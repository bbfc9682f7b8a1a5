/*
 * Carries error details from a failing call to its caller through a per-thread slot. An
 * ErrorObject is written through ICreateErrorInfo and read through IErrorInfo; SetErrorInfo parks
 * it in the slot and GetErrorInfo moves it out, so a second read finds nothing. The flag
 * t_hasErrorInfo mirrors whether the slot holds an object, and both functions test it to avoid
 * touching an empty slot.
 */
#include "platform/errorinfo.h"

#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo_slot.h"
#include "platform/text_codec.h"
#include "platform/thread_kept.h"

namespace {

class ErrorObject : public ComObjectRoot, public IErrorInfo, public ICreateErrorInfo {
 public:
  static constexpr bool kAggregatable = false;
  // An error left in a thread's slot must not keep the module lock count above zero.
  static constexpr bool kLocksModule = false;
  using Interfaces = InterfaceList<IErrorInfo, ICreateErrorInfo>;

  HRESULT GetGUID(GUID* guid) override {
    if (!guid) return E_INVALIDARG;
    *guid = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* out) override { return source_.CopyTo(out); }
  HRESULT GetDescription(BSTR* out) override { return description_.CopyTo(out); }
  HRESULT GetHelpFile(BSTR* out) override { return help_file_.CopyTo(out); }
  HRESULT GetHelpContext(DWORD* out) override {
    if (!out) return E_INVALIDARG;
    *out = help_context_;
    return S_OK;
  }

  HRESULT SetGUID(REFGUID guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT SetSource(LPOLESTR text) override { return Store(source_, text); }
  HRESULT SetDescription(LPOLESTR text) override { return Store(description_, text); }
  HRESULT SetHelpFile(LPOLESTR text) override { return Store(help_file_, text); }
  HRESULT SetHelpContext(DWORD context) override {
    help_context_ = context;
    return S_OK;
  }

 private:
  // Builds the copy before touching the slot, so a failed allocation keeps the old text. Null text
  // is not treated as a failure.
  static HRESULT Store(BStr& slot, LPOLESTR text) {
    BStr fresh(text);
    if (text && !fresh.Get()) return E_OUTOFMEMORY;
    slot = std::move(fresh);
    return S_OK;
  }

  GUID guid_ = GUID_NULL;
  BStr source_, description_, help_file_;
  DWORD help_context_ = 0;
};

}  // namespace

// Whether the thread holds an error object: read on its own, so clearing
// an empty slot costs a test.
thread_local constinit bool errorinfo_detail::t_hasErrorInfo = false;
using errorinfo_detail::t_hasErrorInfo;

namespace {

struct ThreadErrorObject {
  ComPtr<IErrorInfo> info;
  // Lowers the flag when the thread's slot goes away, so a later GetErrorInfo does not detach from
  // a destroyed object.
  ~ThreadErrorObject() { t_hasErrorInfo = false; }
};
constinit thread_local ThreadKept<ThreadErrorObject> t_errorObject;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** out) {
  if (!out) return E_INVALIDARG;
  return CreateComInstance<ErrorObject>(nullptr, IidOf<ICreateErrorInfo>, reinterpret_cast<void**>(out));
}

HRESULT SetErrorInfo(ULONG /*reserved*/, IErrorInfo* info) {
  if (info == nullptr && !t_hasErrorInfo) return S_OK;
  ThreadErrorObject* const slot = t_errorObject.Get();
  if (slot == nullptr) return E_OUTOFMEMORY;
  slot->info = info;
  t_hasErrorInfo = info != nullptr;
  return S_OK;
}

HRESULT GetErrorInfo(ULONG /*reserved*/, IErrorInfo** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // A raised flag implies that SetErrorInfo has made the slot, so the IfMade result below needs no
  // null test. Detach passes the slot's reference to the caller.
  if (!t_hasErrorInfo) return S_FALSE;
  *out = t_errorObject.IfMade()->info.Detach();
  t_hasErrorInfo = false;
  return *out ? S_OK : S_FALSE;
}

HRESULT FailWithDescription(HRESULT code, std::u16string_view source, std::string_view description) {
  ComPtr<ICreateErrorInfo> create;
  if (FAILED(CreateErrorInfo(create.ReleaseAndGetAddressOf()))) return code;
  // The setters take a mutable, null-terminated pointer, which a string_view does not provide.
  std::u16string sourceText(source), text = Utf8ToUtf16(description);
  create->SetSource(sourceText.data());
  create->SetDescription(text.data());
  if (ComPtr<IErrorInfo> info = create.As<IErrorInfo>()) SetErrorInfo(0, info.Get());
  return code;
}
