#include "platform/safearray.h"

SAFEARRAY* SafeArrayCreate(VARTYPE, UINT, const SAFEARRAYBOUND*) { return nullptr; }
SAFEARRAY* SafeArrayCreateVector(VARTYPE, LONG, ULONG) { return nullptr; }
SAFEARRAY* SafeArrayCreateVectorEx(VARTYPE, LONG, ULONG, void*) { return nullptr; }
SAFEARRAY* SafeArrayCreateEx(VARTYPE, UINT, const SAFEARRAYBOUND*, void*) { return nullptr; }
HRESULT SafeArrayAllocDescriptor(UINT, SAFEARRAY**) { return E_NOTIMPL; }
HRESULT SafeArrayAllocDescriptorEx(VARTYPE, UINT, SAFEARRAY**) { return E_NOTIMPL; }
HRESULT SafeArrayAllocData(SAFEARRAY*) { return E_NOTIMPL; }
HRESULT SafeArrayDestroyDescriptor(SAFEARRAY*) { return E_NOTIMPL; }
HRESULT SafeArrayDestroy(SAFEARRAY*) { return E_NOTIMPL; }
HRESULT SafeArrayDestroyData(SAFEARRAY*) { return E_NOTIMPL; }
UINT SafeArrayGetDim(SAFEARRAY*) { return 0; }
UINT SafeArrayGetElemsize(SAFEARRAY*) { return 0; }
HRESULT SafeArrayGetLBound(SAFEARRAY*, UINT, LONG*) { return E_NOTIMPL; }
HRESULT SafeArrayGetUBound(SAFEARRAY*, UINT, LONG*) { return E_NOTIMPL; }
HRESULT SafeArrayGetVartype(SAFEARRAY*, VARTYPE*) { return E_NOTIMPL; }
HRESULT SafeArrayGetIID(SAFEARRAY*, GUID*) { return E_NOTIMPL; }
HRESULT SafeArraySetIID(SAFEARRAY*, REFGUID) { return E_NOTIMPL; }
HRESULT SafeArrayLock(SAFEARRAY*) { return E_NOTIMPL; }
HRESULT SafeArrayUnlock(SAFEARRAY*) { return E_NOTIMPL; }
HRESULT SafeArrayAccessData(SAFEARRAY*, void**) { return E_NOTIMPL; }
HRESULT SafeArrayUnaccessData(SAFEARRAY*) { return E_NOTIMPL; }
HRESULT SafeArrayPtrOfIndex(SAFEARRAY*, const LONG*, void**) { return E_NOTIMPL; }
HRESULT SafeArrayGetElement(SAFEARRAY*, const LONG*, void*) { return E_NOTIMPL; }
HRESULT SafeArrayPutElement(SAFEARRAY*, const LONG*, const void*) { return E_NOTIMPL; }
HRESULT SafeArrayRedim(SAFEARRAY*, const SAFEARRAYBOUND*) { return E_NOTIMPL; }
HRESULT SafeArrayCopy(SAFEARRAY*, SAFEARRAY**) { return E_NOTIMPL; }
HRESULT SafeArrayCopyData(SAFEARRAY*, SAFEARRAY*) { return E_NOTIMPL; }
ULONGLONG SafeArrayElementCount(SAFEARRAY*) { return 0; }
void SafeArray::Reset(SAFEARRAY* psa) { psa_ = psa; }
