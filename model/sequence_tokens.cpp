// Tokens of the enum types used by the sequence, simulation, trigger,
// waveform-bank and system-configuration members.
#include "model/converter_select.h"
#include "model/enum_tables.h"

namespace {

using vatolbo_model::MemberRows;
using vatolbo_model::SelectConverter;

// Each step member gets the phase in the form its command needs, so that the
// command ends in the channel list "(@1)" to "(@3)".
constexpr CEnumCommandRow<VarndelTolboPhaseEnum> kPhaseNumberRows[] = {
    {VarndelTolboPhaseU, {"1"}},
    {VarndelTolboPhaseV, {"2"}},
    {VarndelTolboPhaseW, {"3"}},
};
// Parentheses and "@" are part of the token here, so the command text around it must not add them
// again.
constexpr CEnumCommandRow<VarndelTolboPhaseEnum> kPhaseListRows[] = {
    {VarndelTolboPhaseU, {"(@1)"}},
    {VarndelTolboPhaseV, {"(@2)"}},
    {VarndelTolboPhaseW, {"(@3)"}},
};
// The comma belongs to the token as well, so the command text in front of it must end without one,
// or two would be sent.
constexpr CEnumCommandRow<VarndelTolboPhaseEnum> kPhaseCommaListRows[] = {
    {VarndelTolboPhaseU, {",(@1)"}},
    {VarndelTolboPhaseV, {",(@2)"}},
    {VarndelTolboPhaseW, {",(@3)"}},
};
// The member key, not the enum value alone, decides the text: phase V becomes "2" for EditVolt,
// "(@2)" for EditFuncBank and ",(@2)" for EditImpReactive. Row tables are shared, so changing
// kPhaseNumberRows touches four members at once; a member that needs another form should be
// pointed at other rows.
constexpr MemberRows<VarndelTolboPhaseEnum> kPhaseKeys[] = {
    {"IVarndelTolboStep.EditVolt", kPhaseNumberRows},
    {"IVarndelTolboStep.EditVoltOffset", kPhaseNumberRows},
    {"IVarndelTolboStep.EditFuncBank", kPhaseListRows},
    {"IVarndelTolboStep.QueryEditFuncBank", kPhaseNumberRows},
    {"IVarndelTolboStep.EditImpReactive", kPhaseCommaListRows},
    {"IVarndelTolboStep.QueryEditImpReactive", kPhaseNumberRows},
    {"IVarndelTolboStep.EditImpReal", kPhaseCommaListRows},
    {"IVarndelTolboStep.QueryEditImpReal", kPhaseCommaListRows},
};

constexpr CEnumCommandRow<VarndelTolboRampEnum> kRampRows[] = {
    {VarndelTolboRampOff, {"OFF"}},
    {VarndelTolboRampLeading, {"LEAD"}},
    {VarndelTolboRampLagging, {"LAG"}},
};
// The member that sets the ramp and the one that queries it name the same rows, so a ramp mode has
// one spelling in both.
constexpr MemberRows<VarndelTolboRampEnum> kRampKeys[] = {
    {"IVarndelTolboStep.EditPhaseRamp", kRampRows},
    {"IVarndelTolboStep.QueryEditPhaseRamp", kRampRows},
};

// "PAUS" and "CONT" are shortened forms, unlike the enum names; the text in the braces is the
// token itself.
constexpr CEnumCommandRow<VarndelTolboProgramStateEnum> kProgramStateRows[] = {
    {VarndelTolboProgramStateStop, {"STOP"}},
    {VarndelTolboProgramStateRun, {"RUN"}},
    {VarndelTolboProgramStatePause, {"PAUS"}},
    {VarndelTolboProgramStateContinue, {"CONT"}},
};
// A key is the interface, a dot and the member.
constexpr MemberRows<VarndelTolboProgramStateEnum> kProgramStateKeys[] = {
    {"IVarndelTolboProgram.State", kProgramStateRows},
};

constexpr CEnumCommandRow<VarndelTolboSimulationStateEnum> kSimulationStateRows[] = {
    {VarndelTolboSimulationStateStop, {"STOP"}},
    {VarndelTolboSimulationStateRun, {"RUN"}},
};
// Simulation has its own rows although "STOP" and "RUN" also occur for the program state: the enum
// type differs, and there is no pause or continue here.
constexpr MemberRows<VarndelTolboSimulationStateEnum> kSimulationStateKeys[] = {
    {"IVarndelTolboSimulation.ExecuteState", kSimulationStateRows},
};

// The value 2 has no row.
constexpr CEnumCommandRow<VarndelTolboTriggerSequenceGourpEnum> kTriggerSequenceGourpRows[] = {
    {VarndelTolboTriggerSequenceGourpTransient, {"TRAN"}},
    {VarndelTolboTriggerSequenceGourpAcquire, {"ACQ"}},
    {VarndelTolboTriggerSequenceGourpSimulation, {"SIM"}},
    {VarndelTolboTriggerSequenceGourpProgram, {"PROG"}},
};
constexpr MemberRows<VarndelTolboTriggerSequenceGourpEnum> kTriggerSequenceGourpKeys[] = {
    {"IVarndelTolboTrigger.Initiate", kTriggerSequenceGourpRows},
};

constexpr CEnumCommandRow<VarndelTolboWaveformTypeEnum> kWaveformTypeRows[] = {
    {VarndelTolboWaveformTypeSinusoid, {"SIN"}},
    {VarndelTolboWaveformTypeClip, {"CLIP"}},
    {VarndelTolboWaveformTypeIECPclip, {"IECP"}},
    {VarndelTolboWaveformTypeArbitary, {"ARB"}},
};
// A property is keyed by its bare name. The hook table lists this one as "get_DataType", but a key
// with that prefix would not match this row.
constexpr MemberRows<VarndelTolboWaveformTypeEnum> kWaveformTypeKeys[] = {
    {"IVarndelTolboWaveformBank.DataType", kWaveformTypeRows},
};

constexpr CEnumCommandRow<VarndelTolboVoltageTerminalModeEnum> kVoltageTerminalModeRows[] = {
    {VarndelTolboVoltageTerminalModeOTerm, {"OTERM"}},
    {VarndelTolboVoltageTerminalModeSTerm, {"STERM"}},
};
constexpr MemberRows<VarndelTolboVoltageTerminalModeEnum> kVoltageTerminalModeKeys[] = {
    {"IVarndelTolboSystemConfiguration.AdjustVoltageTerminalMode", kVoltageTerminalModeRows},
};

}  // namespace

// The key table is a template argument, fixed at compile time, and memberKey is the run-time
// input. It matters most here, because the phase is the one enum in these tables with several
// token forms.
IEnumCommandConverter* GetVarndelTolboPhaseConverter(std::string_view memberKey) {
  return SelectConverter<kPhaseKeys>(memberKey);
}
// The remaining getters follow the same pattern with one set of rows each, so here the key tells
// which members have tokens, not which form they take.
IEnumCommandConverter* GetVarndelTolboRampConverter(std::string_view memberKey) {
  return SelectConverter<kRampKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboProgramStateConverter(std::string_view memberKey) {
  return SelectConverter<kProgramStateKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboSimulationStateConverter(std::string_view memberKey) {
  return SelectConverter<kSimulationStateKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboTriggerSequenceGourpConverter(std::string_view memberKey) {
  return SelectConverter<kTriggerSequenceGourpKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboWaveformTypeConverter(std::string_view memberKey) {
  return SelectConverter<kWaveformTypeKeys>(memberKey);
}
IEnumCommandConverter* GetVarndelTolboVoltageTerminalModeConverter(std::string_view memberKey) {
  return SelectConverter<kVoltageTerminalModeKeys>(memberKey);
}
