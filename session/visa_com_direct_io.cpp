// The direct I/O view of the VISA-COM session: the VISA-COM interfaces it
// holds, and raw transfers of bytes and whole messages.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/bstr.h"
#include "platform/text_codec.h"
#include "platform/visa/visa_constants.h"
#include "platform/visa/visa_error.h"
#include "session/session_limits.h"
#include "session/timeout_guard.h"
#include "session/visa_com_refusals.h"
#include "session/visa_com_session.h"

namespace {

// Bytes asked of the instrument per piece of a whole-message read, and of
// a read of a count.
constexpr LONG kPieceSize = 4096;
constexpr LONG kUpToPieceSize = 64 << 10;

template <class I>
HRESULT HandOut(IErrorReporter* reporter, const char* method, const char* parameter, I* held, I** out) {
  if (out == nullptr) return RefuseNullPointer(reporter, method, parameter);
  *out = held;
  if (held != nullptr) held->AddRef();
  return S_OK;
}

HRESULT ToByteArray(std::string_view bytes, SAFEARRAY** out) {
  SafeArray array(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size())));
  if (!array) return E_OUTOFMEMORY;
  if (!bytes.empty()) {
    SafeArrayDataLock lock(array);
    if (FAILED(lock.Status())) return lock.Status();
    std::memcpy(lock.Data<BYTE>(), bytes.data(), bytes.size());
  }
  *out = array.Detach();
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

// Raw transfers. A write is a new command: it starts on a clean line, as
// a formatted one does. A read takes the bytes the session received and
// did not hand out first, then the instrument's. Each call ends by one
// deadline, the session's timeout from its start.

HRESULT CVisaComSession::ReadPiece(char* dest, LONG count, LONG* got) {
  bool ended = false;
  const int32_t held = Buffer()->TakeHeld(dest, count, &ended);
  *got = held;
  if (ended) return VISA_S_TERM_CHAR;
  if (held == count) return VISA_S_MAX_CNT;
  LONG n = 0;
  HRESULT hr;
  if (direct_ != nullptr) {
    hr = direct_->ReadInto(dest + held, count - held, &n, CallDeadline().ForTransfer());
  } else {
    CTimeoutGuard piece(this, CallDeadline().TransferTimeout());
    SafeArray received;
    hr = message_->Read(count - held, received.Receive());
    if (SUCCEEDED(hr) && received) {
      const ULONGLONG size = SafeArrayElementCount(received);
      SafeArrayDataLock lock(received);
      if (FAILED(lock.Status()) || size > static_cast<ULONGLONG>(count - held)) return E_UNEXPECTED;
      if (size > 0) std::memcpy(dest + held, lock.Data<const char>(), static_cast<size_t>(size));
      n = static_cast<LONG>(size);
    }
  }
  // A reply given up on, or read only in part on a line that cannot tell
  // when it is over, may go on arriving.
  if (FAILED(hr) || (hr == VISA_S_MAX_CNT && direct_ == nullptr)) Buffer()->NeedFreshLine();
  if (SUCCEEDED(hr)) *got = held + n;
  return hr;
}

HRESULT CVisaComSession::ReadPieces(std::string* bytes, size_t limit, LONG pieceSize) {
  bytes->clear();
  for (;;) {
    if (bytes->size() >= limit) return VISA_S_MAX_CNT;
    // A peer that keeps sending ends here: every piece waits only for
    // what is left of the deadline, and none starts after it.
    if (!bytes->empty() && CallDeadline().Passed()) {
      Buffer()->NeedFreshLine();
      bytes->clear();
      return VisaFail(VISA_E_TMO, "timeout expired before the read completed");
    }
    const size_t had = bytes->size();
    const auto piece = static_cast<LONG>(std::min<size_t>(static_cast<size_t>(pieceSize), limit - had));
    try {
      bytes->resize(had + static_cast<size_t>(piece));
    } catch (const std::bad_alloc&) {
      bytes->resize(had);
      return E_OUTOFMEMORY;
    }
    LONG got = 0;
    const HRESULT hr = ReadPiece(bytes->data() + had, piece, &got);
    bytes->resize(had + (SUCCEEDED(hr) ? static_cast<size_t>(got) : 0));
    if (hr != VISA_S_MAX_CNT) return hr;
  }
}

HRESULT CVisaComSession::ReadMessage(std::string* bytes) {
  constexpr auto kLimit = static_cast<size_t>(session_limits::kMaxReadBytes);
  const HRESULT hr = ReadPieces(bytes, kLimit, kPieceSize);
  if (hr != VISA_S_MAX_CNT) return hr;
  Buffer()->NeedFreshLine();
  bytes->clear();
  return Reporter()->ReportUnexpectedResponse(session_limits::ReplyOverLimitText());
}

HRESULT CVisaComSession::ReadUpTo(int32_t count, SAFEARRAY** data) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (data == nullptr) return RefuseNullPointer(Reporter(), "ReadUpTo", "ppsaData");
  *data = nullptr;
  if (count < 0) return Reporter()->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  std::string bytes;
  HRESULT hr = S_OK;  // nothing asked, nothing read
  if (count > 0) {
    CTimeoutGuard guard(this, kKeepTimeout);
    hr = ReadPieces(&bytes, static_cast<size_t>(count), kUpToPieceSize);
    if (FAILED(hr)) return hr;
  }
  const HRESULT made = ToByteArray(bytes, data);
  return FAILED(made) ? made : hr;
}

HRESULT CVisaComSession::ReadBytes(SAFEARRAY** data) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (data == nullptr) return RefuseNullPointer(Reporter(), "ReadBytes", "ppsaData");
  *data = nullptr;
  CTimeoutGuard guard(this, kKeepTimeout);
  std::string bytes;
  const HRESULT hr = ReadMessage(&bytes);
  if (FAILED(hr)) return hr;
  const HRESULT made = ToByteArray(bytes, data);
  return FAILED(made) ? made : hr;
}

HRESULT CVisaComSession::ReadString(BSTR* text) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (text == nullptr) return RefuseNullPointer(Reporter(), "ReadString", "pbstrData");
  CTimeoutGuard guard(this, kKeepTimeout);
  std::string bytes;
  const HRESULT hr = ReadMessage(&bytes);
  if (FAILED(hr)) return hr;
  BSTR result = nullptr;
  if (!bytes.empty()) {
    result = SysAllocStringUtf8(bytes);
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
  CTimeoutGuard guard(this, kKeepTimeout);
  // No bytes are no command: what is there stays.
  if (!bytes.empty())
    if (const HRESULT hr = Buffer()->StartCommand(); FAILED(hr)) return hr;
  if (direct_ != nullptr)
    return direct_->WriteGather(bytes.data(), static_cast<LONG>(bytes.size()), nullptr, 0,
                                CallDeadline().ForTransfer(), written);
  SafeArray array;
  if (const HRESULT hr = ToByteArray(bytes, array.Receive()); FAILED(hr)) return hr;
  SAFEARRAY* raw = array.Get();
  return message_->Write(&raw, static_cast<LONG>(bytes.size()), written);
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
  if (SUCCEEDED(hr)) *written = sent;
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
