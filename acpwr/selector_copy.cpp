/*
 * Copies the selector by byte length instead of stopping at a terminator, so embedded null
 * characters survive.
 */
#include "acpwr/selector_copy.h"

#include "platform/bstr.h"

HRESULT CopySelector(BSTR name, BSTR* copy) {
  *copy = nullptr;
  if (name == nullptr) return S_OK;
  *copy = SysAllocStringByteLen(reinterpret_cast<const char*>(name), SysStringByteLen(name));
  return *copy == nullptr ? E_OUTOFMEMORY : S_OK;
}
