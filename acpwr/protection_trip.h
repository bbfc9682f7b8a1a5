// The trip flags of the class-compliant protections. Both read the
// instrument's questionable condition register straight from the driver's
// session, without the instrument status poll and without the node's
// command stacks; the current protection is bit 1, the voltage protection
// bit 0. The register names no phase, so every item answers alike.
#pragma once

#include <cstdint>

#include "platform/types.h"

class CNode;
class IIoSession;

enum class ProtectionTripBit : int16_t { Voltage = 1, Current = 2 };

// Sets *tripped to TRUE or FALSE from the register; a failed query is
// returned as it is and leaves *tripped alone. A session that is missing
// answers message 12.
HRESULT ReadProtectionTripped(CNode& node, IIoSession* session, ProtectionTripBit bit, VARIANT_BOOL* tripped);
