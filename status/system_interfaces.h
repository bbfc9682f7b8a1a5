// The system interfaces of the driver root: the system configuration
// (wiring, AC coupling, adjust-voltage terminal mode) and the system itself
// (direct I/O, the I/O timeout, the way to the configuration). Member order
// is the type library's and a contract: the C functions call the members by
// position.
#pragma once

#include "core/member_declaration.h"
#include "model/enums.h"
#include "platform/safearray.h"
#include "platform/types.h"
#include "platform/unknown.h"
#include "platform/visa/visa_com.h"

// The models without the wiring setting.
#define VATOLBO_MODELS_WITHOUT_WIRING "TOL1000BOA", "TOL2000BOA", "TOL1000BO", "TOL2000BO"

// clang-format off

// ChangeWiring and put_Wiring write through their own slots under longer
// timeouts (status/system_hooks.h); ChangeWiring knows no refusing model.
#define IVarndelTolboSystemConfiguration_MEMBERS(X, I)                                              \
  X(I, CALL, ChangeWiring, ((LONG, Wiring)), Own())                                                 \
  X(I, GET, ACCouplingState, VARIANT_BOOL,                                                          \
    Query("SYST:CONF:ACC?", "%{VARIANT_BOOL}[^\n]").Kept())                                         \
  X(I, PUT, ACCouplingState, VARIANT_BOOL, Send("SYST:CONF:ACC %{VARIANT_BOOL}s").Kept())           \
  X(I, GET, AdjustVoltageTerminalMode, VarndelTolboVoltageTerminalModeEnum,                         \
    Query("SYST:CONF:ADJ:VOLT:TERM:MODE?", "%{VarndelTolboVoltageTerminalModeEnum}[^\n]").Kept())   \
  X(I, PUT, AdjustVoltageTerminalMode, VarndelTolboVoltageTerminalModeEnum,                         \
    Send("SYST:CONF:ADJ:VOLT:TERM:MODE %{VarndelTolboVoltageTerminalModeEnum}s").Kept())            \
  X(I, GET, Wiring, LONG, Query("SYST:CONF:WIR?", "%d").Kept().RefusedOn(VATOLBO_MODELS_WITHOUT_WIRING)) \
  X(I, PUT, Wiring, LONG, Own("SYST:CONF:WIR %d").Kept().RefusedOn(VATOLBO_MODELS_WITHOUT_WIRING))

// Direct I/O goes straight to the session and is refused while simulating
// by the slots (message 42); the I/O timeout is kept while simulating.
#define IVarndelTolboSystem_MEMBERS(X, I)                                                           \
  X(I, CALL, ReadBytes,   ((SAFEARRAY**, val)), Own().PresetOutputs())                              \
  X(I, CALL, ReadString,  ((BSTR*, val)), Own())                                                    \
  X(I, CALL, WriteBytes,  ((SAFEARRAY**, Buffer), (LONGLONG*, val)), Own().CheckedInputPointer("Buffer").PresetOutputs()) \
  X(I, CALL, WriteString, ((BSTR, Data)), Own())                                                    \
  X(I, GET, IOTimeout, LONG, Own().Kept())                                                          \
  X(I, PUT, IOTimeout, LONG, Own().Kept())                                                          \
  X(I, GET, DirectIO, IFormattedIO488*, Own())                                                      \
  X(I, GET, Configuration, IVarndelTolboSystemConfiguration*, SubInterface())
// The driver's own raw read for the C API's vatolbo_viRead: at most Count
// bytes, as VISA's read gives them, where ReadBytes gives a whole message.
// Not in the type library.
#define IVarndelTolboDirectRead_MEMBERS(X, I)                                                       \
  X(I, CALL, Read, ((LONG, Count), (SAFEARRAY**, val)), Own().PresetOutputs())
// clang-format on

VATOLBO_INTERFACE(IVarndelTolboSystemConfiguration, IUnknown, "{C8B8740E-83D7-461D-B0F2-2BCA4D3B3DCF}");
VATOLBO_INTERFACE(IVarndelTolboSystem, IUnknown, "{910C75CF-B424-40AC-9AF2-53CA1A0CC0D0}");
VATOLBO_INTERFACE(IVarndelTolboDirectRead, IUnknown, "{B3D1118A-670A-4385-985A-5C7E12B96FE1}");
