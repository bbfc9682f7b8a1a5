// Refusals that the VISA views of the VISA-COM session share.
#pragma once

#include <string_view>

#include "session/error_reporting.h"

// The null-pointer report (message 22) of method and parameter; E_POINTER
// when the session has no reporter yet.
inline HRESULT RefuseNullPointer(IErrorReporter* reporter, std::string_view method, std::string_view parameter) {
  return reporter != nullptr ? reporter->ReportNullPointer(method, parameter, "") : E_POINTER;
}
