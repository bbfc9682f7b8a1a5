// From an enum type name, as a format names it in braces, to its table function.
#include "model/ascii_text.h"
#include "model/enum_tables.h"

namespace {

using vatolbo_model::EqualsNoCase;

struct EnumTypeRow {
  std::string_view prefix;
  std::string_view stem;
  IEnumCommandConverter* (*table)(std::string_view memberKey);
};

constexpr std::string_view kDriverPrefix = "VarndelTolbo";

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
  constexpr std::string_view kSuffix = "Enum";
  for (std::string_view prefix : {std::string_view{}, row.prefix}) {
    if (name.size() < prefix.size() || !EqualsNoCase(name.substr(0, prefix.size()), prefix)) continue;
    std::string_view rest = name.substr(prefix.size());
    if (EqualsNoCase(rest, row.stem)) return true;
    if (rest.size() == row.stem.size() + kSuffix.size() && EqualsNoCase(rest.substr(0, row.stem.size()), row.stem) &&
        EqualsNoCase(rest.substr(row.stem.size()), kSuffix))
      return true;
  }
  return false;
}

}  // namespace

IEnumCommandConverter* GetEnumCommandConverter(std::string_view typeName, std::string_view memberKey) {
  if (EqualsNoCase(typeName, "VARIANT_BOOL")) return GetVariantBoolConverter(memberKey);
  for (const EnumTypeRow& row : kEnumTypes)
    if (NamesType(typeName, row)) return row.table(memberKey);
  return nullptr;
}
