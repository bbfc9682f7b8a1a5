// The direct I/O view of the VISA-COM session: the VISA-COM interfaces it
// holds, and raw transfers of bytes and whole messages.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "format/read_bounds.h"
#include "platform/bstr.h"
#include "platform/growing_read.h"
#include "platform/paged_text.h"
#include "platform/text_codec.h"
#include "platform/visa/visa_constants.h"
#include "platform/visa/visa_error.h"
#include "session/timeout_guard.h"
#include "session/visa_com_refusals.h"
#include "session/visa_com_session.h"

namespace {

template <class I>
HRESULT HandOut(IErrorReporter* reporter, const char* method, const char* parameter, I* held, I** out) {
  if (out == nullptr) return RefuseNullPointer(reporter, method, parameter);
  *out = held;
  if (held != nullptr) held->AddRef();
  return S_OK;
}

// The bytes of a one-dimensional byte array: its upper bound + 1 of them.
// No array: the bound query's E_INVALIDARG.
HRESULT ByteCount(SAFEARRAY* array, LONG* count) {
  LONG lower = 0;
  LONG upper = -1;
  if (const HRESULT hr = SafeArrayGetLBound(array, 1, &lower); FAILED(hr)) return hr;
  if (const HRESULT hr = SafeArrayGetUBound(array, 1, &upper); FAILED(hr)) return hr;
  const int64_t count64 = int64_t{upper} - lower + 1;
  if (count64 < 0 || count64 > INT32_MAX) return E_INVALIDARG;
  *count = static_cast<LONG>(count64);
  return S_OK;
}

}  // namespace

HRESULT CVisaComSession::GetIVisaSessionPointer(IVisaSession** session) {
  return HandOut(Reporter(), "GetIVisaSessionPointer", "ppVisaSession", visaSession_.Get(), session);
}

HRESULT CVisaComSession::GetIFormattedIO488Pointer(IFormattedIO488** formatted) {
  const HRESULT hr = HandOut(Reporter(), "GetIFormattedIO488Pointer", "ppFormatted", formattedIo_.Get(), formatted);
  return SUCCEEDED(hr) && !formattedIo_ ? S_FALSE : hr;
}

HRESULT CVisaComSession::GetIMessagePointer(IMessage** message) {
  return HandOut(Reporter(), "GetIMessagePointer", "ppMessage", message_.Get(), message);
}

HRESULT CVisaComSession::GetIAsyncMessagePointer(IAsyncMessage** asyncMessage) {
  return HandOut(Reporter(), "GetIAsyncMessagePointer", "ppAsyncMessage", asyncMessage_.Get(), asyncMessage);
}

HRESULT CVisaComSession::GetIRegisterPointer(IRegister** registers) {
  return HandOut(Reporter(), "GetIRegisterPointer", "ppRegister", register_.Get(), registers);
}

HRESULT CVisaComSession::GetISharedRegisterPointer(ISharedRegister** sharedRegister) {
  return HandOut(Reporter(), "GetISharedRegisterPointer", "ppSharedRegister", sharedRegister_.Get(),
                 sharedRegister);
}

HRESULT CVisaComSession::GetIEventManagerPointer(IEventManager** eventManager) {
  return HandOut(Reporter(), "GetIEventManagerPointer", "ppEventManager", eventManager_.Get(), eventManager);
}

// Raw transfers. A write continues the message going out, or starts a new
// command on a clean line, as a formatted one does. A read takes the bytes
// of the session's one stream in arrival order, then the instrument's. Each
// call ends by one deadline, the session's timeout from its start: no piece
// of a read after the first starts after it.

HRESULT CVisaComSession::ReadMessage(growing_read::Storage& storage) {
  // One byte past the limit tells a reply that goes beyond it.
  // Session failures are returned as the session reports them.
  const HRESULT hr = RefusePastTextLimit(storage, ReadPieces(storage, read_bounds::kMaxTextBytes + 1, false));
  return FAILED(hr) ? hr : VISA_S_TERM_CHAR;
}

HRESULT CVisaComSession::ReadUpTo(int32_t count, SAFEARRAY** data) {
  if (const HRESULT hr = CheckByteStream(); FAILED(hr)) return hr;
  if (data == nullptr) return RefuseNullPointer(Reporter(), "ReadUpTo", "ppsaData");
  *data = nullptr;
  if (count < 0) return Reporter()->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  if (count == 0) {  // nothing asked, nothing read
    *data = SafeArrayCreateVector(VT_UI1, 0, 0);
    return *data != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  // The array is the only storage, and the caller takes it as it is.
  const HRESULT hr = ReadNewArray(count, kKeepTimeout, data, false);
  if (FAILED(hr)) return hr;
  return hr == IO_S_MORE_DATA ? VISA_S_MAX_CNT : VISA_S_TERM_CHAR;
}

HRESULT CVisaComSession::ReadBytes(SAFEARRAY** data) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (data == nullptr) return RefuseNullPointer(Reporter(), "ReadBytes", "ppsaData");
  *data = nullptr;
  growing_read::ByteArrayStorage storage;
  CTimeoutGuard guard(this, kKeepTimeout);
  const HRESULT hr = ReadMessage(storage);
  if (FAILED(hr)) return hr;
  *data = storage.Detach();
  return *data != nullptr ? hr : E_OUTOFMEMORY;
}

HRESULT CVisaComSession::ReadString(BSTR* text) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (text == nullptr) return RefuseNullPointer(Reporter(), "ReadString", "pbstrData");
  CTimeoutGuard guard(this, kKeepTimeout);
  growing_read::PagedText storage;
  const HRESULT hr = ReadMessage(storage);
  if (FAILED(hr)) return hr;
  BSTR result = nullptr;  // no text: a null BSTR
  if (storage.Size() > 0) {
    result = storage.TakeAsBstr();
    if (result == nullptr) return E_OUTOFMEMORY;
  }
  *text = result;
  return hr;
}

HRESULT CVisaComSession::ReadString(std::string* text) {
  const HRESULT hr = ReadStringNoPoll(text, kKeepTimeout);
  return FAILED(hr) ? hr : PollInstrumentErrors();
}

HRESULT CVisaComSession::WriteRaw(std::string_view bytes, LONG* written) {
  if (const HRESULT hr = CheckByteStream(); FAILED(hr)) return hr;
  CTimeoutGuard guard(this, kKeepTimeout);
  // The bytes continue the message going out, or start a new command.
  int32_t sent = 0;
  const HRESULT hr = RawWrite(bytes.data(), static_cast<int32_t>(bytes.size()), nullptr, 0,
                              CallDeadline().ForTransfer(), &sent, Writer::kCaller);
  *written = sent;
  return hr;
}

HRESULT CVisaComSession::WriteBytes(SAFEARRAY** data, int32_t* written) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (written == nullptr) return RefuseNullPointer(Reporter(), "WriteBytes", "pcbActual");
  if (data == nullptr) return RefuseNullPointer(Reporter(), "WriteBytes", "ppsaData");
  LONG count = 0;
  if (const HRESULT hr = ByteCount(*data, &count); FAILED(hr)) return hr;
  if (SafeArrayGetElemsize(*data) != 1) return VisaFail(VISA_E_INV_PARAMETER, "the write buffer is not a byte array");
  SafeArrayDataLock lock(*data);
  if (FAILED(lock.Status())) return lock.Status();
  LONG sent = 0;
  const HRESULT hr = WriteRaw(std::string_view(lock.Data<const char>(), static_cast<size_t>(count)), &sent);
  *written = sent;  // what went out, a failed write's included
  return hr;
}

HRESULT CVisaComSession::WriteString(const std::string& text) {
  const HRESULT hr = WriteStringNoPoll(text, true, kKeepTimeout);
  return FAILED(hr) ? hr : PollInstrumentErrors();
}

HRESULT CVisaComSession::WriteString(BSTR text) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (text == nullptr) return RefuseNullPointer(Reporter(), "WriteString", "bstrData");
  LONG sent = 0;
  return WriteRaw(Utf16ToUtf8(BstrView(text)), &sent);
}
