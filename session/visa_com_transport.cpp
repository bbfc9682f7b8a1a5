// The transport operations of the VISA-COM session.
#include <algorithm>
#include <cstring>

#include "platform/bstr.h"
#include "platform/visa/visa_constants.h"
#include "session/error_reporting.h"
#include "session/kept_error_info.h"
#include "session/timeout_guard.h"
#include "session/visa_com_session.h"

namespace {

VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// VISA's read completions as the session's statuses.
HRESULT MapReadStatus(HRESULT hr) {
  if (hr == VISA_S_MAX_CNT) return IO_S_MORE_DATA;
  if (hr == VISA_S_TERM_CHAR) return S_OK;
  return hr;
}

}  // namespace

HRESULT CVisaComSession::CheckTransport() { return message_ ? S_OK : NotConnected(); }

HRESULT CVisaComSession::ReportTransportFailure(HRESULT hr, const char* detail) {
  // The reporter takes VISA-COM's description from the thread's error object.
  return hr == VISA_E_TMO ? Reporter()->ReportIoTimeout(detail) : Reporter()->ReportIoError(detail);
}

// Device operations.

HRESULT CVisaComSession::ReadStatusByte(int16_t* statusByte) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (statusByte == nullptr) return Reporter()->ReportNullPointer("ReadStatusBte", "psStatusByte", "");
  return message_->ReadSTB(statusByte);
}

HRESULT CVisaComSession::Clear() {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return message_->Clear();
}

HRESULT CVisaComSession::SetTimeout(int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return visaSession_->put_Timeout(timeout);
}

HRESULT CVisaComSession::GetTimeout(int32_t* timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (timeout == nullptr) return Reporter()->ReportNullPointer("GetTimeout", "plTimeout", "");
  return visaSession_->get_Timeout(timeout);
}

HRESULT CVisaComSession::SetTerminationCharacter(char ch) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return message_->put_TerminationCharacter(static_cast<BYTE>(ch));
}

HRESULT CVisaComSession::GetTerminationCharacter(char* ch) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (ch == nullptr) return Reporter()->ReportNullPointer("GetTerminationCharacter", "pcTermChar", "");
  BYTE value = 0;
  const HRESULT hr = message_->get_TerminationCharacter(&value);
  if (SUCCEEDED(hr)) *ch = static_cast<char>(value);
  return hr;
}

HRESULT CVisaComSession::SetTerminationCharacterEnabled(bool enabled) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return message_->put_TerminationCharacterEnabled(AsVariantBool(enabled));
}

HRESULT CVisaComSession::GetTerminationCharacterEnabled(bool* enabled) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (enabled == nullptr)
    return Reporter()->ReportNullPointer("GetTerminationCharacterEnabled", "pbEnabled", "");
  VARIANT_BOOL value = VARIANT_FALSE;
  const HRESULT hr = message_->get_TerminationCharacterEnabled(&value);
  if (SUCCEEDED(hr)) *enabled = value != VARIANT_FALSE;
  return hr;
}

HRESULT CVisaComSession::SetSendEndEnabled(bool enabled) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return message_->put_SendEndEnabled(AsVariantBool(enabled));
}

HRESULT CVisaComSession::GetSendEndEnabled(bool* enabled) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (enabled == nullptr) return Reporter()->ReportNullPointer("GetSendEndEnabled", "pbEnabled", "");
  VARIANT_BOOL value = VARIANT_FALSE;
  const HRESULT hr = message_->get_SendEndEnabled(&value);
  if (SUCCEEDED(hr)) *enabled = value != VARIANT_FALSE;
  return hr;
}

HRESULT CVisaComSession::Lock(int32_t accessMode, int32_t timeout, const std::string& requestedKey,
                              std::string* accessKey) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  LONG lockType;
  switch (accessMode) {
    case 0: lockType = VISA_EXCLUSIVE_LOCK; break;
    case 1: lockType = VISA_SHARED_LOCK; break;
    default: return Reporter()->ReportIoError("Unsupported VISA session access mode.");
  }
  BStr key = BStr::FromUtf8(requestedKey);
  BStr granted;
  const HRESULT hr = visaSession_->LockRsrc(lockType, timeout, key, granted.Receive());
  if (SUCCEEDED(hr) && accessKey != nullptr) *accessKey = granted.ToUtf8();
  return hr;
}

HRESULT CVisaComSession::Unlock() {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return visaSession_->UnlockRsrc();
}

HRESULT CVisaComSession::GetLastStatus(int32_t* status) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (status == nullptr) return Reporter()->ReportNullPointer("GetLastStatus", "pStatus", "");
  return visaSession_->get_LastStatus(status);
}

// Raw reads.

HRESULT CVisaComSession::LowLevelReadNoPoll(SAFEARRAY** bytes, int32_t count, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (bytes == nullptr) return Reporter()->ReportNullPointer("LowLevelReadNoPoll", "ppsaBuf", "");
  CTimeoutGuard guard(this, timeout);
  const HRESULT hr = message_->Read(count, bytes);
  return FAILED(hr) ? ReportTransportFailure(hr, "Read from the instrument failed.") : MapReadStatus(hr);
}

HRESULT CVisaComSession::LowLevelReadNoPoll(void* bytes, int32_t count, int32_t* read, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (bytes == nullptr) return Reporter()->ReportNullPointer("LowLevelReadNoPoll", "pBuf", "");
  if (direct_ != nullptr) {
    const IoDeadline deadline = IoDeadline::After(timeout);
    LONG got = 0;
    const HRESULT hr =
        direct_->ReadInto(static_cast<char*>(bytes), count, &got, timeout > kKeepTimeout ? &deadline : nullptr);
    if (FAILED(hr)) return ReportTransportFailure(hr, "Read from the instrument failed.");
    if (read != nullptr) *read = static_cast<int32_t>(got);
    return MapReadStatus(hr);
  }
  CTimeoutGuard guard(this, timeout);
  SAFEARRAY* received = nullptr;
  const HRESULT hr = message_->Read(count, &received);
  if (FAILED(hr)) return ReportTransportFailure(hr, "Read from the instrument failed.");
  const ULONGLONG n = received != nullptr ? SafeArrayElementCount(received) : 0;
  void* data = nullptr;
  HRESULT result = MapReadStatus(hr);
  if (n > static_cast<ULONGLONG>(count) || (n > 0 && FAILED(SafeArrayAccessData(received, &data)))) {
    if (count > 0) std::memset(bytes, 0, static_cast<size_t>(count));
    result = Reporter()->ReportIoError("Read function failed to copy data into the user buffer.");
  } else {
    if (n > 0) {
      std::memcpy(bytes, data, static_cast<size_t>(n));
      SafeArrayUnaccessData(received);
    }
    if (read != nullptr) *read = static_cast<int32_t>(n);
  }
  SafeArrayDestroy(received);
  return result;
}

HRESULT CVisaComSession::ReadText(BSTR* text, int32_t count, int32_t timeout) {
  CTimeoutGuard guard(this, timeout);
  const HRESULT hr = message_->ReadString(count, text);
  return FAILED(hr) ? ReportTransportFailure(hr, "Read from the instrument failed.") : MapReadStatus(hr);
}

HRESULT CVisaComSession::LowLevelReadStringNoPoll(BSTR* text, int32_t count, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (text == nullptr) return Reporter()->ReportNullPointer("LowLevelReadStringNoPoll", "pbstrBuf", "");
  return ReadText(text, count, timeout);
}

HRESULT CVisaComSession::LowLevelReadStringNoPoll(std::string* text, int32_t count, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (text == nullptr) return Reporter()->ReportNullPointer("LowLevelReadStringNoPoll", "pstrBuf", "");
  BStr received;
  const HRESULT hr = ReadText(received.Receive(), count, timeout);
  if (SUCCEEDED(hr)) *text = received.ToUtf8();
  return hr;
}

// The clean line.

HRESULT CVisaComSession::DropPendingInput(bool fresh) {
  if (!message_) return S_OK;
  if (direct_ != nullptr) {
    const HRESULT hr = direct_->StartCommand(fresh, CallDeadline().ForTransfer());
    return FAILED(hr) ? ReportTransportFailure(hr, "The line could not be made clean for the next command.") : hr;
  }
  // Another transport: what is there is read without waiting; a fresh line
  // is a device clear.
  {
    CKeptErrorInfo kept;  // a read that finds nothing reports nothing
    LONG saved = 0;
    if (SUCCEEDED(visaSession_->get_Timeout(&saved))) {
      visaSession_->put_Timeout(0);
      for (HRESULT hr = S_OK; SUCCEEDED(hr);) {
        SAFEARRAY* piece = nullptr;
        hr = message_->Read(4096, &piece);
        SafeArrayDestroy(piece);
      }
      visaSession_->put_Timeout(saved);
    }
  }
  if (!fresh) return S_OK;
  const HRESULT hr = message_->Clear();
  return FAILED(hr) ? ReportTransportFailure(hr, "The line could not be made clean for the next command.") : hr;
}

HRESULT CVisaComSession::WriteStream(const char* first, int32_t firstCount, const char* second,
                                     int32_t secondCount, int32_t* written) {
  LONG sent = 0;
  const HRESULT hr = direct_->WriteGather(first, firstCount, second, secondCount, CallDeadline().ForTransfer(), &sent);
  if (FAILED(hr)) return ReportTransportFailure(hr, "Write to the instrument failed.");
  *written = sent;
  return hr;
}

HRESULT CVisaComSession::ReadStream(char* dest, int32_t count, int32_t* got) {
  LONG n = 0;
  const HRESULT hr = direct_->ReadInto(dest, count, &n, CallDeadline().ForTransfer());
  if (FAILED(hr)) return ReportTransportFailure(hr, "Read from the instrument failed.");
  *got = n;
  return MapReadStatus(hr);
}

// Raw writes.

HRESULT CVisaComSession::LowLevelWriteNoPoll(SAFEARRAY* bytes, int32_t count, int32_t* written, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (bytes == nullptr) return Reporter()->ReportNullPointer("LowLevelWriteNoPoll", "psaBuf", "");
  CTimeoutGuard guard(this, timeout);
  LONG sent = 0;
  const HRESULT hr = message_->Write(&bytes, count, &sent);
  if (FAILED(hr)) return ReportTransportFailure(hr, "Write to the instrument failed.");
  if (written != nullptr) *written = sent;
  return hr;
}

HRESULT CVisaComSession::LowLevelWriteNoPoll(const void* bytes, int32_t count, int32_t* written,
                                             int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (bytes == nullptr) return Reporter()->ReportNullPointer("LowLevelWriteNoPoll", "pBuf", "");
  if (count < 0) return Reporter()->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  if (direct_ != nullptr) {
    // The transfer takes the timeout itself (nothing inside it looks at the
    // operation's deadline).
    const IoDeadline deadline = IoDeadline::After(timeout);
    LONG sent = 0;
    const HRESULT hr = direct_->WriteGather(static_cast<const char*>(bytes), count, nullptr, 0,
                                            timeout > kKeepTimeout ? &deadline : nullptr, &sent);
    if (FAILED(hr)) return ReportTransportFailure(hr, "Write to the instrument failed.");
    if (written != nullptr) *written = sent;
    return hr;
  }
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count));
  if (array == nullptr) return Reporter()->ReportIoError("Write could not allocate SAFEARRAY.");
  HRESULT hr = S_OK;
  if (count > 0) {
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
      hr = Reporter()->ReportIoError("Write could not copy data to SAFEARRAY.");
    } else {
      std::memcpy(data, bytes, static_cast<size_t>(count));
      SafeArrayUnaccessData(array);
    }
  }
  if (SUCCEEDED(hr)) hr = LowLevelWriteNoPoll(array, count, written, timeout);
  SafeArrayDestroy(array);
  return hr;
}

HRESULT CVisaComSession::LowLevelWriteStringNoPoll(BSTR text, int32_t* written, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (text == nullptr) return Reporter()->ReportNullPointer("LowLevelWriteStringNoPoll", "bstrBuf", "");
  CTimeoutGuard guard(this, timeout);
  LONG sent = 0;
  const HRESULT hr = message_->WriteString(text, &sent);
  if (FAILED(hr)) return ReportTransportFailure(hr, "Write to the instrument failed.");
  if (written != nullptr) *written = sent;
  return hr;
}

HRESULT CVisaComSession::LowLevelWriteStringNoPoll(const std::string& text, int32_t* written, int32_t timeout) {
  // ASCII text goes out as it is; other text takes the way through UTF-16,
  // which turns bytes that are not UTF-8 into U+FFFD.
  if (direct_ != nullptr && text.size() <= static_cast<size_t>(INT32_MAX) &&
      std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return LowLevelWriteNoPoll(text.data(), static_cast<int32_t>(text.size()), written, timeout);
  BStr wide = BStr::FromUtf8(text);
  if (!wide.Get()) wide = BStr(u"");  // an empty text is still a text
  return LowLevelWriteStringNoPoll(wide.Get(), written, timeout);
}
