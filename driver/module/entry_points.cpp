/*
 * Exposes the COM server's C entry points over a single module object and the fixed map of the
 * driver's classes. Each entry point passes a small callable to a shared wrapper, which fetches
 * the module, runs the call and turns an exception into an HRESULT. The module is built from the
 * map on first use and serves all later calls, so cached class objects and the per-user choice
 * carry over between them.
 */
#include "driver/module/entry_points.h"

#include "core/hresult_exception.h"
#include "driver/item_classes.h"
#include "driver/module/com_server_module.h"
#include "driver/varndeltolbo.h"
#include "platform/built_at_load.h"
#include "platform/never_destroyed.h"

namespace {

// Registered in this order; only the driver root is created by clients.
constexpr ObjectMapEntry kObjectMap[] = {
    RegisteredClass<VarndelTolboOutputPhase>(),
    RegisteredClass<VarndelTolboStep>(),
    RegisteredClass<VarndelTolboWaveformBank>(),
    CreatableClass<VarndelTolbo>(),
};

// No exception leaves an entry point: it becomes the call's HRESULT.
template <class Call>
HRESULT ExceptionsAsHResult(Call call) noexcept {
  try {
    // The module is fetched inside the try block, so an exception while it is being built is
    // converted too.
    return call(VarndelTolboModule());
  } catch (...) {
    return HResultOfCurrentException();
  }
}

}  // namespace

std::span<const ObjectMapEntry> VarndelTolboObjectMap() { return kObjectMap; }

ComServerModule& VarndelTolboModule() {
  // A local static is initialized once even when several threads arrive together.
  static NeverDestroyed<ComServerModule> module(kObjectMap);
  (void)BuiltAtLoad<&VarndelTolboModule>::kCalled;
  return *module;
}

extern "C" {

HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
  return ExceptionsAsHResult([&](ComServerModule& m) { return m.GetClassObject(clsid, iid, ppv); });
}

HRESULT DllCanUnloadNow() {
  return ExceptionsAsHResult([](ComServerModule& m) { return m.CanUnloadNow(); });
}

HRESULT DllRegisterServer() {
  return ExceptionsAsHResult([](ComServerModule& m) { return m.RegisterServer(); });
}

HRESULT DllUnregisterServer() {
  return ExceptionsAsHResult([](ComServerModule& m) { return m.UnregisterServer(); });
}

HRESULT DllInstall(BOOL install, LPCOLESTR commandLine) {
  // BOOL is an integer, so any nonzero value means install.
  return ExceptionsAsHResult([&](ComServerModule& m) { return m.Install(install != 0, commandLine); });
}

}  // extern "C"
