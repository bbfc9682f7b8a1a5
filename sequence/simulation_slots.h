// The hand-written slot of the line abnormality simulation: its execution
// state, asked with its own command.
#pragma once

#include <cstdint>

#include "model/enums.h"
#include "platform/types.h"

class CNode;

// The state word of ":SIM:EXEC?" is read into this many bytes, its NUL
// included.
inline constexpr int32_t kStateWordBytes = 16;

// ":SIM:EXEC?" read as "word,loop": Run for the word "RUN" exactly, Stop for
// any other word (an empty one too); a word longer than kStateWordBytes - 1
// characters is refused (E_UNEXPECTED, described), and so is a reply that
// ends before the loop count. Simulated: (Stop, 0).
HRESULT QuerySimulationExecutionState(CNode& root, VarndelTolboSimulationStateEnum* state, LONG* loop);
