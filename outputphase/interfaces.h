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
#define IVarndelTolboOutputPhaseStatusQuestionable_MEMBERS(X, I) VATOLBO_PHASE_SUMMARY_MEMBERS(X, I, "QUES")

#define IVarndelTolboOutputPhaseStatus_MEMBERS(X, I)                                            \
  X(I, GET, Operation,    IVarndelTolboOutputPhaseStatusOperation*,    SubInterface())          \
  X(I, GET, Questionable, IVarndelTolboOutputPhaseStatusQuestionable*, SubInterface())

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

#define IVarndelTolboOutputPhasesSoftStart_MEMBERS(X, I)                                             \
  X(I, GET, RiseEnabled, VARIANT_BOOL, Query("OUTP:SST?", "%{VARIANT_BOOL}[^\n]").Kept())            \
  X(I, PUT, RiseEnabled, VARIANT_BOOL, Send("OUTP:SST %{VARIANT_BOOL}s").Kept())                     \
  X(I, GET, RiseTime,    double,       Query("OUTP:SST:TIME?", "%lf").Kept())                        \
  X(I, PUT, RiseTime,    double,       Send("OUTP:SST:TIME %0.15lg").Kept())                         \
  X(I, GET, FallTime,    double,       Query("OUTP:SST:TIME:FALL?", "%lf").Kept())                   \
  X(I, PUT, FallTime,    double,       Send("OUTP:SST:TIME:FALL %0.15lg").Kept())                    \
  X(I, GET, FallEnabled, VARIANT_BOOL, Query("OUTP:SST:FALL?", "%{VARIANT_BOOL}[^\n]").Kept())       \
  X(I, PUT, FallEnabled, VARIANT_BOOL, Send("OUTP:SST:FALL %{VARIANT_BOOL}s").Kept())
// clang-format on

VATOLBO_INTERFACE(IVarndelTolboOutputPhaseStatusOperation, IUnknown, "{2420142E-8C9E-4E47-A92A-295FC2F6BAAF}");
VATOLBO_INTERFACE(IVarndelTolboOutputPhaseStatusQuestionable, IUnknown, "{CE38D44A-4B6F-4D62-A516-4AAF97CA2D9F}");
VATOLBO_INTERFACE(IVarndelTolboOutputPhaseStatus, IUnknown, "{BA7A385E-58F8-463D-A173-1509E889EDCE}");
VATOLBO_INTERFACE(IVarndelTolboOutputPhase, IUnknown, "{CC8156B8-5188-4E22-BC15-7134D04A8E14}");
VATOLBO_INTERFACE(IVarndelTolboOutputPhasesImpedance, IUnknown, "{BCB88928-0C3E-465D-BBA0-00AE0278E483}");
VATOLBO_INTERFACE(IVarndelTolboOutputPhasesPhaseControl, IUnknown, "{A17C43D7-5DC4-4D4B-8E46-09D7397A5316}");
VATOLBO_INTERFACE(IVarndelTolboOutputPhasesSoftStart, IUnknown, "{9A68AFB9-837F-43EC-9214-0D1540A76A72}");
