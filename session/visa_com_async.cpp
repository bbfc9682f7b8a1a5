// Asynchronous transfers and the trigger of the VISA-COM session.
#include <cstring>

#include "session/visa_code_maps.h"
#include "session/visa_com_refusals.h"
#include "session/visa_com_session.h"

namespace {

constexpr std::string_view kNoAsyncMessaging =
    "The VISA-COM session does not support asynchronous messaging operations.";

}  // namespace

HRESULT CVisaComSession::ReadAsync(void* buffer, int32_t count, int32_t* jobId) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (buffer == nullptr) return RefuseNullPointer(Reporter(), "ReadAsync", "pBuf");
  // A session can be open and still lack the asynchronous interface, so this is tested apart from
  // the transport.
  if (!asyncMessage_) return Reporter()->ReportIoError(kNoAsyncMessaging);
  // VISA-COM hands the data over with its I/O-completion event.
  return asyncMessage_->ReadAsync(count, jobId);
}

HRESULT CVisaComSession::WriteAsync(SAFEARRAY** bytes, int32_t count, int32_t* jobId) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (bytes == nullptr) return RefuseNullPointer(Reporter(), "WriteAsync", "ppsaBuf");
  if (!asyncMessage_) return Reporter()->ReportIoError(kNoAsyncMessaging);
  return asyncMessage_->WriteAsync(bytes, count, jobId);
}

// Copies the caller's bytes into a temporary SAFEARRAY and passes that to the SAFEARRAY overload,
// which also makes the check for asynchronous support.
HRESULT CVisaComSession::WriteAsync(const void* buffer, int32_t count, int32_t* jobId) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (buffer == nullptr) return RefuseNullPointer(Reporter(), "WriteAsync", "pBuf");
  // A negative count would become a huge ULONG, so it skips the allocation and ends in the same
  // out-of-memory report as a failed one. Zero gives a valid empty array.
  SAFEARRAY* array = count < 0 ? nullptr : SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count));
  if (array == nullptr) return Reporter()->ReportOutOfMemory("Could not allocate SAFEARRAY memory for WriteAsync.");
  HRESULT result = S_OK;
  {
    // The lock lives in its own block because SafeArrayDestroy refuses an array that is still
    // locked.
    SafeArrayDataLock lock(array);
    if (FAILED(lock.Status()))
      result = Reporter()->ReportIoError("WriteAsync function failed to copy data from the user buffer.");
    else if (count != 0)
      std::memcpy(lock.Data<BYTE>(), buffer, static_cast<size_t>(count));
  }
  if (SUCCEEDED(result)) result = static_cast<IVisaLowLevelIo*>(this)->WriteAsync(&array, count, jobId);
  // The temporary is destroyed after a failed copy or write too; the earlier failure then takes
  // precedence over the result of the destroy.
  const HRESULT destroyed = SafeArrayDestroy(array);
  return FAILED(result) ? result : destroyed;
}

HRESULT CVisaComSession::AssertTrigger(VisaTriggerProtocol protocol) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  // Protocol codes 0 to 3 have a value, code 3 giving 5; code 4 is refused before the message
  // interface is used.
  const auto visa = VisaTriggerProtocolOf(protocol);
  if (!visa) return Reporter()->ReportIoError("Unsupported VISA trigger protocol.");
  return message_->AssertTrigger(*visa);
}
