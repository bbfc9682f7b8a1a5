// The class-compliant AC power interfaces. Each output-phase item carries
// the output phase itself, current protection, voltage protection, output
// impedance and DC generation; the driver root carries the class root, the
// phase collection, external synchronisation and arbitrary waveforms. They
// have the class's published identifiers; member order is the class's and a
// contract (C and COM callers call members by position). Each member is one
// declaration (core/member_declaration.h). The protection and impedance
// commands name no phase, so the three items send the same text; only
// QueryCapabilities carries the phase number.
#pragma once

#include "core/ivi_interfaces.h"
#include "core/member_declaration.h"
#include "model/enums.h"
#include "outputphase/interfaces.h"
#include "platform/safearray.h"
#include "platform/unknown.h"

// clang-format off

// The trip flag reads the questionable condition register itself (the item
// class writes the slot); while simulating it answers TRUE, a kept value
// that has no setter.
#define IIviACPwrCurrentProtection_MEMBERS(X, I)                                                            \
  X(I, CALL, Configure, ((VARIANT_BOOL, Enabled), (double, Threshold), (double, Delay)),                    \
    Send("CURR:PEAK %0.5lg;PROT:STAT %{VARIANT_BOOL}s;TRIP:DEL %0.15lg").Args("Threshold", "Enabled", "Delay")) \
  X(I, CALL, Reset, (), Send("OUTP:PROT:CLE"))                                                              \
  X(I, GET, Delay,     double,       Query("CURR:PROT:TRIP:DEL?", "%lf").Kept())                            \
  X(I, PUT, Delay,     double,       Send("CURR:PROT:TRIP:DEL %0.15lg").Kept())                             \
  X(I, GET, Enabled,   VARIANT_BOOL, Query("CURR:PROT:STAT?", "%{VARIANT_BOOL}[^\n]").Kept())               \
  X(I, PUT, Enabled,   VARIANT_BOOL, Send("CURR:PROT:STAT %{VARIANT_BOOL}s").Kept())                        \
  X(I, GET, Threshold, double,       Query("CURR:PEAK?", "%lf").Kept())                                     \
  X(I, PUT, Threshold, double,       Send("CURR:PEAK %0.15lg").Kept())                                      \
  X(I, GET, Tripped,   VARIANT_BOOL, Own().Kept())

// The over-voltage limit is always enabled: the getter answers TRUE and the
// setter sends nothing (both keep values while simulating). Configure never
// sends OverEnabled and writes the over limit to the all-phase header,
// while the OverLimit property uses the peak header.
#define IIviACPwrVoltageProtection_MEMBERS(X, I)                                                            \
  X(I, CALL, Configure, ((VARIANT_BOOL, UnderEnabled), (VARIANT_BOOL, OverEnabled), (double, UnderLimit),   \
                         (double, OverLimit)),                                                              \
    Send("VOLT:PROT:LOW %0.5lg;LOW:STAT %{VARIANT_BOOL}s;:VOLT:PROT:UPP %0.15lg")                           \
        .Args("UnderLimit", "UnderEnabled", "OverLimit"))                                                   \
  X(I, CALL, Reset, (), Send("OUTP:PROT:CLE"))                                                              \
  X(I, GET, OverEnabled,  VARIANT_BOOL, Own().Kept())                                                       \
  X(I, PUT, OverEnabled,  VARIANT_BOOL, Ok().Kept())                                                        \
  X(I, GET, OverLimit,    double,       Query("VOLT:PROT:PEAK:UPP?", "%lf").Kept())                         \
  X(I, PUT, OverLimit,    double,       Send("VOLT:PROT:PEAK:UPP %0.15lg").Kept())                          \
  X(I, GET, UnderEnabled, VARIANT_BOOL, Query("VOLT:PROT:LOW:STAT?", "%{VARIANT_BOOL}[^\n]").Kept())        \
  X(I, PUT, UnderEnabled, VARIANT_BOOL, Send("VOLT:PROT:LOW:STAT %{VARIANT_BOOL}s").Kept())                 \
  X(I, GET, UnderLimit,   double,       Query("VOLT:PROT:LOW?", "%lf").Kept())                              \
  X(I, PUT, UnderLimit,   double,       Send("VOLT:PROT:LOW %0.15lg").Kept())                               \
  X(I, GET, Tripped,      VARIANT_BOOL, Own().Kept())

// REAC is the inductive part, REAL the resistive one; the limits query
// reads the inductive pair first.
#define IIviACPwrImpedance_MEMBERS(X, I)                                                                    \
  X(I, CALL, Configure, ((VARIANT_BOOL, Enabled), (double, ResistiveValue), (double, InductiveValue)),      \
    Send("OUTP:IMP:REAL %0.15lg;REAC %0.15lg;STAT %{VARIANT_BOOL}s")                                        \
        .Args("ResistiveValue", "InductiveValue", "Enabled"))                                               \
  X(I, CALL, QueryCapabilities, ((double*, ResistiveMin), (double*, ResistiveMax), (double*, InductiveMin), \
                                 (double*, InductiveMax)),                                                  \
    Query("OUTP:IMP:REAC? MIN,(@%d);REAC? MAX,(@%d);REAL? MIN,(@%d);REAL? MAX,(@%d)", "%lf;%lf;%lf;%lf")    \
        .Args(kItemNumber, kItemNumber, kItemNumber, kItemNumber)                                           \
        .ReplyInto("InductiveMin", "InductiveMax", "ResistiveMin", "ResistiveMax"))                         \
  X(I, GET, Inductive, double,       Query("OUTP:IMP:REAC?", "%lf").Kept())                                 \
  X(I, PUT, Inductive, double,       Send("OUTP:IMP:REAC %0.15lg").Kept())                                  \
  X(I, GET, Enabled,   VARIANT_BOOL, Query("OUTP:IMP?", "%{VARIANT_BOOL}[^\n]").Kept())                     \
  X(I, PUT, Enabled,   VARIANT_BOOL, Send("OUTP:IMP %{VARIANT_BOOL}s").Kept())                              \
  X(I, GET, Resistive, double,       Query("OUTP:IMP:REAL?", "%lf").Kept())                                 \
  X(I, PUT, Resistive, double,       Send("OUTP:IMP:REAL %0.15lg").Kept())

// DC generation has no instrument command: every slot answers E_NOTIMPL.
// While simulating the mode and the level are kept, and the range getters
// answer a kept value that has no setter (0).
#define IIviACPwrDCGeneration_MEMBERS(X, I)                                                                 \
  X(I, CALL, Configure, ((IviACPwrDCGenerationEnum, Mode), (double, DCVoltageLevel)), NotImplemented())     \
  X(I, CALL, QueryCapabilities, ((LONG, Range), (double*, Minimum), (double*, Maximum)), NotImplemented())  \
  X(I, CALL, ConfigureRange, ((double, Minimum), (double, Maximum)), NotImplemented())                      \
  X(I, GET, Mode,           IviACPwrDCGenerationEnum, NotImplemented().Kept())                              \
  X(I, PUT, Mode,           IviACPwrDCGenerationEnum, NotImplemented().Kept())                              \
  X(I, GET, DCVoltageLevel, double,                   NotImplemented().Kept())                              \
  X(I, PUT, DCVoltageLevel, double,                   NotImplemented().Kept())                              \
  X(I, GET, RangeMin,       double,                   NotImplemented().Kept())                              \
  X(I, GET, NumRanges,      LONG,                     NotImplemented().Kept())                              \
  X(I, GET, RangeMax,       double,                   NotImplemented().Kept())

// The output phase. Current limit and voltage level push the per-phase
// commands and go on to the per-phase slots, so one override serves both
// interfaces, while their kept values stay apart (the key names the
// interface). The output switch and the range apply to the whole instrument
// and carry no channel list. Ramps, phase angle and waveform have no
// command; the ramp-busy flags answer TRUE while simulating, a kept value
// that has no setter. The item class writes the fetches (the class's
// measurement types mapped to the per-phase items), the range capabilities
// and the fixed number of ranges.
#define IIviACPwrOutputPhase_MEMBERS(X, I)                                                                  \
  X(I, CALL, QueryVoltageRangeCapabilities, ((LONG, Range), (BSTR, WaveformName), (double*, MinVoltage),    \
                                             (double*, MaxVoltage)), Own())                                 \
  X(I, CALL, RampCurrent, ((double, StartCurrent), (double, EndCurrent), (double, Duration)), NotImplemented()) \
  X(I, CALL, FetchMeasurementArray, ((IviACPwrMeasurementTypeArrayEnum, MeasurementType),                   \
                                     (SAFEARRAY**, Measurement)), Own())                                    \
  X(I, CALL, RampVoltage, ((double, StartVoltage), (double, EndVoltage), (double, Duration)), NotImplemented()) \
  X(I, CALL, AbortVoltageRamp, (), NotImplemented())                                                        \
  X(I, CALL, FetchMeasurement, ((IviACPwrMeasurementTypeEnum, MeasurementType), (double*, Measurement)), Own()) \
  X(I, CALL, AbortCurrentRamp, (), NotImplemented())                                                        \
  X(I, GET, CurrentLimit, double,                                                                           \
    ForwardTo(&MemberRows<IVarndelTolboOutputPhase>::get_CurrentLimit, "CURR? (@%d)", "%lf").Kept().ItemLast()) \
  X(I, PUT, CurrentLimit, double,                                                                           \
    ForwardTo(&MemberRows<IVarndelTolboOutputPhase>::put_CurrentLimit, "CURR %0.15lg, (@%d)").Kept().ItemLast()) \
  X(I, GET, Enabled,          VARIANT_BOOL, Query("OUTP?", "%{VARIANT_BOOL}[^\n]").Kept())                   \
  X(I, PUT, Enabled,          VARIANT_BOOL, Send("OUTP %{VARIANT_BOOL}s").Kept())                            \
  X(I, GET, NumVoltageRanges, LONG,         Own())                                                          \
  X(I, GET, VoltageLevel, double,                                                                           \
    ForwardTo(&MemberRows<IVarndelTolboOutputPhase>::get_VoltageLevel, "VOLT? (@%d)", "%lf").Kept().ItemLast()) \
  X(I, PUT, VoltageLevel, double,                                                                           \
    ForwardTo(&MemberRows<IVarndelTolboOutputPhase>::put_VoltageLevel, "VOLT %0.15lg, (@%d)").Kept().ItemLast()) \
  X(I, GET, Waveform,          BSTR,                        NotImplemented().Kept())                        \
  X(I, PUT, Waveform,          BSTR,                        NotImplemented().Kept())                        \
  X(I, GET, PhaseAngle,        double,                      NotImplemented().Kept())                        \
  X(I, PUT, PhaseAngle,        double,                      NotImplemented().Kept())                        \
  X(I, GET, VoltageRange,      double,                      Query("VOLT:RANG?", "%lf").Kept())              \
  X(I, PUT, VoltageRange,      double,                      Send("VOLT:RANG %0.15lg").Kept())               \
  X(I, GET, Impedance,         IIviACPwrImpedance*,         SubInterface())                                 \
  X(I, GET, CurrentProtection, IIviACPwrCurrentProtection*, SubInterface())                                 \
  X(I, GET, VoltageProtection, IIviACPwrVoltageProtection*, SubInterface())                                 \
  X(I, GET, DCGeneration,      IIviACPwrDCGeneration*,      SubInterface())                                 \
  X(I, GET, VoltageRampBusy,   VARIANT_BOOL,                NotImplemented().Kept())                        \
  X(I, GET, CurrentRampBusy,   VARIANT_BOOL,                NotImplemented().Kept())
// clang-format on

VATOLBO_INTERFACE(IIviACPwrCurrentProtection, IUnknown, "{47ED5445-A398-11D4-BA58-000064657374}");
VATOLBO_INTERFACE(IIviACPwrVoltageProtection, IUnknown, "{47ED5446-A398-11D4-BA58-000064657374}");
VATOLBO_INTERFACE(IIviACPwrImpedance, IUnknown, "{47ED5447-A398-11D4-BA58-000064657374}");
VATOLBO_INTERFACE(IIviACPwrDCGeneration, IUnknown, "{47ED5448-A398-11D4-BA58-000064657374}");
VATOLBO_INTERFACE(IIviACPwrOutputPhase, IUnknown, "{47ED5442-A398-11D4-BA58-000064657374}");

// clang-format off

// Synchronisation of the output to an external signal, on the driver root.
// Configure writes the offset with five significant digits; Locked reads the
// synchronisation source ("EXT" true, "LINE" false) and answers TRUE while
// simulating, a kept value that has no setter.
#define IIviACPwrExternalSync_MEMBERS(X, I)                                                                 \
  X(I, CALL, Configure, ((VARIANT_BOOL, Enabled), (double, PhaseOffset)),                                   \
    Send("FREQ:SYNC %{VARIANT_BOOL}s;SYNC:PHAS:DEL %0.5lg"))                                                \
  X(I, GET, Enabled,     VARIANT_BOOL, Query("FREQ:SYNC?", "%{VARIANT_BOOL}[^\n]").Kept())                  \
  X(I, PUT, Enabled,     VARIANT_BOOL, Send("FREQ:SYNC %{VARIANT_BOOL}s").Kept())                           \
  X(I, GET, PhaseOffset, double,       Query("FREQ:SYNC:PHAS:DEL?", "%lf").Kept())                          \
  X(I, PUT, PhaseOffset, double,       Send("FREQ:SYNC:PHAS:DEL %0.15lg").Kept())                           \
  X(I, GET, Locked,      VARIANT_BOOL, Query("FREQ:SYNC:MODE?", "%{VARIANT_BOOL}[^\n]").Kept())

// Arbitrary waveforms, on the driver root: no instrument command, every slot
// answers E_NOTIMPL. While simulating the counts answer a kept value that
// has no setter (0). Write only reads the array its pointer names.
#define IIviACPwrArbWaveform_MEMBERS(X, I)                                                                  \
  X(I, CALL, Clear, ((BSTR, WaveformName)), NotImplemented())                                               \
  X(I, CALL, QueryCatalog, ((IviACPwrWaveformCatalogEnum, CatalogType), (BSTR*, Catalog)), NotImplemented()) \
  X(I, CALL, Write, ((BSTR, WaveformName), (SAFEARRAY**, WaveformData)),                                    \
    NotImplemented().InputPointer("WaveformData"))                                                          \
  X(I, GET, NumWaveformsMax,         LONG, NotImplemented().Kept())                                         \
  X(I, GET, NumOptimalDataPoints,    LONG, NotImplemented().Kept())                                         \
  X(I, GET, FixedWaveformCount,      LONG, NotImplemented().Kept())                                         \
  X(I, GET, UserWaveformCount,       LONG, NotImplemented().Kept())                                         \
  X(I, GET, AvailableWaveformCount,  LONG, NotImplemented().Kept())

// The settings of all phases and the phase collection, on the driver root.
// The collection members go on to the root's slots of the instrument-specific
// collection, so one override serves both; the number of phases and of
// frequency ranges answer also while simulating. One frequency range, 1 Hz
// to 5000 Hz, whatever range is asked; a range put is kept while simulating
// and dropped otherwise. The measurement start sends the same text for every
// group. Ramps have no command; the ramp-busy flag answers TRUE while
// simulating, a kept value that has no setter.
#define IIviACPwrOutputPhases_MEMBERS(X, I)                                                                 \
  X(I, CALL, QueryFrequencyRangeCapabilities, ((LONG, Range), (double*, MinFrequency),                      \
                                               (double*, MaxFrequency)), Own())                             \
  X(I, CALL, InitiateMeasurement, ((IviACPwrMeasurementGroupEnum, Group)), Send("INIT:ACQ").Args())         \
  X(I, CALL, RampFrequency, ((double, StartFrequency), (double, EndFrequency), (double, Duration)),         \
    NotImplemented())                                                                                       \
  X(I, CALL, AbortFrequencyRamp, (), NotImplemented())                                                      \
  X(I, CALL, get_Item, ((BSTR, Name), (IIviACPwrOutputPhase**, val)), Own().PresetOutputs())                \
  X(I, CALL, get_Name, ((LONG, Index), (BSTR*, val)),                                                       \
    ForwardTo(&MemberRows<IVarndelTolboOutputPhases>::get_Name).PresetOutputs())                            \
  X(I, GET, NumPhases,          LONG,   ForwardTo(&MemberRows<IVarndelTolboOutputPhases>::get_Count))       \
  X(I, GET, NumFrequencyRanges, LONG,   Own())                                                              \
  X(I, GET, FrequencyRange,     double, Own().Kept())                                                       \
  X(I, PUT, FrequencyRange,     double, Ok().Kept())                                                        \
  X(I, GET, ExternalSync,       IIviACPwrExternalSync*, SubInterface())                                     \
  X(I, GET, Frequency,          double, Query("FREQ?", "%lf").Kept())                                       \
  X(I, PUT, Frequency,          double, Send("FREQ %0.15lg").Kept())                                        \
  X(I, GET, Count,              LONG,   ForwardTo(&MemberRows<IVarndelTolboOutputPhases>::get_Count))       \
  X(I, GET, FrequencyRampBusy,  VARIANT_BOOL, NotImplemented().Kept())

// The class root: the six IIviDriver members (answered by the root's own,
// core/member_mixin.h) and the getters of two interfaces of the root.
#define IIviACPwr_MEMBERS(X, I)                                                                             \
  X(I, GET, OutputPhases, IIviACPwrOutputPhases*, SubInterface())                                           \
  X(I, GET, ArbWaveform,  IIviACPwrArbWaveform*,  SubInterface())
// clang-format on

VATOLBO_INTERFACE(IIviACPwrExternalSync, IUnknown, "{47ED5444-A398-11D4-BA58-000064657374}");
VATOLBO_INTERFACE(IIviACPwrArbWaveform, IUnknown, "{47ED5443-A398-11D4-BA58-000064657374}");
VATOLBO_INTERFACE(IIviACPwrOutputPhases, IUnknown, "{47ED5441-A398-11D4-BA58-000064657374}");
VATOLBO_INTERFACE(IIviACPwr, IIviDriver, "{47ED5440-A398-11D4-BA58-000064657374}");
