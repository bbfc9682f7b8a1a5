// The per-phase interfaces of an output-phase item class: every member runs
// the member template with its declared row, every implementation slot is a
// virtual the item class may override.
#pragma once

#include "core/member_mixin.h"
#include "outputphase/interfaces.h"

VATOLBO_MEMBER_MIXIN(OutputPhaseMembers, IVarndelTolboOutputPhase);
VATOLBO_MEMBER_MIXIN(OutputPhaseStatusMembers, IVarndelTolboOutputPhaseStatus);
VATOLBO_MEMBER_MIXIN(OutputPhaseStatusOperationMembers, IVarndelTolboOutputPhaseStatusOperation);
VATOLBO_MEMBER_MIXIN(OutputPhaseStatusQuestionableMembers, IVarndelTolboOutputPhaseStatusQuestionable);
