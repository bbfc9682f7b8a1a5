// The description of the thread's error object, taken (the object is
// cleared); empty when there is none.
#pragma once

#include <string>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"

namespace vatolbo::test {

inline std::string TakeErrorDescription() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.ReleaseAndGetAddressOf()) != S_OK || !info) return {};
  BStr description;
  info->GetDescription(description.Receive());
  return description.ToUtf8();
}

}  // namespace vatolbo::test
