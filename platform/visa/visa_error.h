// Failure reporting of the VISA-COM stand-in: the thread's error object
// gets the description, the VISA error code is returned.
#pragma once

#include <string_view>

#include "platform/types.h"

HRESULT VisaFail(HRESULT code, std::string_view description);
