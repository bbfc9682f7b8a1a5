#include "ivic/status_translation.h"

#include <string>

#include "ivic/status_tables.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "platform/ivi_session/ivi_session.h"

ViStatus HResultToViStatus(ViSession vi, HRESULT hr) {
  if (hr == S_OK) return VI_SUCCESS;
  return ReportComError(vi, LookUpStatus(hr).value_or(kUnmappedStatus));
}

ViStatus ReportComError(ViSession vi, ViStatus status) {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.ReleaseAndGetAddressOf()) != S_OK || !info) return status;
  BStr description;
  std::string text;
  if (SUCCEEDED(info->GetDescription(description.Receive()))) text = description.ToUtf8();
  IviSession_SetError(vi, status, text.c_str());
  return status;
}

ViStatus ReportUnmappedComError(ViSession vi) { return ReportComError(vi, kUnmappedStatus); }

ViStatus SetSessionError(ViSession vi, ViStatus status, const char* message) {
  IviSession_SetError(vi, status, message);
  return status;
}
