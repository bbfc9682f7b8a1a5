// The one value of a single-item measurement fetch.
#pragma once

#include "platform/safearray.h"
#include "platform/types.h"

class CNode;

// Copies the first value of `values` into *measurement. An array that holds
// no double (no array, no element, another element type) is message 23 and
// leaves *measurement as it was.
HRESULT TakeSingleMeasurement(CNode& node, SAFEARRAY* values, double* measurement);
