// HRESULTs into ViStatus codes, with the COM error description recorded as
// the session's error. Translate right after the COM call, on its thread.
#pragma once

#include "include/vatolbo.h"
#include "platform/types.h"

// 0 for S_OK (nothing recorded); otherwise the mapped status, or
// kUnmappedStatus, with the thread's error description recorded on vi.
ViStatus HResultToViStatus(ViSession vi, HRESULT hr);
// Takes the thread's error object and records its description with status
// on vi; without an error object nothing is recorded. Returns status.
ViStatus ReportComError(ViSession vi, ViStatus status);
ViStatus ReportUnmappedComError(ViSession vi);
// Records status and message on vi (VI_NULL: the calling thread's record)
// and returns status, whatever the session library answers.
ViStatus SetSessionError(ViSession vi, ViStatus status, const char* message);
