// From an enum type name, as a format names it in braces, to its table function.
#include "platform/ascii.h"
#include "model/enum_tables.h"
#include "model/model_vocabulary.h"

namespace {

// Prefix and stem are kept apart so that NamesType can accept a name with or without the prefix.
// The table pointer is called only once a row has matched, with the member key passed through
// unchanged.
struct EnumTypeRow {
  std::string_view prefix;
  std::string_view stem;
  IEnumCommandConverter* (*table)(std::string_view memberKey);
};

constexpr std::string_view kDriverPrefix = "VarndelTolbo";

// Stems may begin alike, such as MeasItem and MeasItemTotal, because NamesType also checks what
// follows the stem. The order of the rows therefore does not decide which of the two is found.
constexpr EnumTypeRow kEnumTypes[] = {
    {kDriverPrefix, "Channel", &GetVarndelTolboChannelConverter},
    {kDriverPrefix, "CurrentLimitBehavior", &GetVarndelTolboCurrentLimitBehaviorConverter},
    {kDriverPrefix, "FunctionMode", &GetVarndelTolboFunctionModeConverter},
    {kDriverPrefix, "HarmItem", &GetVarndelTolboHarmItemConverter},
    {kDriverPrefix, "MeasItem", &GetVarndelTolboMeasItemConverter},
    {kDriverPrefix, "MeasItemTotal", &GetVarndelTolboMeasItemTotalConverter},
    {kDriverPrefix, "Phase", &GetVarndelTolboPhaseConverter},
    {kDriverPrefix, "Polarity", &GetVarndelTolboPolarityConverter},
    {kDriverPrefix, "ProgramState", &GetVarndelTolboProgramStateConverter},
    {kDriverPrefix, "Ramp", &GetVarndelTolboRampConverter},
    {kDriverPrefix, "ResponseSpeed", &GetVarndelTolboResponseSpeedConverter},
    {kDriverPrefix, "SignalSource", &GetVarndelTolboSignalSourceConverter},
    {kDriverPrefix, "SimulationState", &GetVarndelTolboSimulationStateConverter},
    {kDriverPrefix, "SoftSensTarget", &GetVarndelTolboSoftSensTargetConverter},
    {kDriverPrefix, "SoftTerminal", &GetVarndelTolboSoftTerminalConverter},
    {kDriverPrefix, "SyncMode", &GetVarndelTolboSyncModeConverter},
    {kDriverPrefix, "TriggerSequenceGourp", &GetVarndelTolboTriggerSequenceGourpConverter},
    {kDriverPrefix, "TriggerSource", &GetVarndelTolboTriggerSourceConverter},
    {kDriverPrefix, "VoltageCompMode", &GetVarndelTolboVoltageCompModeConverter},
    {kDriverPrefix, "VoltageTerminalMode", &GetVarndelTolboVoltageTerminalModeConverter},
    {kDriverPrefix, "VprogramMap", &GetVarndelTolboVprogramMapConverter},
    {kDriverPrefix, "WaveformType", &GetVarndelTolboWaveformTypeConverter},
    {"IviACPwr", "MeasurementGroup", &GetIviACPwrMeasurementGroupConverter},
};

// The four accepted forms: stem, prefix+stem+"Enum", prefix+stem, stem+"Enum".
bool NamesType(std::string_view name, const EnumTypeRow& row) {
  // The empty prefix is tried first. "VarndelTolboRampEnum" fails that pass because it does not
  // start with "Ramp"; the second pass strips the prefix, finds the stem and is left with "Enum".
  for (std::string_view prefix : {std::string_view{}, row.prefix}) {
    if (!ascii::StartsWithNoCase(name, prefix)) continue;
    // The prefix test above guarantees that the name is at least this long, so substr cannot
    // throw.
    const std::string_view rest = name.substr(prefix.size());
    if (!ascii::StartsWithNoCase(rest, row.stem)) continue;
    const std::string_view suffix = rest.substr(row.stem.size());
    // The whole remainder must fit: "MeasItemTotal" tried against the stem "MeasItem" leaves
    // "Total" and is refused.
    if (suffix.empty() || ascii::EqualsNoCase(suffix, "Enum")) return true;
  }
  return false;
}

}  // namespace

IEnumCommandConverter* GetEnumCommandConverter(std::string_view typeName, std::string_view memberKey) {
  // The boolean type has no row in kEnumTypes, so it is answered first, by its full name alone.
  if (ascii::EqualsNoCase(typeName, "VARIANT_BOOL")) return GetVariantBoolConverter(memberKey);
  // The first matching row settles the answer, even when its table function returns null for this
  // member key.
  for (const EnumTypeRow& row : kEnumTypes)
    if (NamesType(typeName, row)) return row.table(memberKey);
  return nullptr;
}
