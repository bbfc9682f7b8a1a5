/*
 * Creates driver objects through COM's own class lookup, first making sure the lookup can find
 * this library's class-object getter.
 */
#include "ivic/driver_class.h"

#include "driver/module/entry_points.h"
#include "driver/varndeltolbo.h"
#include "platform/built_at_load.h"
#include "platform/com_runtime.h"

// Registered as the library loads (or on an earlier call), once.
void EnsureDriverClassRegistered() {
  // The static's initialiser runs once even when threads race here; a failed result is kept and
  // not tried again.
  static const HRESULT registered = [] {
    GUID clsid{};
    DWORD cookie = 0;
    return CoRegisterClassServer(*VarndelTolbo::GetDriverClsid(&clsid), &DllGetClassObject, &cookie);
  }();
  (void)registered;
  (void)BuiltAtLoad<&EnsureDriverClassRegistered>::kCalled;
}

HRESULT CreateDriverObject(IUnknown** driver) {
  EnsureDriverClassRegistered();
  GUID clsid{};
  return CoCreateInstance(*VarndelTolbo::GetDriverClsid(&clsid), nullptr, CLSCTX_ALL, IID_IUnknown,
                          reinterpret_cast<void**>(driver));
}
