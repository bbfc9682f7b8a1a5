// The waveform banks: their collection on the driver root and the bank
// interface of each bank item. Member order is the type library's and a
// contract: the C functions call the members by position. A bank command
// starts with the bank number, the item's index plus 1.
#pragma once

#include "core/member_declaration.h"
#include "model/enums.h"
#include "platform/safearray.h"
#include "platform/unknown.h"

struct IVarndelTolboWaveformBank;

// clang-format off

// Indexed properties are methods named like their accessors.
#define IVarndelTolboWaveformBanks_MEMBERS(X, I)                                                                 \
  X(I, GET, Count, LONG, Own())                                                                                  \
  X(I, CALL, get_Name, ((LONG, Index), (BSTR*, val)), Own())                                                     \
  X(I, CALL, get_Item, ((BSTR, Name), (IVarndelTolboWaveformBank**, val)), Own().PresetOutputs())

// The two block transfers compose and send their commands themselves; no
// member keeps a simulated value.
#define IVarndelTolboWaveformBank_MEMBERS(X, I)                                                                  \
  X(I, CALL, ConfigureUserData, ((SAFEARRAY**, Block)), Own().CheckedInputPointer("Block"))                     \
  X(I, CALL, ConfigurePeakClip, ((double, CrestFactor)), Send("WAVE:DATA:CLIP %d,%0.15lg").ItemFirst())         \
  X(I, CALL, QueryPeakClip, ((double*, CrestFactor)), Query("WAVE:DATA:CLIP? %d", "%lf").ItemFirst())           \
  X(I, CALL, ResetToSinusoid, (), Send("WAVE:DATA:SIN %d").ItemFirst())                                          \
  X(I, CALL, ConfigureIECPClip, ((double, PClip)), Send("WAVE:DATA:IECP %d,%0.15lg").ItemFirst())               \
  X(I, CALL, QueryIECPClip, ((double*, PClip)), Query("WAVE:DATA:IECP? %d", "%lf").ItemFirst())                 \
  X(I, CALL, ConfigureDataPoint, ((SHORT, Point), (SHORT, Data)),                                                \
    Send("WAVE:DATA:POIN %d,%hd,%hd").ItemFirst())                                                               \
  X(I, CALL, QueryDataPoint, ((double, Point), (double*, Data)),                                                 \
    Query("WAVE:DATA:POIN? %d,%0.15lg", "%lf").ItemFirst())                                                      \
  X(I, CALL, QueryUserData, ((SAFEARRAY**, Block)), Own())                                                       \
  X(I, GET, DataType, VarndelTolboWaveformTypeEnum,                                                              \
    Query("WAVE:DATA:TYPE? %d", "%{VarndelTolboWaveformTypeEnum}[^\n]").ItemFirst())
// clang-format on

VATOLBO_INTERFACE(IVarndelTolboWaveformBank, IUnknown, "{EE1DD908-0B48-40E4-895C-F64FF7666CE9}");
VATOLBO_INTERFACE(IVarndelTolboWaveformBanks, IUnknown, "{47F2A872-114F-4A1F-B862-C5854F27E053}");
