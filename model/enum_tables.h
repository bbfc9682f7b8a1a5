// Table functions of the command vocabulary: each returns the converter of
// one enum type for the member key of the running call (interface name, a
// dot, member name), or null when that member does not use the type. An
// empty key chooses the type's first listed member.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/enum_converter.h"
#include "model/enums.h"
#include "model/model_vocabulary.h"

// Never null: a key without rows of its own gets the plain "1"/"0" rows.
CEnumCommandConverter<int16_t>* GetVariantBoolConverter(std::string_view memberKey);
IEnumCommandConverter* GetIviACPwrMeasurementGroupConverter(std::string_view memberKey);

IEnumCommandConverter* GetVarndelTolboMeasItemConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboHarmItemConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboMeasItemTotalConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboCurrentLimitBehaviorConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboResponseSpeedConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboVoltageCompModeConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboSoftSensTargetConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboSoftTerminalConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboSyncModeConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboTriggerSourceConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboChannelConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboSignalSourceConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboFunctionModeConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboVprogramMapConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboPolarityConverter(std::string_view memberKey);

IEnumCommandConverter* GetVarndelTolboPhaseConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboRampConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboProgramStateConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboSimulationStateConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboTriggerSequenceGourpConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboWaveformTypeConverter(std::string_view memberKey);
IEnumCommandConverter* GetVarndelTolboVoltageTerminalModeConverter(std::string_view memberKey);

// GetEnumCommandConverter, the dispatch from an enum type name, is declared
// with the model table's questions.
