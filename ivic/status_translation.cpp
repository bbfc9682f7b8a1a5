/*
 * Turns the result of a COM call into a ViStatus and records the matching error text on the
 * session. TranslateHResult asks the status table first and the VISA range second, then takes the
 * thread's error object for the description. Mapped results without such an object are returned
 * unrecorded, and RecordFailure can add the fixed text later.
 */
#include "ivic/status_translation.h"

#include <array>
#include <cstdio>
#include <string>

#include "ivic/status_tables.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "platform/ivi_session/ivi_session.h"
#include "platform/visa/visa_constants.h"

namespace {

struct ResultName {
  HRESULT hr;
  const char* name;
};

// The results a member gives without an error object.
constexpr std::array<ResultName, 8> kResultNames = {{
    {E_NOTIMPL, "Not implemented"},
    {E_INVALIDARG, "Invalid argument"},
    {E_POINTER, "Null pointer"},
    {E_OUTOFMEMORY, "Out of memory"},
    {E_UNEXPECTED, "Unexpected failure"},
    {E_NOINTERFACE, "Interface not supported"},
    {E_FAIL, "Unspecified failure"},
    {S_FALSE, "Unexpected success code"},
}};

// "VarndelTolbo: Not implemented (0x80004001)."
std::string TextOfResult(HRESULT hr) {
  // The sign picks a general name, which a listed result then replaces: 0x80070005 has no row and
  // reads "Failure (0x80070005)".
  const char* name = hr < 0 ? "Failure" : "Unexpected success code";
  for (const ResultName& row : kResultNames)
    if (row.hr == hr) name = row.name;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  return std::string("VarndelTolbo: ") + name + " (" + code + ").";
}

// The raw I/O members hand VISA's own failures on: a timeout is the I/O
// timeout, any other the I/O error.
std::optional<ViStatus> TransportStatus(HRESULT hr) {
  // Tested first, so that the wider range test below cannot report a timeout as a general I/O
  // error.
  if (hr == VISA_E_TMO) return VATOLBO_ERROR_IO_TIMEOUT;
  // Dropping the low byte accepts the block of 256 codes that starts at VISA_E_SYSTEM_ERROR.
  if ((static_cast<uint32_t>(hr) & 0xFFFFFF00u) == static_cast<uint32_t>(VISA_E_SYSTEM_ERROR)) return VATOLBO_ERROR_IO;
  return std::nullopt;
}

// The thread's error object, taken off the thread; null when there is none.
ComPtr<IErrorInfo> TakeErrorObject() {
  ComPtr<IErrorInfo> info;
  // GetErrorInfo answers S_FALSE when the thread has no error object. That is a success code, so
  // the test is for S_OK itself.
  if (GetErrorInfo(0, info.ReleaseAndGetAddressOf()) != S_OK) info.Reset();
  return info;
}

// A description that cannot be read still records the status, with an empty text. The object must
// not be null.
ViStatus RecordDescription(ViSession vi, ViStatus status, IErrorInfo* info) {
  BStr description;
  std::string text;
  if (SUCCEEDED(info->GetDescription(description.Receive()))) text = description.ToUtf8();
  IviSession_SetError(vi, status, text.c_str());
  return status;
}

}  // namespace

ViStatus TranslateHResult(ViSession vi, HRESULT hr) {
  std::optional<ViStatus> mapped = LookUpStatus(hr);
  if (!mapped) mapped = TransportStatus(hr);
  // Taken whether or not the result was mapped, so the description cannot linger on the thread and
  // be read as that of a later call.
  const ComPtr<IErrorInfo> info = TakeErrorObject();
  if (info) return RecordDescription(vi, mapped.value_or(kUnmappedStatus), info.Get());
  return mapped ? *mapped : FailWithoutStatus(vi, TextOfResult(hr));
}

ViStatus SetSessionError(ViSession vi, ViStatus status, const char* message) {
  IviSession_SetError(vi, status, message);
  return status;
}

ViStatus FailWithoutStatus(ViSession vi, std::string_view text) {
  // The view need not end in NUL, so it is copied; the temporary lives until the call returns.
  return SetSessionError(vi, kUnmappedStatus, std::string(text).c_str());
}

ViStatus RecordFailure(ViSession vi, ViStatus status) {
  // Errors are negative, kUnmappedStatus included; zero and the positive warnings pass through.
  if (status >= 0) return status;
  return SetSessionError(vi, status, std::string(GetStatusMessage(status)).c_str());
}
