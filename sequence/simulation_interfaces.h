// The line abnormality simulation and the trigger subsystems, both on the
// driver root. Member order is the type library's and a contract: the C
// functions call the members by position. The instrument keeps the
// settings and runs the disturbance; no range is checked here.
#pragma once

#include "core/member_declaration.h"
#include "model/enums.h"
#include "platform/unknown.h"

// clang-format off

// The execution state is asked by its own slot with its own command. The
// two period switches answer FALSE while simulating until they are set.
#define IVarndelTolboSimulation_MEMBERS(X, I)                                                                   \
  X(I, CALL, Initiate, (), Send("INIT:SIM"))                                                                    \
  X(I, CALL, QueryExecutionState, ((VarndelTolboSimulationStateEnum*, State), (LONG*, Loop)), Own())            \
  X(I, GET, Polarity,     VarndelTolboPolarityEnum,                                                             \
    Query("SIM:POL?", "%{VarndelTolboPolarityEnum}[^\n]").Kept())                                               \
  X(I, PUT, Polarity,     VarndelTolboPolarityEnum, Send("SIM:POL %{VarndelTolboPolarityEnum}s").Kept())        \
  X(I, GET, RepeatCount,  LONGLONG, Query("SIM:REP:COUN?", "%Id").Kept())                                       \
  X(I, PUT, RepeatCount,  LONGLONG, Send("SIM:REP:COUN %Id").Kept())                                            \
  X(I, GET, T1Phase,      double, Query("SIM:T1:PHAS?", "%lf").Kept())                                          \
  X(I, PUT, T1Phase,      double, Send("SIM:T1:PHAS %0.15lg").Kept())                                           \
  X(I, GET, T1PhaseState, VARIANT_BOOL,                                                                         \
    Query("SIM:T1:PHAS:STAT?", "%{VARIANT_BOOL}[^\n]").Kept().Unset(VARIANT_FALSE))                             \
  X(I, PUT, T1PhaseState, VARIANT_BOOL, Send("SIM:T1:PHAS:STAT %{VARIANT_BOOL}s").Kept())                       \
  X(I, GET, T1Time,       double, Query("SIM:T1:TIME?", "%lf").Kept())                                          \
  X(I, PUT, T1Time,       double, Send("SIM:T1:TIME %0.15lg").Kept())                                           \
  X(I, GET, T2Time,       double, Query("SIM:T2:TIME?", "%lf").Kept())                                          \
  X(I, PUT, T2Time,       double, Send("SIM:T2:TIME %0.15lg").Kept())                                           \
  X(I, GET, T3Time,       double, Query("SIM:T3:TIME?", "%lf").Kept())                                          \
  X(I, PUT, T3Time,       double, Send("SIM:T3:TIME %0.15lg").Kept())                                           \
  X(I, GET, T3Voltage,    double, Query("SIM:T3:VOLT?", "%lf").Kept())                                          \
  X(I, PUT, T3Voltage,    double, Send("SIM:T3:VOLT %0.15lg").Kept())                                           \
  X(I, GET, T4Time,       double, Query("SIM:T4:TIME?", "%lf").Kept())                                          \
  X(I, PUT, T4Time,       double, Send("SIM:T4:TIME %0.15lg").Kept())                                           \
  X(I, GET, T5Cycle,      double, Query("SIM:T5:CYCL?", "%lf").Kept())                                          \
  X(I, PUT, T5Cycle,      double, Send("SIM:T5:CYCL %0.15lg").Kept())                                           \
  X(I, GET, T5CycleState, VARIANT_BOOL,                                                                         \
    Query("SIM:T5:CYCL:STAT?", "%{VARIANT_BOOL}[^\n]").Kept().Unset(VARIANT_FALSE))                             \
  X(I, PUT, T5CycleState, VARIANT_BOOL, Send("SIM:T5:CYCL:STAT %{VARIANT_BOOL}s").Kept())                       \
  X(I, GET, T5Time,       double, Query("SIM:T5:TIME?", "%lf").Kept())                                          \
  X(I, PUT, T5Time,       double, Send("SIM:T5:TIME %0.15lg").Kept())                                           \
  X(I, PUT, ExecuteState, VarndelTolboSimulationStateEnum,                                                      \
    Send("SIM:STAT %{VarndelTolboSimulationStateEnum}s").Kept())

// The group's token names the subsystem: "PROG", "TRAN", "ACQ" or "SIM".
#define IVarndelTolboTrigger_MEMBERS(X, I)                                                                      \
  X(I, CALL, Abort, (), Send("ABOR"))                                                                           \
  X(I, CALL, Initiate, ((VarndelTolboTriggerSequenceGourpEnum, SequenceGroup)),                                 \
    Send("INIT:%{VarndelTolboTriggerSequenceGourpEnum}s"))                                                      \
  X(I, CALL, SendSoftwareTrigger, (), Send("*TRG"))
// clang-format on

VATOLBO_INTERFACE(IVarndelTolboSimulation, IUnknown, "{99099943-0393-4286-A4DD-9B319D1AA130}");
// Each trigger member is a plain command without a reply, so SimulationRootMembers needs no
// hand-written slot for this interface. Initiate puts the group's token behind "INIT:", which
// makes it overlap with two other members: the token "SIM" gives "INIT:SIM", the text the
// simulation's own Initiate sends, and "PROG" gives "INIT:PROG", the text of InitiateProgram. A
// change to either of those commands has to be matched here. Abort names no group, and "*TRG" is
// the IEEE 488.2 common trigger command, so it stands without a subsystem prefix.
VATOLBO_INTERFACE(IVarndelTolboTrigger, IUnknown, "{AB9A9AC5-123A-47C8-AAD9-E4B4904EB29A}");
