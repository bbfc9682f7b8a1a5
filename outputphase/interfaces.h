// The instrument-specific output-phase interfaces. The per-phase ones live on
// each output-phase item, the all-phase Impedance, PhaseControl and SoftStart
// ones on the driver root. Member order is the type library's and a contract:
// the C functions call the members by position. Each member is one
// declaration (core/member_declaration.h); a per-phase command carries the
// phase number, the item's index + 1.
#pragma once

#include <cstdint>

#include "core/member_declaration.h"
#include "model/enums.h"
#include "platform/safearray.h"
#include "platform/unknown.h"

// clang-format off

// The operation and the questionable summary registers of a phase share
// their members; GROUP is "OPER" or "QUES". A condition register has no
// setter, so its simulated value is never set and answers 0.
#define VATOLBO_PHASE_SUMMARY_MEMBERS(X, I, GROUP)                                                               \
  X(I, GET, Condition,          SHORT, Query("STAT:" GROUP ":INST:ISUM%d:COND?", "%hd").Kept().ItemFirst())     \
  X(I, GET, Enable,             SHORT, Query("STAT:" GROUP ":INST:ISUM%d:ENAB?", "%hd").Kept().ItemFirst())     \
  X(I, PUT, Enable,             SHORT, Send("STAT:" GROUP ":INST:ISUM%d:ENAB %hd").Kept().ItemFirst())          \
  X(I, GET, NegativeTransition, SHORT, Query("STAT:" GROUP ":INST:ISUM%d:NTR?", "%hd").Kept().ItemFirst())      \
  X(I, PUT, NegativeTransition, SHORT, Send("STAT:" GROUP ":INST:ISUM%d:NTR %hd").Kept().ItemFirst())           \
  X(I, GET, PositiveTransition, SHORT, Query("STAT:" GROUP ":INST:ISUM%d:PTR?", "%hd").Kept().ItemFirst())      \
  X(I, PUT, PositiveTransition, SHORT, Send("STAT:" GROUP ":INST:ISUM%d:PTR %hd").Kept().ItemFirst())

#define IVarndelTolboOutputPhaseStatusOperation_MEMBERS(X, I) VATOLBO_PHASE_SUMMARY_MEMBERS(X, I, "OPER")
// The same seven rows with "QUES" in the header, so a change to the shared macro changes both
// register interfaces at once, and a member wanted for one register alone cannot go there. The
// member names are identical too: get_Enable exists in both, and only the interface tells the two
// apart. That is why row lookup compares the interface id as well as the name, and why the key of
// a simulated value starts with the interface name. Without it, an Enable written to the operation
// register would also show up in the questionable one.
#define IVarndelTolboOutputPhaseStatusQuestionable_MEMBERS(X, I) VATOLBO_PHASE_SUMMARY_MEMBERS(X, I, "QUES")

// Neither getter has a command, so reading them sends nothing to the instrument. They answer
// another interface of the same object, which keeps the phase the caller started from: Status,
// then Operation, then Enable on the item with index 2 still addresses ISUM3. The pointer comes
// back with one reference added, which the caller has to release. A null out-pointer gives
// E_POINTER, and an object without the interface gives E_NOINTERFACE with the pointer set to null.
// Operation stays ahead of Questionable, since callers depend on the position.
#define IVarndelTolboOutputPhaseStatus_MEMBERS(X, I)                                            \
  X(I, GET, Operation,    IVarndelTolboOutputPhaseStatusOperation*,    SubInterface())          \
  X(I, GET, Questionable, IVarndelTolboOutputPhaseStatusQuestionable*, SubInterface())

// The phase number fills the trailing (@%d), after the value, hence ItemLast: VoltageLevel set to
// 120.5 on the item with index 1 sends "VOLT 120.5, (@2)". %0.15lg writes up to 15 significant
// digits, so 0.1 goes out as 0.1 without binary rounding noise. Fetch and Measure put the text of
// an enum value into the header and fill a SAFEARRAY from a comma-separated reply. Seventeen rows
// precede the VoltageLevel getter, which puts it at position 20, counted from zero after
// IUnknown's three methods; a row inserted above would move it to 21 and misdirect callers by
// position.
#define IVarndelTolboOutputPhase_MEMBERS(X, I)                                                                     \
  X(I, CALL, Fetch,        ((VarndelTolboMeasItemEnum, MeasItem), (SAFEARRAY**, Values)),                          \
    Query("FETC:%{VarndelTolboMeasItemEnum}s? (@%d)", "%,$Slf").ItemLast())                                        \
  X(I, CALL, FetchArray,   ((VarndelTolboHarmItemEnum, HarmItem), (SAFEARRAY**, Values)),                          \
    Query("FETC:ARR:%{VarndelTolboHarmItemEnum}s? (@%d)", "%,$Slf").ItemLast())                                    \
  X(I, CALL, Measure,      ((VarndelTolboMeasItemEnum, MeasItem), (SAFEARRAY**, Values)),                          \
    Query("MEAS:%{VarndelTolboMeasItemEnum}s? (@%d)", "%,$Slf").ItemLast())                                        \
  X(I, CALL, MeasureArray, ((VarndelTolboHarmItemEnum, HarmItem), (SAFEARRAY**, Values)),                          \
    Query("MEAS:ARR:%{VarndelTolboHarmItemEnum}s? (@%d)", "%,$Slf").ItemLast())                                    \
  X(I, GET, CurrentLimit,           double, Query("CURR? (@%d)", "%lf").Kept().ItemLast())                         \
  X(I, PUT, CurrentLimit,           double, Send("CURR %0.15lg, (@%d)").Kept().ItemLast())                         \
  X(I, GET, CurrentPeakLower,       double, Query("CURR:PEAK:LOW? (@%d)", "%lf").Kept().ItemLast())                \
  X(I, PUT, CurrentPeakLower,       double, Send("CURR:PEAK:LOW %0.15lg,(@%d)").Kept().ItemLast())                 \
  X(I, GET, CurrentPeakUpper,       double, Query("CURR:PEAK? (@%d)", "%lf").Kept().ItemLast())                    \
  X(I, PUT, CurrentPeakUpper,       double, Send("CURR:PEAK %0.15lg,(@%d)").Kept().ItemLast())                     \
  X(I, GET, ImpedanceReac,          double, Query("OUTP:IMP:REAC? (@%d)", "%lf").Kept().ItemLast())                \
  X(I, PUT, ImpedanceReac,          double, Send("OUTP:IMP:REAC %0.15lg, (@%d)").Kept().ItemLast())                \
  X(I, GET, ImpedanceReal,          double, Query("OUTP:IMP:REAL? (@%d)", "%lf").Kept().ItemLast())                \
  X(I, PUT, ImpedanceReal,          double, Send("OUTP:IMP:REAL %0.15lg, (@%d)").Kept().ItemLast())                \
  X(I, GET, Status,                 IVarndelTolboOutputPhaseStatus*, SubInterface())                               \
  X(I, GET, TriggeredVoltageLevel,  double, Query("VOLT:TRIG? (@%d)", "%lf").Kept().ItemLast())                    \
  X(I, PUT, TriggeredVoltageLevel,  double, Send("VOLT:TRIG %0.15lg, (@%d)").Kept().ItemLast())                    \
  X(I, GET, VoltageLevel,           double, Query("VOLT? (@%d)", "%lf").Kept().ItemLast())                         \
  X(I, PUT, VoltageLevel,           double, Send("VOLT %0.15lg, (@%d)").Kept().ItemLast())                         \
  X(I, GET, VoltageOffset,          double, Query("VOLT:OFFS? (@%d)", "%lf").Kept().ItemLast())                    \
  X(I, PUT, VoltageOffset,          double, Send("VOLT:OFFS %0.15lg,(@%d)").Kept().ItemLast())                     \
  X(I, GET, TriggeredVoltageOffset, double, Query("VOLT:OFFS:TRIG? (@%d)", "%lf").Kept().ItemLast())               \
  X(I, PUT, TriggeredVoltageOffset, double, Send("VOLT:OFFS:TRIG %0.15lg,(@%d)").Kept().ItemLast())                \
  X(I, GET, FunctionBank,           SHORT,  Query("FUNC:BANK? (@%d)", "%hd").Kept().ItemLast())                    \
  X(I, PUT, FunctionBank,           SHORT,  Send("FUNC:BANK %hd, (@%d)").Kept().ItemLast())

// The all-phase members on the driver root; any channel list is literal text.
#define IVarndelTolboOutputPhasesImpedance_MEMBERS(X, I)                                                           \
  X(I, CALL, QueryReactivesMinMax, ((double*, Min), (double*, Max)),                                               \
    Query("OUTP:IMP:REAC? MIN,(@1);REAC? MAX,(@1)", "%lf;%lf"))                                                    \
  X(I, CALL, QueryReactives, ((SAFEARRAY**, Reactives)), Query("OUTP:IMP:REAC?", "%,$Slf"))                        \
  X(I, CALL, QueryReals,     ((SAFEARRAY**, Reals)),     Query("OUTP:IMP:REAL?", "%,$Slf"))                        \
  X(I, CALL, Reactives, ((double, U), (double, V), (double, W)),                                                   \
    Send("OUTP:IMP:REAC %0.15lg,(@1);REAC %0.15lg,(@2);REAC %0.15lg,(@3)"))                                        \
  X(I, CALL, Reals, ((double, U), (double, V), (double, W)),                                                       \
    Send("OUTP:IMP:REAL %0.15lg, (@1);REAL %0.15lg, (@2);REAL %0.15lg, (@3)"))                                     \
  X(I, CALL, QueryRealsMinMax, ((double*, Min), (double*, Max)),                                                   \
    Query("OUTP:IMP:REAL? MIN,(@1);REAL? MAX,(@1)", "%lf;%lf"))                                                    \
  X(I, GET, Enabled, VARIANT_BOOL, Query("OUTP:IMP?", "%{VARIANT_BOOL}[^\n]").Kept())                              \
  X(I, PUT, Enabled, VARIANT_BOOL, Send("OUTP:IMP %{VARIANT_BOOL}s").Kept())

// The two OFF values have no simulation branch.
#define IVarndelTolboOutputPhasesPhaseControl_MEMBERS(X, I)                                          \
  X(I, GET, OffEnabled, VARIANT_BOOL, Query("OUTP:PHAS:OFF?", "%{VARIANT_BOOL}[^\n]"))               \
  X(I, PUT, OffEnabled, VARIANT_BOOL, Send("OUTP:PHAS:OFF %{VARIANT_BOOL}s"))                        \
  X(I, GET, OffLevel,   double,       Query("OUTP:PHAS:OFF:LEV?", "%lf"))                            \
  X(I, PUT, OffLevel,   double,       Send("OUTP:PHAS:OFF:LEV %0.15lg"))                             \
  X(I, GET, OnEnabled,  VARIANT_BOOL, Query("OUTP:PHAS:ON?", "%{VARIANT_BOOL}[^\n]").Kept())         \
  X(I, PUT, OnEnabled,  VARIANT_BOOL, Send("OUTP:PHAS:ON %{VARIANT_BOOL}s").Kept())                  \
  X(I, GET, OnLevel,    double,       Query("OUTP:PHAS:ON:LEV?", "%lf").Kept())                      \
  X(I, PUT, OnLevel,    double,       Send("OUTP:PHAS:ON:LEV %0.15lg").Kept())

// Two on/off switches and two times, each a getter and setter under one member name, so while
// simulating a value that was set is the value read back. The command words are not symmetrical:
// the rise side uses the bare headers "OUTP:SST" and "OUTP:SST:TIME", and only the fall side adds
// a word, FALL, at the end. Setting RiseTime to 0.5 sends "OUTP:SST:TIME 0.5", setting FallTime
// sends "OUTP:SST:TIME:FALL 0.5". The row order is not symmetrical either, with FallTime ahead of
// FallEnabled; sorting the rows would swap positions that callers rely on.
#define IVarndelTolboOutputPhasesSoftStart_MEMBERS(X, I)                                             \
  X(I, GET, RiseEnabled, VARIANT_BOOL, Query("OUTP:SST?", "%{VARIANT_BOOL}[^\n]").Kept())            \
  X(I, PUT, RiseEnabled, VARIANT_BOOL, Send("OUTP:SST %{VARIANT_BOOL}s").Kept())                     \
  X(I, GET, RiseTime,    double,       Query("OUTP:SST:TIME?", "%lf").Kept())                        \
  X(I, PUT, RiseTime,    double,       Send("OUTP:SST:TIME %0.15lg").Kept())                         \
  X(I, GET, FallTime,    double,       Query("OUTP:SST:TIME:FALL?", "%lf").Kept())                   \
  X(I, PUT, FallTime,    double,       Send("OUTP:SST:TIME:FALL %0.15lg").Kept())                    \
  X(I, GET, FallEnabled, VARIANT_BOOL, Query("OUTP:SST:FALL?", "%{VARIANT_BOOL}[^\n]").Kept())       \
  X(I, PUT, FallEnabled, VARIANT_BOOL, Send("OUTP:SST:FALL %{VARIANT_BOOL}s").Kept())

// The all-phase interface of the driver root: output, frequency, triggers,
// protection and limits, measurement settings and totals, voltage
// compensation and the external analog input, with the phase collection and
// the getters of the three interfaces above. Its commands carry no channel
// list but the literal "(@1)" of two range queries; the external analog
// input's channels A to C are the first parameter of their commands.
#define IVarndelTolboOutputPhases_MEMBERS(X, I)                                                                        \
  X(I, CALL, InitiateMeasurement, (), Send("INIT:ACQ"))                                                                \
  X(I, CALL, InitiateTransition,  (), Send("INIT:TRAN"))                                                               \
  X(I, CALL, QueryCurrentLimitMinMax, ((double*, Min), (double*, Max)),                                                \
    Query("CURR? MIN,(@1);CURR? MAX,(@1)", "%lf;%lf"))                                                                 \
  X(I, CALL, QueryFrequencyMinMax,    ((double*, Min), (double*, Max)), Query("FREQ? MIN;FREQ? MAX", "%lf;%lf"))       \
  X(I, CALL, QueryVoltageLevelMinMax, ((double*, Min), (double*, Max)),                                                \
    Query("VOLT? MIN,(@1);VOLT? MAX,(@1)", "%lf;%lf"))                                                                 \
  X(I, CALL, ClearCurrentPeakHold,     (), Send("SENS:CURR:HOLD:CLE"))                                                 \
  X(I, CALL, ClearOutputProtection,    (), Send("OUTP:PROT:CLE"))                                                      \
  X(I, CALL, InitiateProgram,          (), Send("INIT:PROG"))                                                          \
  X(I, CALL, InitiateSimulation,       (), Send("INIT:SIM"))                                                           \
  X(I, CALL, ClearPeakVoltageHoldTime, (), Send("SENS:VOLT:HOLD:CLE"))                                                 \
  X(I, CALL, VoltageExtInpExtDCSignalPol,                                                                              \
    ((VarndelTolboChannelEnum, Channel), (VarndelTolboPolarityEnum, Polarity)),                                        \
    Send("VOLT:EXT:INP:EXTDC:SIGN:POL %{VarndelTolboChannelEnum}s,%{VarndelTolboPolarityEnum}s"))                      \
  X(I, CALL, QueryVoltageExtInpExtDCSignalPol,                                                                         \
    ((VarndelTolboChannelEnum, Channel), (VarndelTolboPolarityEnum*, Polarity)),                                       \
    Query("VOLT:EXT:INP:EXTDC:SIGN:POL? %{VarndelTolboChannelEnum}s", "%{VarndelTolboPolarityEnum}[^\n]"))             \
  X(I, CALL, QueryVoltageExtInpExtDCSignalSource, ((VarndelTolboSignalSourceEnum*, Source)),                           \
    Query("VOLT:EXT:INP:EXTDC:SIGN:SOUR?", "%{VarndelTolboSignalSourceEnum}[^\n]"))                                    \
  X(I, CALL, VoltageExtInpVProgAdjGain, ((VarndelTolboChannelEnum, Channel), (double, Gain)),                          \
    Send("VOLT:EXT:INP:VPR:ADJ:GAIN %{VarndelTolboChannelEnum}s,%0.15lg"))                                             \
  X(I, CALL, QueryVoltageExtInpVProgAdjGain, ((VarndelTolboChannelEnum, Channel), (double*, Gain)),                    \
    Query("VOLT:EXT:INP:VPR:ADJ:GAIN? %{VarndelTolboChannelEnum}s", "%lf"))                                            \
  X(I, CALL, VoltageExtInpVProgAdjOffset, ((VarndelTolboChannelEnum, Channel), (double, Offset)),                      \
    Send("VOLT:EXT:INP:VPR:ADJ:OFFS %{VarndelTolboChannelEnum}s,%0.15lg"))                                             \
  X(I, CALL, QueryVoltageExtInpVProgAdjOffset, ((VarndelTolboChannelEnum, Channel), (double*, Offset)),                \
    Query("VOLT:EXT:INP:VPR:ADJ:OFFS? %{VarndelTolboChannelEnum}s", "%lf"))                                            \
  X(I, CALL, VoltageExtInpVProgState, ((VarndelTolboChannelEnum, Channel), (VARIANT_BOOL, On)),                        \
    Send("VOLT:EXT:INP:VPR:STAT %{VarndelTolboChannelEnum}s,%{VARIANT_BOOL}s"))                                        \
  X(I, CALL, MeasureTotal, ((VarndelTolboMeasItemTotalEnum, MeasItem), (double*, Value)),                              \
    Query("MEAS:%{VarndelTolboMeasItemTotalEnum}s?", "%lf"))                                                           \
  X(I, CALL, QueryVoltageExtInpExtDCAdjustGain, ((VarndelTolboChannelEnum, Channel), (double*, Gain)),                 \
    Query("VOLT:EXT:INP:EXTDC:ADJ:GAIN? %{VarndelTolboChannelEnum}s", "%lf"))                                          \
  X(I, CALL, QueryVoltageExtInpExtDCAdjustOffset, ((VarndelTolboChannelEnum, Channel), (double*, Offset)),             \
    Query("VOLT:EXT:INP:EXTDC:ADJ:OFFS? %{VarndelTolboChannelEnum}s", "%lf"))                                          \
  X(I, CALL, VoltageExtInpExtDCAdjustGain, ((VarndelTolboChannelEnum, Channel), (double, Gain)),                       \
    Send("VOLT:EXT:INP:EXTDC:ADJ:GAIN %{VarndelTolboChannelEnum}s,%0.15lg"))                                           \
  X(I, CALL, VoltageExtInpExtDCAdjustOffset, ((VarndelTolboChannelEnum, Channel), (double, Offset)),                   \
    Send("VOLT:EXT:INP:EXTDC:ADJ:OFFS %{VarndelTolboChannelEnum}s,%0.15lg"))                                           \
  X(I, CALL, QueryVoltageExtInpVProgState, ((VarndelTolboChannelEnum, Channel), (VARIANT_BOOL*, On)),                  \
    Query("VOLT:EXT:INP:VPR:STAT? %{VarndelTolboChannelEnum}s", "%{VARIANT_BOOL}[^\n]"))                               \
  X(I, CALL, FetchTotal, ((VarndelTolboMeasItemTotalEnum, MeasItem), (double*, Value)),                                \
    Query("FETC:%{VarndelTolboMeasItemTotalEnum}s?", "%lf"))                                                           \
  X(I, GET,  Count, LONG, Own())                                                                                       \
  X(I, CALL, get_Item, ((BSTR, Name), (IVarndelTolboOutputPhase**, val)), Own().PresetOutputs())                       \
  X(I, CALL, get_Name, ((LONG, Index), (BSTR*, val)), Own().PresetOutputs())                                           \
  X(I, GET, AverageCount, LONG, Query("SENS:AVER:COUN?", "%d").Kept())                                                 \
  X(I, PUT, AverageCount, LONG, Send("SENS:AVER:COUN %d").Kept())                                                      \
  X(I, GET, CurrentLimitBehavior, VarndelTolboCurrentLimitBehaviorEnum,                                                \
    Query("CURR:PROT:STAT?", "%{VarndelTolboCurrentLimitBehaviorEnum}[^\n]").Kept())                                   \
  X(I, PUT, CurrentLimitBehavior, VarndelTolboCurrentLimitBehaviorEnum,                                                \
    Send("CURR:PROT:STAT %{VarndelTolboCurrentLimitBehaviorEnum}s").Kept())                                            \
  X(I, GET, Enabled,   VARIANT_BOOL, Query("OUTP?", "%{VARIANT_BOOL}[^\n]").Kept())                                    \
  X(I, PUT, Enabled,   VARIANT_BOOL, Send("OUTP %{VARIANT_BOOL}s").Kept())                                             \
  X(I, GET, Frequency, double,       Query("FREQ?", "%lf").Kept())                                                     \
  X(I, PUT, Frequency, double,       Send("FREQ %0.15lg").Kept())                                                      \
  X(I, GET, Impedance, IVarndelTolboOutputPhasesImpedance*, SubInterface())                                            \
  X(I, GET, OVP,          double, Query("VOLT:PROT:UPP?", "%lf").Kept())                                               \
  X(I, PUT, OVP,          double, Send("VOLT:PROT:UPP %0.15lg").Kept())                                                \
  X(I, GET, UVP,          double, Query("VOLT:PROT:LOW?", "%lf").Kept())                                               \
  X(I, PUT, UVP,          double, Send("VOLT:PROT:LOW %0.15lg").Kept())                                                \
  X(I, GET, PeakHoldTime, double, Query("SENS:CURR:HOLD:TIME?", "%lf").Kept())                                         \
  X(I, PUT, PeakHoldTime, double, Send("SENS:CURR:HOLD:TIME %0.15lg").Kept())                                          \
  X(I, GET, PhaseControl, IVarndelTolboOutputPhasesPhaseControl*, SubInterface())                                      \
  X(I, GET, SoftStart,    IVarndelTolboOutputPhasesSoftStart*,    SubInterface())                                      \
  X(I, GET, SyncEnabled,    VARIANT_BOOL, Query("FREQ:SYNC?", "%{VARIANT_BOOL}[^\n]").Kept())                          \
  X(I, PUT, SyncEnabled,    VARIANT_BOOL, Send("FREQ:SYNC %{VARIANT_BOOL}s").Kept())                                   \
  X(I, GET, SyncPhaseDelay, double,       Query("FREQ:SYNC:PHAS:DEL?", "%lf").Kept())                                  \
  X(I, PUT, SyncPhaseDelay, double,       Send("FREQ:SYNC:PHAS:DEL %0.15lg").Kept())                                   \
  X(I, GET, SyncMode, VarndelTolboSyncModeEnum,                                                                        \
    Query("FREQ:SYNC:MODE?", "%{VarndelTolboSyncModeEnum}[^\n]").Kept())                                               \
  X(I, PUT, SyncMode, VarndelTolboSyncModeEnum, Send("FREQ:SYNC:MODE %{VarndelTolboSyncModeEnum}s").Kept())            \
  X(I, GET, FrequencyTrigger, double, Query("FREQ:TRIG?", "%lf").Kept())                                               \
  X(I, PUT, FrequencyTrigger, double, Send("FREQ:TRIG %0.15lg").Kept())                                                \
  X(I, GET, TriggerAcquireSource, VarndelTolboTriggerSourceEnum,                                                       \
    Query("TRIG:ACQ:SOUR?", "%{VarndelTolboTriggerSourceEnum}[^\n]").Kept())                                           \
  X(I, PUT, TriggerAcquireSource, VarndelTolboTriggerSourceEnum,                                                       \
    Send("TRIG:ACQ:SOUR %{VarndelTolboTriggerSourceEnum}s").Kept())                                                    \
  X(I, GET, TriggerTransitionSource, VarndelTolboTriggerSourceEnum,                                                    \
    Query("TRIG:TRAN:SOUR?", "%{VarndelTolboTriggerSourceEnum}[^\n]").Kept())                                          \
  X(I, PUT, TriggerTransitionSource, VarndelTolboTriggerSourceEnum,                                                    \
    Send("TRIG:TRAN:SOUR %{VarndelTolboTriggerSourceEnum}s").Kept())                                                   \
  X(I, GET, VoltageRange,          double, Query("VOLT:RANG?", "%lf").Kept())                                          \
  X(I, PUT, VoltageRange,          double, Send("VOLT:RANG %0.15lg").Kept())                                           \
  X(I, GET, VoltageAverageCount,   SHORT,  Query("SENS:VOLT:AVER:COUN?", "%hd").Kept())                                \
  X(I, PUT, VoltageAverageCount,   SHORT,  Send("SENS:VOLT:AVER:COUN %hd").Kept())                                     \
  X(I, GET, VoltagePeakHoldTime,   double, Query("SENS:VOLT:HOLD:TIME?", "%lf").Kept())                                \
  X(I, PUT, VoltagePeakHoldTime,   double, Send("SENS:VOLT:HOLD:TIME %0.15lg").Kept())                                 \
  X(I, GET, CurrentLimitTripDelay, double, Query("CURR:PROT:TRIP:DEL?", "%lf").Kept())                                 \
  X(I, PUT, CurrentLimitTripDelay, double, Send("CURR:PROT:TRIP:DEL %0.15lg").Kept())                                  \
  X(I, GET, VoltageCompMode, VarndelTolboVoltageCompModeEnum,                                                          \
    Query("VOLT:COMP:MODE?", "%{VarndelTolboVoltageCompModeEnum}[^\n]").Kept())                                        \
  X(I, PUT, VoltageCompMode, VarndelTolboVoltageCompModeEnum,                                                          \
    Send("VOLT:COMP:MODE %{VarndelTolboVoltageCompModeEnum}s").Kept())                                                 \
  X(I, GET, VoltageCompRegAdjust, double, Query("VOLT:COMP:RADJ?", "%lf").Kept())                                      \
  X(I, PUT, VoltageCompRegAdjust, double, Send("VOLT:COMP:RADJ %0.15lg").Kept())                                       \
  X(I, GET, VoltageCompSoftControl, VarndelTolboSoftSensTargetEnum,                                                    \
    Query("VOLT:COMP:SOFT:CONT?", "%{VarndelTolboSoftSensTargetEnum}[^\n]").Kept())                                    \
  X(I, PUT, VoltageCompSoftControl, VarndelTolboSoftSensTargetEnum,                                                    \
    Send("VOLT:COMP:SOFT:CONT %{VarndelTolboSoftSensTargetEnum}s").Kept())                                             \
  X(I, GET, VoltageCompSoftTerminal, VarndelTolboSoftTerminalEnum,                                                     \
    Query("VOLT:COMP:SOFT:TERM?", "%{VarndelTolboSoftTerminalEnum}[^\n]").Kept())                                      \
  X(I, PUT, VoltageCompSoftTerminal, VarndelTolboSoftTerminalEnum,                                                     \
    Send("VOLT:COMP:SOFT:TERM %{VarndelTolboSoftTerminalEnum}s").Kept())                                               \
  X(I, GET, VoltageExtInpExtDCAperture, double, Query("VOLT:EXT:INP:EXTDC:APER?", "%lf").Kept())                       \
  X(I, PUT, VoltageExtInpExtDCAperture, double, Send("VOLT:EXT:INP:EXTDC:APER %0.15lg").Kept())                        \
  X(I, GET, VoltageExtInpFuncMode, VarndelTolboFunctionModeEnum,                                                       \
    Query("VOLT:EXT:INP:FUNC:MODE?", "%{VarndelTolboFunctionModeEnum}[^\n]").Kept())                                   \
  X(I, PUT, VoltageExtInpFuncMode, VarndelTolboFunctionModeEnum,                                                       \
    Send("VOLT:EXT:INP:FUNC:MODE %{VarndelTolboFunctionModeEnum}s").Kept())                                            \
  X(I, GET, VoltageExtInpVProgMap, VarndelTolboVprogramMapEnum,                                                        \
    Query("VOLT:EXT:INP:VPR:MAP?", "%{VarndelTolboVprogramMapEnum}[^\n]").Kept())                                      \
  X(I, PUT, VoltageExtInpVProgMap, VarndelTolboVprogramMapEnum,                                                        \
    Send("VOLT:EXT:INP:VPR:MAP %{VarndelTolboVprogramMapEnum}s").Kept())                                               \
  X(I, GET, VoltageLimitLower,          double, Query("VOLT:LIM:LOW?", "%lf").Kept())                                  \
  X(I, PUT, VoltageLimitLower,          double, Send("VOLT:LIM:LOW %0.15lg").Kept())                                   \
  X(I, GET, VoltageLimitUpper,          double, Query("VOLT:LIM:UPP?", "%lf").Kept())                                  \
  X(I, PUT, VoltageLimitUpper,          double, Send("VOLT:LIM:UPP %0.15lg").Kept())                                   \
  X(I, GET, VoltageLTLine,              double, Query("VOLT:LTL?", "%lf").Kept())                                      \
  X(I, PUT, VoltageLTLine,              double, Send("VOLT:LTL %0.15lg").Kept())                                       \
  X(I, GET, VoltageOffsetLimitLower,    double, Query(":VOLT:OFFS:LIM:LOW?", "%lf").Kept())                            \
  X(I, PUT, VoltageOffsetLimitLower,    double, Send("VOLT:OFFS:LIM:LOW %0.15lg").Kept())                              \
  X(I, GET, VoltageOffsetLimitUpper,    double, Query("VOLT:OFFS:LIM:UPP?", "%lf").Kept())                             \
  X(I, PUT, VoltageOffsetLimitUpper,    double, Send("VOLT:OFFS:LIM:UPP %0.15lg").Kept())                              \
  X(I, GET, VoltageOffsetLTLine,        double, Query("VOLT:OFFS:LTL?", "%lf").Kept())                                 \
  X(I, PUT, VoltageOffsetLTLine,        double, Send("VOLT:OFFS:LTL %0.15lg").Kept())                                  \
  X(I, GET, VoltageProtectionPeakLower, double, Query("VOLT:PROT:PEAK:LOW?", "%lf").Kept())                            \
  X(I, PUT, VoltageProtectionPeakLower, double, Send("VOLT:PROT:PEAK:LOW %0.15lg").Kept())                             \
  X(I, GET, VoltageProtectionPeakUpper, double, Query("VOLT:PROT:PEAK:UPP?", "%lf").Kept())                            \
  X(I, PUT, VoltageProtectionPeakUpper, double, Send("VOLT:PROT:PEAK:UPP %0.15lg").Kept())                             \
  X(I, GET, VoltageProtectionLowerState, VARIANT_BOOL, Query("VOLT:PROT:LOW:STAT?", "%{VARIANT_BOOL}[^\n]").Kept())    \
  X(I, PUT, VoltageProtectionLowerState, VARIANT_BOOL, Send("VOLT:PROT:LOW:STAT %{VARIANT_BOOL}s").Kept())             \
  X(I, GET, VoltageResponse, VarndelTolboResponseSpeedEnum,                                                            \
    Query("VOLT:RESP?", "%{VarndelTolboResponseSpeedEnum}[^\n]").Kept())                                               \
  X(I, PUT, VoltageResponse, VarndelTolboResponseSpeedEnum,                                                            \
    Send("VOLT:RESP %{VarndelTolboResponseSpeedEnum}s").Kept())                                                        \
  X(I, GET, VoltageExtInpExtDCSignalSource, VarndelTolboSignalSourceEnum,                                              \
    Query("VOLT:EXT:INP:EXTDC:SIGN:SOUR?", "%{VarndelTolboSignalSourceEnum}[^\n]").Kept())                             \
  X(I, PUT, VoltageExtInpExtDCSignalSource, VarndelTolboSignalSourceEnum,                                              \
    Send("VOLT:EXT:INP:EXTDC:SIGN:SOUR %{VarndelTolboSignalSourceEnum}s").Kept())
// clang-format on

VATOLBO_INTERFACE(IVarndelTolboOutputPhaseStatusOperation, IUnknown, "{2420142E-8C9E-4E47-A92A-295FC2F6BAAF}");
// This interface has the same member list as the operation one, so both have the same layout and a
// pointer to the wrong one would still accept every call. The id is what separates them:
// QueryInterface picks the interface by it, and the row lookup in member_rows.h compares it before
// the member name. It therefore has to stay different from the operation id. Copying a declaration
// line without giving it a fresh id would make get_Enable of one register resolve to the row, and
// so to the command, of the other.
VATOLBO_INTERFACE(IVarndelTolboOutputPhaseStatusQuestionable, IUnknown, "{CE38D44A-4B6F-4D62-A516-4AAF97CA2D9F}");
// Comes after the operation and questionable interfaces because its two getters name them as
// pointer types, and C++ needs a type name declared before it is used. The same dependency orders
// the whole block: registers, then status, then phase, and the driver-root interface last. Its id
// is also what the phase's Status getter asks for: QueryOwnInterface passes IidOf of the wanted
// interface to the object's own QueryInterface. An object that does not answer this id makes that
// getter return E_NOINTERFACE, although everything else on the phase may still work.
VATOLBO_INTERFACE(IVarndelTolboOutputPhaseStatus, IUnknown, "{BA7A385E-58F8-463D-A173-1509E889EDCE}");
// Follows the status interface, which its Status getter returns, and precedes the driver-root
// interface, whose get_Item hands out pointers to it. Like its neighbours it derives from IUnknown
// and not IDispatch, so callers need the exact member layout; there is no lookup by name at run
// time. Under COM's rules an id stands for one fixed layout. Adding, removing or reordering
// members while keeping the id would let a client built against the old layout obtain the
// interface and then call the wrong method. A changed layout needs a new interface with its own
// id.
VATOLBO_INTERFACE(IVarndelTolboOutputPhase, IUnknown, "{CC8156B8-5188-4E22-BC15-7134D04A8E14}");
// The commands for three phases travel as one message with parts joined by semicolons. In SCPI a
// later part continues from the header level of the one before, so after "OUTP:IMP:REAC" a bare
// "REAC" still means the same node; a leading colon would reset the path and break it. Reactives
// with 1, 2 and 3 sends "OUTP:IMP:REAC 1,(@1);REAC 2,(@2);REAC 3,(@3)", first argument to channel
// 1. The range queries ask for channel 1 alone, and their reply has the same shape: "0;5" gives
// Min 0 and Max 5, so MIN has to be asked first.
VATOLBO_INTERFACE(IVarndelTolboOutputPhasesImpedance, IUnknown, "{BCB88928-0C3E-465D-BBA0-00AE0278E483}");
// Eight members for four properties, the Off pair ahead of the On pair. OnEnabled and OnLevel are
// marked Kept and give back, while simulating, what was last set; the Off rows carry no such mark,
// and the row table in member_rows.h repeats this with NoSim. A change to one of the two
// descriptions has to be made in the other as well. The boolean replies are read with [^\n], which
// takes the text up to the line end, so the terminator does not become part of the word that is
// turned into a VARIANT_BOOL.
VATOLBO_INTERFACE(IVarndelTolboOutputPhasesPhaseControl, IUnknown, "{A17C43D7-5DC4-4D4B-8E46-09D7397A5316}");
// Every member acts on the whole output, so the formats hold no phase number and no channel list,
// and the interface belongs to the driver root, not to a phase item. Callers get it from the
// root's SoftStart getter, which is why it is declared before the driver-root interface. The
// pointer is another view of the root object with its own reference: it has to be released
// separately, and while it is held it keeps the root object alive under COM's counting rules.
VATOLBO_INTERFACE(IVarndelTolboOutputPhasesSoftStart, IUnknown, "{9A68AFB9-837F-43EC-9214-0D1540A76A72}");
// Last in the block, since its members return the phase, impedance, phase-control and soft-start
// interfaces. Count, get_Item and get_Name have no command and are answered by the implementation:
// get_Name turns a numeric index into a name, and get_Item takes a name, so a caller walks the
// phases by index, then name, then item. The range queries repeat the full header, as in "VOLT?
// MIN,(@1);VOLT? MAX,(@1)", because a one-word header leaves the SCPI path at the root. The
// external signal source can be read by a method and by a property; both send the same query, but
// only the property is marked Kept.
VATOLBO_INTERFACE(IVarndelTolboOutputPhases, IUnknown, "{7DD9DD02-BE70-4BBD-BC68-64F62C71FA32}");
