// The COM server entry points the library exports.
#pragma once

#include "platform/unknown.h"

extern "C" {

HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv);
HRESULT DllCanUnloadNow();
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
// commandLine: "user" (any case) registers for the current user from now on.
HRESULT DllInstall(BOOL install, LPCOLESTR commandLine);

}  // extern "C"

#include <span>

class ComServerModule;
struct ObjectMapEntry;
// The driver's classes in registration order, and the server module over them.
std::span<const ObjectMapEntry> VarndelTolboObjectMap();
ComServerModule& VarndelTolboModule();
