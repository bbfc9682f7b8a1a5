#include "ivic/driver_class.h"

#include "driver/module/entry_points.h"
#include "driver/varndeltolbo.h"
#include "platform/com_runtime.h"

void EnsureDriverClassRegistered() {
  static const HRESULT registered = [] {
    GUID clsid{};
    DWORD cookie = 0;
    return CoRegisterClassServer(*VarndelTolbo::GetDriverClsid(&clsid), &DllGetClassObject, &cookie);
  }();
  (void)registered;
}

HRESULT CreateDriverObject(IUnknown** driver) {
  EnsureDriverClassRegistered();
  GUID clsid{};
  return CoCreateInstance(*VarndelTolbo::GetDriverClsid(&clsid), nullptr, CLSCTX_ALL, IID_IUnknown,
                          reinterpret_cast<void**>(driver));
}
