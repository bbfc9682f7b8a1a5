// The hand-written implementation slots of the sequence interfaces: the
// sequence clear under a longer timeout, the execution-state query of the
// root, the jump query of a step, and the steps collection's name copy.
#pragma once

#include <cstdint>

#include "model/enums.h"
#include "platform/types.h"

class CNode;

// Clearing 600 steps takes the instrument longer than the usual timeout.
inline constexpr int32_t kProgramClearTimeoutMs = 5000;

// The pushed clear command, written under kProgramClearTimeoutMs.
HRESULT ClearProgram(CNode& root);

// ":PROG:EXEC?" read into the four outputs; a reply that does not hold all
// four, or whose word names no state, is refused with message 23.
// Simulated: (Stop, 0, 0, -1).
HRESULT QueryProgramExecutionState(CNode& root, VarndelTolboProgramStateEnum* state, double* elapsedStepTime,
                                   LONG* repetitionNumber, LONG* stepNumber);

// ":PROG:EDIT:JUMP? <step>" read into the three outputs; a reply that does
// not hold all three is refused (E_UNEXPECTED, described). Simulated:
// (TRUE, 0, 9999).
HRESULT QueryStepJump(CNode& step, int32_t stepNumber, VARIANT_BOOL* enable, LONGLONG* jumpStep,
                      LONGLONG* count);

// A copy of a caller's name for a lookup that frees what it gets; null stays
// null. Throws std::bad_alloc.
BSTR CopyName(BSTR name);
