// HRESULTs into ViStatus codes, with the COM error description recorded as
// the session's error. Translate right after the COM call, on its thread.
#pragma once

#include "include/vatolbo.h"
#include "platform/types.h"

#include <string_view>

// The mapped status of a result other than S_OK, or kUnmappedStatus, with
// the thread's error description recorded on vi; kUnmappedStatus without an
// error object records a text naming the result.
ViStatus TranslateHResult(ViSession vi, HRESULT hr);
// 0 for S_OK (nothing recorded); otherwise as TranslateHResult.
inline ViStatus HResultToViStatus(ViSession vi, HRESULT hr) {
  return hr == S_OK ? VI_SUCCESS : TranslateHResult(vi, hr);
}
// Records status and message on vi (VI_NULL: the calling thread's record)
// and returns status, whatever the session library answers.
ViStatus SetSessionError(ViSession vi, ViStatus status, const char* message);
// kUnmappedStatus recorded on vi with the text of its cause.
ViStatus FailWithoutStatus(ViSession vi, std::string_view text);
// A failing status recorded on vi with its fixed text, unless the call
// recorded an error already (a recorded error is never replaced); answers
// the status. Success and warnings record nothing.
ViStatus RecordFailure(ViSession vi, ViStatus status);
