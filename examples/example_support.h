// What the example programs share: a failed call told with its error text.
#pragma once

#include <cstdio>
#include <string>

#include "platform/bstr.h"
#include "platform/errorinfo.h"

// The code and the thread's error description, or the bare code.
inline std::string Describe(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || info == nullptr) return code;
  BSTR description = nullptr;
  info->GetDescription(&description);
  std::string text = std::string(code) + " " + BstrToUtf8(description);
  SysFreeString(description);
  info->Release();
  return text;
}

// True on success; otherwise prints what failed and why.
inline bool Check(const char* what, HRESULT hr) {
  if (SUCCEEDED(hr)) return true;
  std::printf("%s failed: %s\n", what, Describe(hr).c_str());
  return false;
}
