// IVarndelTolbo, the instrument-specific entry interface of the driver root:
// the six IIviDriver members (answered by the root's own) and a getter for
// each of the root's other instrument-specific interfaces. The getters hand
// out the root itself, before Initialize and after Close as well. Member
// order is the type library's and a contract.
#pragma once

#include "core/ivi_interfaces.h"
#include "core/member_declaration.h"
#include "core/member_mixin.h"
#include "outputphase/interfaces.h"
#include "sequence/interfaces.h"
#include "sequence/simulation_interfaces.h"
#include "sequence/waveform_bank_interfaces.h"
#include "status/status_interfaces.h"
#include "status/system_interfaces.h"

// clang-format off
#define IVarndelTolbo_MEMBERS(X, I)                                                                   \
  X(I, GET, OutputPhases,  IVarndelTolboOutputPhases*,  SubInterface())                               \
  X(I, GET, System,        IVarndelTolboSystem*,        SubInterface())                               \
  X(I, GET, Program,       IVarndelTolboProgram*,       SubInterface())                               \
  X(I, GET, Simulation,    IVarndelTolboSimulation*,    SubInterface())                               \
  X(I, GET, Status,        IVarndelTolboStatus*,        SubInterface())                               \
  X(I, GET, Trigger,       IVarndelTolboTrigger*,       SubInterface())                               \
  X(I, GET, WaveformBanks, IVarndelTolboWaveformBanks*, SubInterface())
// clang-format on

VATOLBO_INTERFACE(IVarndelTolbo, IIviDriver, "{0158183A-1CA6-4E4B-945A-C6C0C00BD166}");

VATOLBO_MEMBER_MIXIN(EntryMembers, IVarndelTolbo);
