// Tokens of the enum types used by the output-phase members.
#include "model/converter_select.h"
#include "model/enum_tables.h"

namespace {

using vatolbo_model::MemberRows;
using vatolbo_model::SelectConverter;

// Rows pair a value with its token, so their order need not follow the enum's numbers: PowerDC is
// 21 but stands before PowerACReal, 20. The DC current, power and voltage items use the bare
// "CURR", "POW" and "VOLT", while the LTLV one spells out ":DC". "CURR" is also the beginning of
// "CURR:AC", so a token identifies an item only when taken whole.
constexpr CEnumCommandRow<VarndelTolboMeasItemEnum> kMeasItemRows[] = {
    {VarndelTolboMeasItemAll, {"ALL"}},
    {VarndelTolboMeasItemCurrentAC, {"CURR:AC"}},
    {VarndelTolboMeasItemCurrentACDC, {"CURR:ACDC"}},
    {VarndelTolboMeasItemCurrentAmplitudeMax, {"CURR:AMPL:MAX"}},
    {VarndelTolboMeasItemCurrentAmplitudeMaxHold, {"CURR:AMPL:MAX:HOLD"}},
    {VarndelTolboMeasItemCurrentCrestfactor, {"CURR:CRES"}},
    {VarndelTolboMeasItemCurrentDC, {"CURR"}},
    {VarndelTolboMeasItemFrequencey, {"FREQ"}},
    {VarndelTolboMeasItemPowerDC, {"POW"}},
    {VarndelTolboMeasItemPowerACReal, {"POW:AC"}},
    {VarndelTolboMeasItemPowerACApparent, {"POW:AC:APP"}},
    {VarndelTolboMeasItemPowerACReactive, {"POW:AC:REAC"}},
    {VarndelTolboMeasItemPowerACPowerFactor, {"POW:AC:PFAC"}},
    {VarndelTolboMeasItemPowerACDCReal, {"POW:ACDC"}},
    {VarndelTolboMeasItemPowerACDCApparent, {"POW:ACDC:APP"}},
    {VarndelTolboMeasItemPowerACDCReactive, {"POW:ACDC:REAC"}},
    {VarndelTolboMeasItemPowerACDCPowerFactor, {"POW:ACDC:PFAC"}},
    {VarndelTolboMeasItemVoltageDC, {"VOLT"}},
    {VarndelTolboMeasItemVoltageAC, {"VOLT:AC"}},
    {VarndelTolboMeasItemVoltageACDC, {"VOLT:ACDC"}},
    {VarndelTolboMeasItemVoltageAmplitudeMax, {"VOLT:AMPL:MAX"}},
    {VarndelTolboMeasItemVoltageAmplitudeMaxHold, {"VOLT:AMPL:MAX:HOLD"}},
    {VarndelTolboMeasItemLTLVoltageDC, {"LTLV:DC"}},
    {VarndelTolboMeasItemLTLVoltageAC, {"LTLV:AC"}},
    {VarndelTolboMeasItemLTLVoltageACDC, {"LTLV:ACDC"}},
    {VarndelTolboMeasItemLTLVoltageAmplitudeMax, {"LTLV:AMPL:MAX"}},
    {VarndelTolboMeasItemCurrentHarmonicTHD, {"CURR:HARM:THD"}},
    {VarndelTolboMeasItemVoltageHarmonicTHD, {"VOLT:HARM:THD"}},
};
// Fetch and Measure share one row array, so a token changed there changes for both. The interface
// name here is the singular IVarndelTolboOutputPhase; most later tables name the plural one, and
// the two are different keys.
constexpr MemberRows<VarndelTolboMeasItemEnum> kMeasItemKeys[] = {
    {"IVarndelTolboOutputPhase.Fetch", kMeasItemRows},
    {"IVarndelTolboOutputPhase.Measure", kMeasItemRows},
};

// A phase item is its amplitude token with ":PHAS" added: value 0 is "CURR:HARM" and value 1 is
// "CURR:HARM:PHAS".
constexpr CEnumCommandRow<VarndelTolboHarmItemEnum> kHarmItemRows[] = {
    {VarndelTolboHarmItemCurrentAmplitude, {"CURR:HARM"}},
    {VarndelTolboHarmItemCurrentPhase, {"CURR:HARM:PHAS"}},
    {VarndelTolboHarmItemVoltageAmplitude, {"VOLT:HARM"}},
    {VarndelTolboHarmItemVoltagePhase, {"VOLT:HARM:PHAS"}},
};
// The array members have their own item type, so their keys are listed here and not in
// kMeasItemKeys.
constexpr MemberRows<VarndelTolboHarmItemEnum> kHarmItemKeys[] = {
    {"IVarndelTolboOutputPhase.FetchArray", kHarmItemRows},
    {"IVarndelTolboOutputPhase.MeasureArray", kHarmItemRows},
};

// These tokens are the power tokens of kMeasItemRows with ":TOT" added, but the numbers are not
// shared. DC power is 0 here and 21 in the single-phase enum, so a value must not be carried from
// one type to the other.
constexpr CEnumCommandRow<VarndelTolboMeasItemTotalEnum> kMeasItemTotalRows[] = {
    {VarndelTolboMeasItemTotalPowerDC, {"POW:TOT"}},
    {VarndelTolboMeasItemTotalPowerACReal, {"POW:AC:TOT"}},
    {VarndelTolboMeasItemTotalPowerACApparent, {"POW:AC:APP:TOT"}},
    {VarndelTolboMeasItemTotalPowerACReactive, {"POW:AC:REAC:TOT"}},
    {VarndelTolboMeasItemTotalPowerACPowerFactor, {"POW:AC:PFAC:TOT"}},
    {VarndelTolboMeasItemTotalPowerACDCReal, {"POW:ACDC:TOT"}},
    {VarndelTolboMeasItemTotalPowerACDCApparent, {"POW:ACDC:APP:TOT"}},
    {VarndelTolboMeasItemTotalPowerACDCReactive, {"POW:ACDC:REAC:TOT"}},
    {VarndelTolboMeasItemTotalPowerACDCPowerFactor, {"POW:ACDC:PFAC:TOT"}},
};
// MeasureTotal comes first, which makes it the member an empty key selects. Both entries use the
// same rows, so the tokens are the same either way.
constexpr MemberRows<VarndelTolboMeasItemTotalEnum> kMeasItemTotalKeys[] = {
    {"IVarndelTolboOutputPhases.MeasureTotal", kMeasItemTotalRows},
    {"IVarndelTolboOutputPhases.FetchTotal", kMeasItemTotalRows},
};

// Regulate is written "1", Trip "0".
constexpr CEnumCommandRow<VarndelTolboCurrentLimitBehaviorEnum> kCurrentLimitBehaviorRows[] = {
    {VarndelTolboCurrentLimitBehaviorRegulate, {"1"}},
    {VarndelTolboCurrentLimitBehaviorTrip, {"0"}},
};
// Regulate has the enum value 0 but the token "1", so the number cannot be sent in place of the
// token: that would swap the two behaviours.
constexpr MemberRows<VarndelTolboCurrentLimitBehaviorEnum> kCurrentLimitBehaviorKeys[] = {
    {"IVarndelTolboOutputPhases.CurrentLimitBehavior", kCurrentLimitBehaviorRows},
};

// The tokens are the instrument's spellings, not the enum names: value 1, Medium, is written
// "MED".
constexpr CEnumCommandRow<VarndelTolboResponseSpeedEnum> kResponseSpeedRows[] = {
    {VarndelTolboResponseSpeedSlow, {"SLOW"}},
    {VarndelTolboResponseSpeedMedium, {"MED"}},
    {VarndelTolboResponseSpeedFast, {"FAST"}},
};
// The key carries the member's name, VoltageResponse, which differs from the name of the enum
// type. Renaming the member means changing this string too.
constexpr MemberRows<VarndelTolboResponseSpeedEnum> kResponseSpeedKeys[] = {
    {"IVarndelTolboOutputPhases.VoltageResponse", kResponseSpeedRows},
};

// Value 3, RegAdjust, becomes "RADJ", which cannot be derived by cutting the enum name short as
// "DIS" can.
constexpr CEnumCommandRow<VarndelTolboVoltageCompModeEnum> kVoltageCompModeRows[] = {
    {VarndelTolboVoltageCompModeDisabled, {"DIS"}},
    {VarndelTolboVoltageCompModeHard, {"HARD"}},
    {VarndelTolboVoltageCompModeSoft, {"SOFT"}},
    {VarndelTolboVoltageCompModeRegAdjust, {"RADJ"}},
};
// This member selects the mode; the two soft-compensation settings have enum types and keys of
// their own below.
constexpr MemberRows<VarndelTolboVoltageCompModeEnum> kVoltageCompModeKeys[] = {
    {"IVarndelTolboOutputPhases.VoltageCompMode", kVoltageCompModeRows},
};

// Here "AC" and "DC" are complete tokens, unlike the measurement items, where they are parts of a
// longer one.
constexpr CEnumCommandRow<VarndelTolboSoftSensTargetEnum> kSoftSensTargetRows[] = {
    {VarndelTolboSoftSensTargetAC, {"AC"}},
    {VarndelTolboSoftSensTargetDC, {"DC"}},
};
// VoltageCompSoftControl takes the AC or DC target, while the similarly named
// VoltageCompSoftTerminal takes the terminal type. Swapping the keys would leave both members
// without their converter.
constexpr MemberRows<VarndelTolboSoftSensTargetEnum> kSoftSensTargetKeys[] = {
    {"IVarndelTolboOutputPhases.VoltageCompSoftControl", kSoftSensTargetRows},
};

// Value 0 is written "OUTP" and value 1 "SENS".
constexpr CEnumCommandRow<VarndelTolboSoftTerminalEnum> kSoftTerminalRows[] = {
    {VarndelTolboSoftTerminalOutput, {"OUTP"}},
    {VarndelTolboSoftTerminalSensing, {"SENS"}},
};
constexpr MemberRows<VarndelTolboSoftTerminalEnum> kSoftTerminalKeys[] = {
    {"IVarndelTolboOutputPhases.VoltageCompSoftTerminal", kSoftTerminalRows},
};

// LINE is the same in the enum and on the wire, while External is shortened to "EXT".
constexpr CEnumCommandRow<VarndelTolboSyncModeEnum> kSyncModeRows[] = {
    {VarndelTolboSyncModeLINE, {"LINE"}},
    {VarndelTolboSyncModeExternal, {"EXT"}},
};
constexpr MemberRows<VarndelTolboSyncModeEnum> kSyncModeKeys[] = {
    {"IVarndelTolboOutputPhases.SyncMode", kSyncModeRows},
};

// Both trigger source members below use these rows, so a source added here becomes available to
// both.
constexpr CEnumCommandRow<VarndelTolboTriggerSourceEnum> kTriggerSourceRows[] = {
    {VarndelTolboTriggerSourceImmediate, {"IMM"}},
    {VarndelTolboTriggerSourceBus, {"BUS"}},
};
// The acquire and transition triggers are separate members with separate keys, though they accept
// the same sources.
constexpr MemberRows<VarndelTolboTriggerSourceEnum> kTriggerSourceKeys[] = {
    {"IVarndelTolboOutputPhases.TriggerAcquireSource", kTriggerSourceRows},
    {"IVarndelTolboOutputPhases.TriggerTransitionSource", kTriggerSourceRows},
};

// Channel A is written "0".
constexpr CEnumCommandRow<VarndelTolboChannelEnum> kChannelRows[] = {
    {VarndelTolboChannelA, {"0"}},
    {VarndelTolboChannelB, {"1"}},
    {VarndelTolboChannelC, {"2"}},
};
// A setting and its Query counterpart are different members, so both need a line. The two
// ExtDCSignalPol keys also stand in kPolarityKeys, because those members use a channel and a
// polarity; the type name in the format decides which table is asked.
constexpr MemberRows<VarndelTolboChannelEnum> kChannelKeys[] = {
    {"IVarndelTolboOutputPhases.VoltageExtInpExtDCSignalPol", kChannelRows},
    {"IVarndelTolboOutputPhases.QueryVoltageExtInpExtDCSignalPol", kChannelRows},
    {"IVarndelTolboOutputPhases.VoltageExtInpVProgAdjGain", kChannelRows},
    {"IVarndelTolboOutputPhases.QueryVoltageExtInpVProgAdjGain", kChannelRows},
    {"IVarndelTolboOutputPhases.VoltageExtInpVProgAdjOffset", kChannelRows},
    {"IVarndelTolboOutputPhases.QueryVoltageExtInpVProgAdjOffset", kChannelRows},
    {"IVarndelTolboOutputPhases.VoltageExtInpVProgState", kChannelRows},
    {"IVarndelTolboOutputPhases.QueryVoltageExtInpExtDCAdjustGain", kChannelRows},
    {"IVarndelTolboOutputPhases.QueryVoltageExtInpExtDCAdjustOffset", kChannelRows},
    {"IVarndelTolboOutputPhases.VoltageExtInpExtDCAdjustGain", kChannelRows},
    {"IVarndelTolboOutputPhases.VoltageExtInpExtDCAdjustOffset", kChannelRows},
    {"IVarndelTolboOutputPhases.QueryVoltageExtInpVProgState", kChannelRows},
};

// The combined source is one token joined by an underscore, "INT_EXT", not two tokens.
constexpr CEnumCommandRow<VarndelTolboSignalSourceEnum> kSignalSourceRows[] = {
    {VarndelTolboSignalSourceExternal, {"EXT"}},
    {VarndelTolboSignalSourceInternalAndExternal, {"INT_EXT"}},
};
// The Query form is listed first and is the one an empty key selects; the rows are the same for
// both.
constexpr MemberRows<VarndelTolboSignalSourceEnum> kSignalSourceKeys[] = {
    {"IVarndelTolboOutputPhases.QueryVoltageExtInpExtDCSignalSource", kSignalSourceRows},
    {"IVarndelTolboOutputPhases.VoltageExtInpExtDCSignalSource", kSignalSourceRows},
};

// Value 1, ExternalDC, is written "EXTDC" and value 2, VProgram, "VPR".
constexpr CEnumCommandRow<VarndelTolboFunctionModeEnum> kFunctionModeRows[] = {
    {VarndelTolboFunctionModeOff, {"OFF"}},
    {VarndelTolboFunctionModeExternalDC, {"EXTDC"}},
    {VarndelTolboFunctionModeVProgram, {"VPR"}},
};
constexpr MemberRows<VarndelTolboFunctionModeEnum> kFunctionModeKeys[] = {
    {"IVarndelTolboOutputPhases.VoltageExtInpFuncMode", kFunctionModeRows},
};

// "ALL" is also a token of kMeasItemRows. The meaning depends on the enum type, so a reply must be
// read through the converter of the right type.
constexpr CEnumCommandRow<VarndelTolboVprogramMapEnum> kVprogramMapRows[] = {
    {VarndelTolboVprogramMapALL, {"ALL"}},
    {VarndelTolboVprogramMapACVoltage, {"ACV"}},
    {VarndelTolboVprogramMapDCVoltage, {"DCV"}},
};
constexpr MemberRows<VarndelTolboVprogramMapEnum> kVprogramMapKeys[] = {
    {"IVarndelTolboOutputPhases.VoltageExtInpVProgMap", kVprogramMapRows},
};

constexpr CEnumCommandRow<VarndelTolboPolarityEnum> kPolarityRows[] = {
    {VarndelTolboPolarityNormal, {"NORM"}},
    {VarndelTolboPolarityInverted, {"INV"}},
};
// The last key belongs to the simulation interface, not the output phases. It shares these rows,
// so a change to the polarity tokens reaches that member as well.
constexpr MemberRows<VarndelTolboPolarityEnum> kPolarityKeys[] = {
    {"IVarndelTolboOutputPhases.VoltageExtInpExtDCSignalPol", kPolarityRows},
    {"IVarndelTolboOutputPhases.QueryVoltageExtInpExtDCSignalPol", kPolarityRows},
    {"IVarndelTolboSimulation.Polarity", kPolarityRows},
};

}  // namespace

IEnumCommandConverter* GetVarndelTolboMeasItemConverter(std::string_view memberKey) {
  // The key table is a template argument, so it must be a constant with static storage, as the
  // constexpr arrays above are. Each table thereby gets its own instantiation of SelectConverter.
  return SelectConverter<kMeasItemKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboHarmItemConverter(std::string_view memberKey) {
  return SelectConverter<kHarmItemKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboMeasItemTotalConverter(std::string_view memberKey) {
  // The key "IVarndelTolboOutputPhase.Measure" is not in this table, so it yields null here
  // although the MeasItem function accepts it.
  return SelectConverter<kMeasItemTotalKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboCurrentLimitBehaviorConverter(std::string_view memberKey) {
  return SelectConverter<kCurrentLimitBehaviorKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboResponseSpeedConverter(std::string_view memberKey) {
  return SelectConverter<kResponseSpeedKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboVoltageCompModeConverter(std::string_view memberKey) {
  return SelectConverter<kVoltageCompModeKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboSoftSensTargetConverter(std::string_view memberKey) {
  return SelectConverter<kSoftSensTargetKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboSoftTerminalConverter(std::string_view memberKey) {
  return SelectConverter<kSoftTerminalKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboSyncModeConverter(std::string_view memberKey) {
  return SelectConverter<kSyncModeKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboTriggerSourceConverter(std::string_view memberKey) {
  return SelectConverter<kTriggerSourceKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboChannelConverter(std::string_view memberKey) {
  // For "IVarndelTolboOutputPhases.VoltageExtInpExtDCSignalPol" this gives the channel tokens "0"
  // to "2"; the polarity function, asked with the same key, gives "NORM" and "INV".
  return SelectConverter<kChannelKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboSignalSourceConverter(std::string_view memberKey) {
  return SelectConverter<kSignalSourceKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboFunctionModeConverter(std::string_view memberKey) {
  return SelectConverter<kFunctionModeKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboVprogramMapConverter(std::string_view memberKey) {
  return SelectConverter<kVprogramMapKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboPolarityConverter(std::string_view memberKey) {
  // A new enum type needs its rows, its keys, a function like this one and a row in kEnumTypes;
  // without that last row its name is not found by GetEnumCommandConverter.
  return SelectConverter<kPolarityKeys>(memberKey);
}
