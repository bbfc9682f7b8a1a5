// The all-phase interfaces of the driver root class: impedance, phase
// control and soft start.
#pragma once

#include "core/member_mixin.h"
#include "outputphase/interfaces.h"

VATOLBO_MEMBER_MIXIN(OutputPhasesImpedanceMembers, IVarndelTolboOutputPhasesImpedance);
VATOLBO_MEMBER_MIXIN(OutputPhasesPhaseControlMembers, IVarndelTolboOutputPhasesPhaseControl);
VATOLBO_MEMBER_MIXIN(OutputPhasesSoftStartMembers, IVarndelTolboOutputPhasesSoftStart);
