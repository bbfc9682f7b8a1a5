// The driver class as this layer creates it: in-process through
// CoCreateInstance, its class-object getter registered on first use.
#pragma once

#include "platform/unknown.h"

// Registers the driver class's class-object getter once per process.
void EnsureDriverClassRegistered();
// A new, uninitialised driver object as IUnknown.
HRESULT CreateDriverObject(IUnknown** driver);
