// The transport operations of the VISA-COM session.
#include <algorithm>
#include <cstring>

#include "platform/bstr.h"
#include "platform/growing_read.h"
#include "platform/paged_text.h"
#include "platform/text_codec.h"
#include "platform/visa/visa_constants.h"
#include "platform/visa/visa_error.h"
#include "session/error_reporting.h"
#include "session/timeout_guard.h"
#include "session/visa_com_session.h"

namespace {

// VARIANT_TRUE is -1, so a plain cast of `true`, which gives 1, would not compare equal to it.
VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// VISA's read completions as the session's statuses.
HRESULT MapReadStatus(HRESULT hr) {
  // Both codes tested here are successes: a filled count means the message may go on, a
  // termination character means it has ended. Other values, failures included, pass through
  // unchanged.
  if (hr == VISA_S_MAX_CNT) return IO_S_MORE_DATA;
  if (hr == VISA_S_TERM_CHAR) return S_OK;
  return hr;
}

}  // namespace

// message_ stands for the whole transport: OpenTransport gets it from visaSession_, and Close
// releases it before visaSession_. Methods that use visaSession_ can therefore rely on this check
// too.
HRESULT CVisaComSession::CheckTransport() { return message_ ? S_OK : NotConnected(); }

// Tells two refusals apart: no open session, and an open session whose resource has no direct byte
// path.
HRESULT CVisaComSession::CheckByteStream() {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return direct_ != nullptr ? S_OK : Reporter()->ReportIoError("The instrument session offers no byte stream.");
}

// Call it straight after the failed transfer, before another COM call can replace that error
// object. Only VISA_E_TMO counts as a timeout; every other failure becomes the general I/O report.
HRESULT CVisaComSession::ReportTransportFailure(HRESULT hr, const char* detail) {
  // The reporter takes VISA-COM's description from the thread's error object.
  return hr == VISA_E_TMO ? Reporter()->ReportIoTimeout(detail) : Reporter()->ReportIoError(detail);
}

// Device operations.

HRESULT CVisaComSession::ReadStatusByte(int16_t* statusByte) {
  // The property and device calls from here on return the transport's HRESULT as it is; only the
  // raw transfers turn failures into reports.
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (statusByte == nullptr) return Reporter()->ReportNullPointer("ReadStatusBte", "psStatusByte", "");
  return message_->ReadSTB(statusByte);
}

HRESULT CVisaComSession::Clear() {
  // The driver's own clear: a caller's cut message stays cut.
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  // The direct path clears under the running operation's deadline. Without it the message
  // interface's own Clear is used, which takes no deadline.
  return direct_ != nullptr ? direct_->ClearLine(CallDeadline().ForTransfer()) : message_->Clear();
}

// Without a byte path there is no cut to end, so the call does nothing.
void CVisaComSession::EndCut() {
  if (direct_ != nullptr) direct_->EndCut();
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
  // The cast keeps the bits of a char that is negative on this platform: -1 goes out as 255.
  return message_->put_TerminationCharacter(static_cast<BYTE>(ch));
}

HRESULT CVisaComSession::GetTerminationCharacter(char* ch) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (ch == nullptr) return Reporter()->ReportNullPointer("GetTerminationCharacter", "pcTermChar", "");
  // Read into a local of the interface's type, so `*ch` keeps its old value when the getter fails.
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
  // Compared with VARIANT_FALSE rather than VARIANT_TRUE, so any nonzero value counts as enabled.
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
  // Mode 0 asks for an exclusive lock and mode 1 for a shared one; any other mode is reported
  // before the resource is touched.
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
  // `accessKey` may be null; the lock is then held all the same and the granted key is dropped.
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

// The one way down: every read and write of the session's bytes goes
// through the socket session's direct path and its one stream.

ReceiveStream* CVisaComSession::Stream() { return direct_ != nullptr ? &direct_->Stream() : nullptr; }

// `*got` is written only on success. `report` governs only failures of the transfer itself: a
// missing transport or byte stream is reported by CheckByteStream either way. A null `deadline` is
// handed down as it is.
HRESULT CVisaComSession::RawRead(char* dest, int32_t count, bool binary, const IoDeadline* deadline, int32_t* got,
                                 bool report) {
  if (const HRESULT hr = CheckByteStream(); FAILED(hr)) return hr;
  LONG n = 0;
  const HRESULT hr = direct_->ReadInto(dest, count, binary, &n, deadline);
  if (FAILED(hr)) return report ? ReportTransportFailure(hr, "Read from the instrument failed.") : hr;
  *got = n;
  return MapReadStatus(hr);
}

// Sends two pieces in one gathered write, so a caller need not join them first. `writer` tells the
// direct path whether the driver or its caller is writing: WriteStream passes kDriver, the
// low-level writes kCaller.
HRESULT CVisaComSession::RawWrite(const char* first, int32_t firstCount, const char* second,
                                  int32_t secondCount, const IoDeadline* deadline, int32_t* written,
                                  Writer writer) {
  if (const HRESULT hr = CheckByteStream(); FAILED(hr)) return hr;
  LONG sent = 0;
  const HRESULT hr = direct_->WriteGather(first, firstCount, second, secondCount, deadline, &sent, writer);
  // Stored before the failure check, so a write that breaks off still tells how many bytes went
  // out. A refusal by CheckByteStream returns earlier and leaves `*written` alone.
  if (written != nullptr) *written = sent;
  return FAILED(hr) ? ReportTransportFailure(hr, "Write to the instrument failed.") : hr;
}

// Asks the direct path to fill its stream rather than a caller's buffer. `*length` is set only on
// success, and the status is mapped as for a read.
HRESULT CVisaComSession::FillStream(int32_t count, int32_t* length) {
  if (const HRESULT hr = CheckByteStream(); FAILED(hr)) return hr;
  LONG n = 0;
  const HRESULT hr = direct_->Fill(count, CallDeadline().ForTransfer(), &n);
  if (FAILED(hr)) return ReportTransportFailure(hr, "Read from the instrument failed.");
  *length = n;
  return MapReadStatus(hr);
}

// The same read as the low-level one, but bound by the running operation's deadline instead of a
// timeout of its own.
HRESULT CVisaComSession::ReadStream(char* dest, int32_t count, bool binary, int32_t* got) {
  return RawRead(dest, count, binary, CallDeadline().ForTransfer(), got);
}

HRESULT CVisaComSession::WriteStream(const char* first, int32_t firstCount, const char* second,
                                     int32_t secondCount, int32_t* written) {
  return RawWrite(first, firstCount, second, secondCount, CallDeadline().ForTransfer(), written,
                  Writer::kDriver);
}

HRESULT CVisaComSession::StartCommand() {
  // With no byte path there is no line to clean, so this succeeds; a write that follows is refused
  // by CheckByteStream.
  if (direct_ == nullptr) return S_OK;
  const HRESULT hr = direct_->StartCommand(CallDeadline().ForTransfer());
  return FAILED(hr) ? ReportTransportFailure(hr, "The line could not be made clean for the next command.") : hr;
}

void CVisaComSession::AbandonReply() {
  if (direct_ != nullptr) direct_->AbandonReply();
}

// The low-level transfers: one transfer each, under its own timeout. A
// write continues the message going out (a command may go out in several),
// or starts a new command when none is open.

HRESULT CVisaComSession::LowLevelReadNoPoll(SAFEARRAY** bytes, int32_t count, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (bytes == nullptr) return Reporter()->ReportNullPointer("LowLevelReadNoPoll", "ppsaBuf", "");
  *bytes = nullptr;
  // The caller's pointer is already null here, so neither a refused count nor a failed read leaves
  // a stale array in it.
  if (count < 0) return Reporter()->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  return ReadNewArray(count, timeout, bytes);
}

HRESULT CVisaComSession::ReadNewArray(int32_t count, int32_t timeout, SAFEARRAY** bytes, bool report) {
  // The array's data are the storage: they grow with what comes, not with
  // the count.
  growing_read::ByteArrayStorage storage;
  // ReadPieces takes its deadline from CallDeadline(), so the guard for this call's timeout has to
  // exist before it runs.
  CTimeoutGuard guard(this, timeout);
  const HRESULT hr = ReadPieces(storage, count, report);
  if (FAILED(hr)) return hr;
  *bytes = storage.Detach();
  // Returning `hr` rather than S_OK keeps IO_S_MORE_DATA visible to the caller. A null array after
  // a good read means that memory ran out.
  return *bytes != nullptr ? hr : Reporter()->ReportOutOfMemory("Could not allocate SAFEARRAY memory for Read.");
}

HRESULT CVisaComSession::LowLevelReadNoPoll(void* bytes, int32_t count, int32_t* read, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (bytes == nullptr) return Reporter()->ReportNullPointer("LowLevelReadNoPoll", "pBuf", "");
  if (count < 0) return Reporter()->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  // The deadline is used only when `timeout` is above kKeepTimeout; otherwise null goes down and
  // no deadline is set by this call. It is a local passed by address, so it must outlive the
  // transfer.
  const IoDeadline deadline = IoDeadline::After(timeout);
  int32_t got = 0;
  const HRESULT hr =
      RawRead(static_cast<char*>(bytes), count, false, timeout > kKeepTimeout ? &deadline : nullptr, &got);
  if (SUCCEEDED(hr) && read != nullptr) *read = got;
  return hr;
}

// Reads into storage that grows, with `limit` as the upper bound, and maps the completion as
// RawRead does.
HRESULT CVisaComSession::ReadPieces(growing_read::Storage& storage, int64_t limit, bool report) {
  if (const HRESULT hr = CheckByteStream(); FAILED(hr)) return hr;
  const HRESULT hr = direct_->ReadGrowing(storage, limit, CallDeadline().ForTransfer());
  // Tested before the general failure, because running out of memory is not a transport error. It
  // is reported even when `report` is false.
  if (hr == E_OUTOFMEMORY) return Reporter()->ReportOutOfMemory("Could not allocate memory for Read.");
  if (FAILED(hr)) return report ? ReportTransportFailure(hr, "Read from the instrument failed.") : hr;
  return MapReadStatus(hr);
}

HRESULT CVisaComSession::LowLevelReadStringNoPoll(BSTR* text, int32_t count, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (text == nullptr) return Reporter()->ReportNullPointer("LowLevelReadStringNoPoll", "pbstrBuf", "");
  *text = nullptr;
  // The bytes land widened, as the string's own storage.
  growing_read::PagedText storage;
  // The status is kept until the end, so a string cut at `count` still returns IO_S_MORE_DATA
  // along with its text.
  const HRESULT hr = ReadCount(storage, count, timeout);
  if (FAILED(hr)) return hr;
  *text = storage.TakeAsBstr();
  if (*text == nullptr) return Reporter()->ReportOutOfMemory("Could not allocate BSTR memory.");
  return hr;
}

HRESULT CVisaComSession::LowLevelReadStringNoPoll(std::string* text, int32_t count, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (text == nullptr) return Reporter()->ReportNullPointer("LowLevelReadStringNoPoll", "pstrBuf", "");
  growing_read::TextStorage storage(text);
  return ReadCount(storage, count, timeout);
}

HRESULT CVisaComSession::ReadCount(growing_read::Storage& storage, int32_t count, int32_t timeout) {
  // Refused before the guard is made, so a bad count never touches the session's timeout.
  if (count < 0) return Reporter()->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  CTimeoutGuard guard(this, timeout);
  return ReadPieces(storage, count);
}

HRESULT CVisaComSession::LowLevelWriteNoPoll(SAFEARRAY* bytes, int32_t count, int32_t* written, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (bytes == nullptr) return Reporter()->ReportNullPointer("LowLevelWriteNoPoll", "psaBuf", "");
  VARTYPE vt = VT_EMPTY;
  // The order matters: a negative count is ruled out before the unsigned cast, and `vt` is filled
  // before it is compared. Elements are single bytes, so the element count is the byte count: for
  // an array of 8, a count of 8 passes and 10 is refused.
  if (count < 0 || SafeArrayGetDim(bytes) != 1 || FAILED(SafeArrayGetVartype(bytes, &vt)) || vt != VT_UI1 ||
      static_cast<ULONGLONG>(count) > SafeArrayElementCount(bytes))
    return Reporter()->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  // The write reads straight from the array's memory, so the lock has to last until the nested
  // call has returned.
  SafeArrayDataLock data(bytes);
  if (FAILED(data.Status())) return Reporter()->ReportIoError("Write could not access the SAFEARRAY.");
  return LowLevelWriteNoPoll(data.Data<const char>(), count, written, timeout);
}

HRESULT CVisaComSession::LowLevelWriteNoPoll(const void* bytes, int32_t count, int32_t* written,
                                             int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  // A null buffer is refused even with a count of 0. An empty std::string still gets through,
  // since its data() is not null.
  if (bytes == nullptr) return Reporter()->ReportNullPointer("LowLevelWriteNoPoll", "pBuf", "");
  if (count < 0) return Reporter()->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  const IoDeadline deadline = IoDeadline::After(timeout);
  // A single piece: the second one is empty. The deadline follows the same rule as in the raw
  // read.
  return RawWrite(static_cast<const char*>(bytes), count, nullptr, 0,
                  timeout > kKeepTimeout ? &deadline : nullptr, written, Writer::kCaller);
}

HRESULT CVisaComSession::LowLevelWriteStringNoPoll(BSTR text, int32_t* written, int32_t timeout) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (text == nullptr) return Reporter()->ReportNullPointer("LowLevelWriteStringNoPoll", "bstrBuf", "");
  // The text goes out as UTF-8, so `*written` counts bytes, not characters: a lone "é" is one
  // UTF-16 unit but two bytes.
  return LowLevelWriteStringNoPoll(Utf16ToUtf8(BstrView(text)), written, timeout);
}

HRESULT CVisaComSession::LowLevelWriteStringNoPoll(const std::string& text, int32_t* written, int32_t timeout) {
  // The count below is 32-bit, so a text over 2147483647 bytes would not survive the cast. Its
  // true size cannot be reported as an int32_t either, so the report carries -1.
  if (text.size() > static_cast<size_t>(INT32_MAX))
    return Reporter()->ReportCurrentInvalidValueInteger("lCount", -1, "%d", "");
  // The transport check is left to the overload called here, which also applies the timeout.
  return LowLevelWriteNoPoll(text.data(), static_cast<int32_t>(text.size()), written, timeout);
}
