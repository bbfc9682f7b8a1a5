#include "platform/variant.h"

#include "platform/bstr.h"

void VariantInit(VARIANT* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}
HRESULT VariantClear(VARIANT* v) {
  VariantInit(v);
  return S_OK;
}
HRESULT VariantCopy(VARIANT*, const VARIANT*) { return E_NOTIMPL; }
HRESULT VariantCopyInd(VARIANT*, const VARIANT*) { return E_NOTIMPL; }
HRESULT VariantChangeType(VARIANT*, const VARIANT*, USHORT, VARTYPE) { return E_NOTIMPL; }
Variant Variant::FromUtf8(std::string_view utf8) { return AttachingBstr(SysAllocStringUtf8(utf8)); }
