/*
 * Holds constant tables that give the default behaviour of the COM members of three item classes,
 * and looks them up by name. GetItemHooks picks the table of a class through kClasses, and
 * FindItemHook walks that table for the row with the wanted interface and member. Nothing here
 * changes at run time, so the spans handed out stay valid for the whole run and the look-ups need
 * no lock. The order of the rows matters, because the slots follow it.
 */
#include "model/repcap_hooks.h"

namespace {

constexpr HookDefault W = HookDefault::Write;
constexpr HookDefault Q = HookDefault::Query;
// The choice between Q and A depends on the argument list: a member whose first argument is an
// input needs A, because Q would store the reply in that argument.
constexpr HookDefault A = HookDefault::QueryAfterInput;
constexpr HookDefault N = HookDefault::NotImplemented;
// S and N both leave the instrument alone, but the caller sees S_OK with S and a failure with N.
// Only put_OverEnabled uses S.
constexpr HookDefault S = HookDefault::Ok;
// A member with its own body still has a row, so that it keeps its place in the slot order and
// FindItemHook can report it.
constexpr HookDefault O = HookDefault::Overridden;

// Nine interfaces, each with its rows in one unbroken run; a new row belongs inside the run of its
// interface. The kind is set for each interface separately: get_CurrentLimit is O under
// IIviACPwrOutputPhase but Q under IVarndelTolboOutputPhase. get_DCGeneration is O, while the rows
// of IIviACPwrDCGeneration are all N, so those members answer E_NOTIMPL until a class overrides
// them.
constexpr HookRow kOutputPhaseHooks[] = {
    {"IIviACPwrOutputPhase", "QueryVoltageRangeCapabilities", O},
    {"IIviACPwrOutputPhase", "RampCurrent", N},
    {"IIviACPwrOutputPhase", "FetchMeasurementArray", O},
    {"IIviACPwrOutputPhase", "RampVoltage", N},
    {"IIviACPwrOutputPhase", "AbortVoltageRamp", N},
    {"IIviACPwrOutputPhase", "FetchMeasurement", O},
    {"IIviACPwrOutputPhase", "AbortCurrentRamp", N},
    {"IIviACPwrOutputPhase", "get_CurrentLimit", O},
    {"IIviACPwrOutputPhase", "put_CurrentLimit", O},
    {"IIviACPwrOutputPhase", "get_Enabled", Q},
    {"IIviACPwrOutputPhase", "put_Enabled", W},
    {"IIviACPwrOutputPhase", "get_NumVoltageRanges", O},
    {"IIviACPwrOutputPhase", "get_VoltageLevel", O},
    {"IIviACPwrOutputPhase", "put_VoltageLevel", O},
    {"IIviACPwrOutputPhase", "get_Waveform", N},
    {"IIviACPwrOutputPhase", "put_Waveform", N},
    {"IIviACPwrOutputPhase", "get_PhaseAngle", N},
    {"IIviACPwrOutputPhase", "put_PhaseAngle", N},
    {"IIviACPwrOutputPhase", "get_VoltageRange", Q},
    {"IIviACPwrOutputPhase", "put_VoltageRange", W},
    {"IIviACPwrOutputPhase", "get_Impedance", O},
    {"IIviACPwrOutputPhase", "get_CurrentProtection", O},
    {"IIviACPwrOutputPhase", "get_VoltageProtection", O},
    {"IIviACPwrOutputPhase", "get_DCGeneration", O},
    {"IIviACPwrOutputPhase", "get_VoltageRampBusy", N},
    {"IIviACPwrOutputPhase", "get_CurrentRampBusy", N},
    {"IIviACPwrImpedance", "Configure", W},
    {"IIviACPwrImpedance", "QueryCapabilities", O},
    {"IIviACPwrImpedance", "get_Inductive", Q},
    {"IIviACPwrImpedance", "put_Inductive", W},
    {"IIviACPwrImpedance", "get_Enabled", Q},
    {"IIviACPwrImpedance", "put_Enabled", W},
    {"IIviACPwrImpedance", "get_Resistive", Q},
    {"IIviACPwrImpedance", "put_Resistive", W},
    {"IIviACPwrCurrentProtection", "Configure", W},
    {"IIviACPwrCurrentProtection", "Reset", W},
    {"IIviACPwrCurrentProtection", "get_Delay", Q},
    {"IIviACPwrCurrentProtection", "put_Delay", W},
    {"IIviACPwrCurrentProtection", "get_Enabled", Q},
    {"IIviACPwrCurrentProtection", "put_Enabled", W},
    {"IIviACPwrCurrentProtection", "get_Threshold", Q},
    {"IIviACPwrCurrentProtection", "put_Threshold", W},
    {"IIviACPwrCurrentProtection", "get_Tripped", O},
    {"IIviACPwrVoltageProtection", "Configure", W},
    {"IIviACPwrVoltageProtection", "Reset", W},
    {"IIviACPwrVoltageProtection", "get_OverEnabled", O},
    {"IIviACPwrVoltageProtection", "put_OverEnabled", S},
    {"IIviACPwrVoltageProtection", "get_OverLimit", Q},
    {"IIviACPwrVoltageProtection", "put_OverLimit", W},
    {"IIviACPwrVoltageProtection", "get_UnderEnabled", Q},
    {"IIviACPwrVoltageProtection", "put_UnderEnabled", W},
    {"IIviACPwrVoltageProtection", "get_UnderLimit", Q},
    {"IIviACPwrVoltageProtection", "put_UnderLimit", W},
    {"IIviACPwrVoltageProtection", "get_Tripped", O},
    {"IIviACPwrDCGeneration", "Configure", N},
    {"IIviACPwrDCGeneration", "QueryCapabilities", N},
    {"IIviACPwrDCGeneration", "ConfigureRange", N},
    {"IIviACPwrDCGeneration", "get_Mode", N},
    {"IIviACPwrDCGeneration", "put_Mode", N},
    {"IIviACPwrDCGeneration", "get_DCVoltageLevel", N},
    {"IIviACPwrDCGeneration", "put_DCVoltageLevel", N},
    {"IIviACPwrDCGeneration", "get_RangeMin", N},
    {"IIviACPwrDCGeneration", "get_NumRanges", N},
    {"IIviACPwrDCGeneration", "get_RangeMax", N},
    {"IVarndelTolboOutputPhase", "Fetch", A},
    {"IVarndelTolboOutputPhase", "FetchArray", A},
    {"IVarndelTolboOutputPhase", "get_CurrentLimit", Q},
    {"IVarndelTolboOutputPhase", "put_CurrentLimit", W},
    {"IVarndelTolboOutputPhase", "get_CurrentPeakLower", Q},
    {"IVarndelTolboOutputPhase", "put_CurrentPeakLower", W},
    {"IVarndelTolboOutputPhase", "get_CurrentPeakUpper", Q},
    {"IVarndelTolboOutputPhase", "put_CurrentPeakUpper", W},
    {"IVarndelTolboOutputPhase", "get_ImpedanceReac", Q},
    {"IVarndelTolboOutputPhase", "put_ImpedanceReac", W},
    {"IVarndelTolboOutputPhase", "get_ImpedanceReal", Q},
    {"IVarndelTolboOutputPhase", "put_ImpedanceReal", W},
    {"IVarndelTolboOutputPhase", "get_Status", O},
    {"IVarndelTolboOutputPhase", "get_TriggeredVoltageLevel", Q},
    {"IVarndelTolboOutputPhase", "put_TriggeredVoltageLevel", W},
    {"IVarndelTolboOutputPhase", "get_VoltageLevel", Q},
    {"IVarndelTolboOutputPhase", "put_VoltageLevel", W},
    {"IVarndelTolboOutputPhase", "get_VoltageOffset", Q},
    {"IVarndelTolboOutputPhase", "put_VoltageOffset", W},
    {"IVarndelTolboOutputPhase", "get_TriggeredVoltageOffset", Q},
    {"IVarndelTolboOutputPhase", "put_TriggeredVoltageOffset", W},
    {"IVarndelTolboOutputPhase", "Measure", A},
    {"IVarndelTolboOutputPhase", "MeasureArray", A},
    {"IVarndelTolboOutputPhase", "get_FunctionBank", Q},
    {"IVarndelTolboOutputPhase", "put_FunctionBank", W},
    {"IVarndelTolboOutputPhaseStatus", "get_Operation", O},
    {"IVarndelTolboOutputPhaseStatus", "get_Questionable", O},
    {"IVarndelTolboOutputPhaseStatusOperation", "get_Condition", Q},
    {"IVarndelTolboOutputPhaseStatusOperation", "get_Enable", Q},
    {"IVarndelTolboOutputPhaseStatusOperation", "put_Enable", W},
    {"IVarndelTolboOutputPhaseStatusOperation", "get_NegativeTransition", Q},
    {"IVarndelTolboOutputPhaseStatusOperation", "put_NegativeTransition", W},
    {"IVarndelTolboOutputPhaseStatusOperation", "get_PositiveTransition", Q},
    {"IVarndelTolboOutputPhaseStatusOperation", "put_PositiveTransition", W},
    {"IVarndelTolboOutputPhaseStatusQuestionable", "get_Condition", Q},
    {"IVarndelTolboOutputPhaseStatusQuestionable", "get_Enable", Q},
    {"IVarndelTolboOutputPhaseStatusQuestionable", "put_Enable", W},
    {"IVarndelTolboOutputPhaseStatusQuestionable", "get_NegativeTransition", Q},
    {"IVarndelTolboOutputPhaseStatusQuestionable", "put_NegativeTransition", W},
    {"IVarndelTolboOutputPhaseStatusQuestionable", "get_PositiveTransition", Q},
    {"IVarndelTolboOutputPhaseStatusQuestionable", "put_PositiveTransition", W},
};

// The kind can't be told from the member name: QueryEditVolt is Q, QueryEditFuncBank is A and
// QueryEditJump is O. The three A rows are the queries that also appear in kPhaseKeys, where the
// phase gets its command text.
constexpr HookRow kStepHooks[] = {
    {"IVarndelTolboStep", "get_EditImpState", Q},
    {"IVarndelTolboStep", "put_EditImpState", W},
    {"IVarndelTolboStep", "EditPhaseRamp", W},
    {"IVarndelTolboStep", "EditPhaseStart", W},
    {"IVarndelTolboStep", "EditPhaseUOffset", W},
    {"IVarndelTolboStep", "EditPhaseUVDifference", W},
    {"IVarndelTolboStep", "EditPhaseUWDifference", W},
    {"IVarndelTolboStep", "EditVolt", W},
    {"IVarndelTolboStep", "EditVoltOffset", W},
    {"IVarndelTolboStep", "QueryEditJump", O},
    {"IVarndelTolboStep", "QueryEditPhaseRamp", Q},
    {"IVarndelTolboStep", "QueryEditVolt", Q},
    {"IVarndelTolboStep", "QueryEditVoltOffset", Q},
    {"IVarndelTolboStep", "EditFuncBank", W},
    {"IVarndelTolboStep", "QueryEditFuncBank", A},
    {"IVarndelTolboStep", "EditImpReactive", W},
    {"IVarndelTolboStep", "QueryEditImpReactive", A},
    {"IVarndelTolboStep", "EditImpReal", W},
    {"IVarndelTolboStep", "QueryEditImpReal", A},
    {"IVarndelTolboStep", "EditJump", W},
    {"IVarndelTolboStep", "EditPhaseStop", W},
};

// DataType has a get_ row and no put_ row, so asking FindItemHook for "put_DataType" yields
// nothing, not NotImplemented.
constexpr HookRow kWaveformBankHooks[] = {
    {"IVarndelTolboWaveformBank", "ConfigureUserData", O},
    {"IVarndelTolboWaveformBank", "ConfigurePeakClip", W},
    {"IVarndelTolboWaveformBank", "QueryPeakClip", Q},
    {"IVarndelTolboWaveformBank", "ResetToSinusoid", W},
    {"IVarndelTolboWaveformBank", "ConfigureIECPClip", W},
    {"IVarndelTolboWaveformBank", "QueryIECPClip", Q},
    {"IVarndelTolboWaveformBank", "ConfigureDataPoint", W},
    {"IVarndelTolboWaveformBank", "QueryDataPoint", A},
    {"IVarndelTolboWaveformBank", "get_DataType", Q},
    {"IVarndelTolboWaveformBank", "QueryUserData", O},
};

// Pairs a class name with its rows. The span takes its length from the array, so adding a row to a
// table needs no change here.
struct ClassHooks {
  std::string_view className;
  std::span<const HookRow> hooks;
};

// These names have to match the kClassName of the item classes letter for letter, since the
// comparison respects case. A class spelled differently would look as if it had no slots.
constexpr ClassHooks kClasses[] = {
    {"VarndelTolboOutputPhase", kOutputPhaseHooks},
    {"VarndelTolboStep", kStepHooks},
    {"VarndelTolboWaveformBank", kWaveformBankHooks},
};

}  // namespace

// The result is a view of the constant table, not a copy, so a caller may hold on to it.
std::span<const HookRow> GetItemHooks(std::string_view className) {
  for (const ClassHooks& entry : kClasses)
    if (entry.className == className) return entry.hooks;
  // An empty span makes a loop over it run zero times, which is why FindItemHook needs no test of
  // its own for an unknown class.
  return {};
}

// A linear search in table order. For "VarndelTolboStep", "IVarndelTolboStep" and "EditVolt" it
// passes the seven rows before EditVolt and returns Write.
std::optional<HookDefault> FindItemHook(std::string_view className, std::string_view interfaceName,
                                        std::string_view member) {
  // Both names must match, because member names repeat within a class: get_Enabled occurs under
  // the output phase, impedance and current protection interfaces.
  for (const HookRow& row : GetItemHooks(className))
    if (row.interfaceName == interfaceName && row.member == member) return row.kind;
  // No value means that the class has no such row; a member that exists but is not implemented
  // returns a value holding NotImplemented.
  return std::nullopt;
}
