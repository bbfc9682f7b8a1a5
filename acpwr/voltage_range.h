// The voltage range capabilities of a phase: the instrument knows a low
// range up to 157.5 V and a high one up to 315 V, and answers for the range
// it is set to, whichever the caller names.
#pragma once

#include "platform/types.h"

class CNode;
class IIoSession;

// The number of voltage ranges, fixed.
inline constexpr LONG kVoltageRangeCount = 2;

// While simulating 0 and 315 without I/O. Otherwise reads "VOLT:RANG?"
// straight from the session, without the status poll: exactly 157.5 gives
// 0 to 157.5, any other number 0 to 315. A failed query is returned as it
// is and leaves both outputs alone; a missing session answers message 12.
HRESULT ReadVoltageRangeCapabilities(CNode& node, IIoSession* session, double* minVoltage, double* maxVoltage);
