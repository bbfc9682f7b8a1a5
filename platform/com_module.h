// The module lock count: every living COM object of the library and every
// server lock of a class factory counts (DllCanUnloadNow answers S_OK at 0).
#pragma once

#include "platform/types.h"

void ModuleLock();
void ModuleUnlock();
LONG ModuleLockCount();
