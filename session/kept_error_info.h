// Keeps the thread's error object across a step whose failure is dropped
// (a discard that may fail, a look for more input): whatever the step sets
// goes, and the object that was there before comes back.
#pragma once

#include "platform/com_ptr.h"
#include "platform/errorinfo.h"

class CKeptErrorInfo {
 public:
  CKeptErrorInfo() { GetErrorInfo(0, saved_.ReleaseAndGetAddressOf()); }
  ~CKeptErrorInfo() { SetErrorInfo(0, saved_.Get()); }
  CKeptErrorInfo(const CKeptErrorInfo&) = delete;
  CKeptErrorInfo& operator=(const CKeptErrorInfo&) = delete;

 private:
  ComPtr<IErrorInfo> saved_;
};
