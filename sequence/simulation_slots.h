// The hand-written slot of the line abnormality simulation: its execution
// state, asked with its own command.
#pragma once

#include "model/enums.h"
#include "platform/types.h"

class CNode;

// ":SIM:EXEC?" read as "word,loop": Run for the word "RUN" exactly, Stop for
// any other word (an empty or overlong one too); a reply that ends before
// the loop count leaves Loop as it was. Simulated: (Stop, 0).
HRESULT QuerySimulationExecutionState(CNode& root, VarndelTolboSimulationStateEnum* state, LONG* loop);
