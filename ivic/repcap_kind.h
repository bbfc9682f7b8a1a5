// The repeated capability a selector names instances of.
#pragma once

#include <cstdint>

enum class RepCap : uint8_t { None, OutputPhase, Step, WaveformBank };
