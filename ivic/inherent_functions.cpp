// The inherent C functions: utility, error and revision queries, attribute
// cache and interchange queues, error information and the session lock.
#include "core/ivi_interfaces.h"
#include "include/vatolbo.h"
#include "ivic/driver_call.h"
#include "ivic/export_guard.h"
#include "platform/ivi_session/ivi_session.h"
#include "platform/ivi_session/vi_buffer.h"

namespace {

// The capacity for message outputs that come without a size argument. An array bound in a
// parameter, as in ViChar TestMessage[256], is only a pointer to the callee, so this constant is
// what limits the copy.
constexpr ViInt32 kTextBufferSize = VATOLBO_TEXT_BUFFER_SIZE;

// SelfTest and ErrorQuery: a number in and out and a message out. The
// number starts as the caller's; both outputs are written when the member
// did not fail.
template <class Number>
ViStatus NumberAndMessage(ViSession vi, HRESULT (IIviDriverUtility::*member)(LONG*, BSTR*), Number* number,
                          const char* nullNumberText, ViChar* message) {
  // Tested before the driver is fetched, so a null number pointer ends the call without reaching
  // the member. The message pointer has no test here and goes to the copy as it is.
  if (number == nullptr) return SetSessionError(vi, VATOLBO_ERROR_NULL_POINTER, nullNumberText);
  ComPtr<IIviDriverUtility> utility;
  const ViStatus fetched = FetchDriverInterface(vi, &utility);
  if (fetched != VI_SUCCESS) return fetched;
  // The member takes a LONG*, while Number is ViInt16 for the self test and ViInt32 for the error
  // query, so a LONG local stands between. It also keeps the caller's number unchanged when the
  // member fails.
  LONG value = *number;
  BStr text;
  const HRESULT hr = FreshCall([&] { return (utility.Get()->*member)(&value, text.Receive()); });
  const ViStatus status = HResultToViStatus(vi, hr);
  // FAILED is true only for negative HRESULTs: after S_FALSE (1) the outputs are still written,
  // after E_FAIL they stay as they were.
  if (FAILED(hr)) return status;
  *number = static_cast<Number>(value);
  const ViStatus copied = CopyBstrtToViBuffer(text, message, kTextBufferSize);
  // A non-zero status from the member wins; the copy's own status comes out only when the member
  // gave VI_SUCCESS.
  return status != VI_SUCCESS ? status : copied;
}

template <class I, class Owner>
ViStatus ReadTextOnDriver(ViSession vi, HRESULT (Owner::*getter)(BSTR*), ViInt32 bufferSize, ViChar* buffer) {
  ComPtr<I> itf;
  const ViStatus status = FetchDriverInterface(vi, &itf);
  if (status != VI_SUCCESS) return status;
  return ReadText(vi, itf.Get(), getter, bufferSize, buffer);
}

// Makes two reads on one identity interface, the driver revision first. If that read fails, the
// firmware revision is not asked for and instrRev stays untouched.
ViStatus RevisionQueryImpl(ViSession vi, ViChar* driverRev, ViChar* instrRev) {
  ComPtr<IIviDriverIdentity> identity;
  ViStatus status = FetchDriverInterface(vi, &identity);
  if (status != VI_SUCCESS) return status;
  BStr revision;
  const HRESULT hr1 = FreshCall([&] { return identity->get_Revision(revision.Receive()); });
  status = HResultToViStatus(vi, hr1);
  if (FAILED(hr1)) return status;
  // Copied before the second read, so a failure there does not hold back the driver revision.
  CopyBstrtToViBuffer(revision, driverRev, kTextBufferSize);
  return ReadText(vi, identity.Get(), &IIviDriverIdentity::get_InstrumentFirmwareRevision, kTextBufferSize,
                  instrRev);
}

}  // namespace

extern "C" {

ViStatus vatolbo_reset(ViSession Vi) {
  return SessionExport(Vi, [&] { return CallOnDriver<IIviDriverUtility>(Vi, &IIviDriverUtility::Reset); });
}

ViStatus vatolbo_ResetWithDefaults(ViSession Vi) {
  return SessionExport(
      Vi, [&] { return CallOnDriver<IIviDriverUtility>(Vi, &IIviDriverUtility::ResetWithDefaults); });
}

ViStatus vatolbo_Disable(ViSession Vi) {
  return SessionExport(Vi, [&] { return CallOnDriver<IIviDriverUtility>(Vi, &IIviDriverUtility::Disable); });
}

ViStatus vatolbo_self_test(ViSession Vi, ViInt16* TestResult, ViChar TestMessage[256]) {
  return SessionExport(Vi, [&] {
    return NumberAndMessage(Vi, &IIviDriverUtility::SelfTest, TestResult, "Parameter TestResult is VI_NULL.",
                            TestMessage);
  });
}

ViStatus vatolbo_error_query(ViSession Vi, ViInt32* ErrorCode, ViChar ErrorMessage[256]) {
  return SessionExport(Vi, [&] {
    return NumberAndMessage(Vi, &IIviDriverUtility::ErrorQuery, ErrorCode, "Parameter ErrorCode is VI_NULL.",
                            ErrorMessage);
  });
}

ViStatus vatolbo_revision_query(ViSession Vi, ViChar DriverRev[256], ViChar InstrRev[256]) {
  return SessionExport(Vi, [&] { return RevisionQueryImpl(Vi, DriverRev, InstrRev); });
}

// The text depends on ErrorCode alone: no driver interface is fetched, and the call takes the
// lockless wrapper instead of SessionExport.
ViStatus vatolbo_error_message(ViSession Vi, ViStatus ErrorCode, ViChar ErrorMessage[256]) {
  return LocklessExport(
      Vi, [&] { return CopyToViBuffer(GetStatusMessage(ErrorCode), ErrorMessage, kTextBufferSize); });
}

ViStatus vatolbo_InvalidateAllAttributes(ViSession Vi) {
  return SessionExport(Vi, [&] {
    return CallOnDriver<IIviDriverOperation>(Vi, &IIviDriverOperation::InvalidateAllAttributes);
  });
}

ViStatus vatolbo_ClearInterchangeWarnings(ViSession Vi) {
  return SessionExport(Vi, [&] {
    return CallOnDriver<IIviDriverOperation>(Vi, &IIviDriverOperation::ClearInterchangeWarnings);
  });
}

ViStatus vatolbo_ResetInterchangeCheck(ViSession Vi) {
  return SessionExport(
      Vi, [&] { return CallOnDriver<IIviDriverOperation>(Vi, &IIviDriverOperation::ResetInterchangeCheck); });
}

ViStatus vatolbo_GetNextCoercionRecord(ViSession Vi, ViInt32 BufferSize, ViChar CoercionRecord[]) {
  return SessionExport(Vi, [&] {
    return ReadTextOnDriver<IIviDriverOperation>(Vi, &IIviDriverOperation::GetNextCoercionRecord, BufferSize,
                                                 CoercionRecord);
  });
}

ViStatus vatolbo_GetNextInterchangeWarning(ViSession Vi, ViInt32 BufferSize, ViChar InterchangeWarning[]) {
  return SessionExport(Vi, [&] {
    return ReadTextOnDriver<IIviDriverOperation>(Vi, &IIviDriverOperation::GetNextInterchangeWarning,
                                                 BufferSize, InterchangeWarning);
  });
}

// Asks the session, not the driver object. IviSession_GetError takes the buffer size before the
// error code pointer, the reverse of the order here.
ViStatus vatolbo_GetError(ViSession Vi, ViStatus* ErrorCode, ViInt32 BufferSize, ViChar Description[]) {
  return AsCall([&] { return IviSession_GetError(Vi, BufferSize, ErrorCode, Description); });
}

ViStatus vatolbo_ClearError(ViSession Vi) {
  return AsCall([&] { return IviSession_ClearError(Vi); });
}

// Lock and unlock share one wrapper and differ in its last flag, false here and true in
// vatolbo_UnlockSession; keep each flag with its call.
ViStatus vatolbo_LockSession(ViSession Vi, ViBoolean* CallerHasLock) {
  return LockFunctionExport(Vi, [&] { return IviSession_Lock(Vi, CallerHasLock); }, false);
}

ViStatus vatolbo_UnlockSession(ViSession Vi, ViBoolean* CallerHasLock) {
  return LockFunctionExport(Vi, [&] { return IviSession_Unlock(Vi, CallerHasLock); }, true);
}

}  // extern "C"
