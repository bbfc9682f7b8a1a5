// The output frequency ranges the class-compliant phase collection reports:
// one range, 1 Hz to 5000 Hz, whichever range the caller names.
#pragma once

#include "platform/types.h"

inline constexpr LONG kFrequencyRangeCount = 1;
inline constexpr double kFrequencyRangeMin = 1.0;
inline constexpr double kFrequencyRangeMax = 5000.0;
