// The driver class as this layer creates it: in-process through
// CoCreateInstance, its class-object getter registered as the library loads.
#pragma once

#include "platform/unknown.h"

// The texts recorded when COM cannot start on a thread or the driver
// object cannot be made.
inline constexpr const char* kNoComText = "Could not initialize COM.";
inline constexpr const char* kNoDriverObjectText = "Could not create the IVI-COM driver object.";

// Registers the driver class's class-object getter once per process.
void EnsureDriverClassRegistered();
// A new, uninitialised driver object as IUnknown.
HRESULT CreateDriverObject(IUnknown** driver);
