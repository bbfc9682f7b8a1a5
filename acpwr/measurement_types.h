// The class's measurement types as the instrument's measurement items.
#pragma once

#include <optional>

#include "model/enums.h"

// The single-value item of a measurement type; none for a type the
// instrument has no item for (11, 13, 14, 16, 17 and anything outside 0 to
// 18).
std::optional<VarndelTolboMeasItemEnum> MeasItemOfType(IviACPwrMeasurementTypeEnum type);

// The harmonics array of a measurement type: current phases (0), voltage
// phases (3), voltage amplitudes (4), current amplitudes for every other
// value.
VarndelTolboHarmItemEnum HarmItemOfType(IviACPwrMeasurementTypeArrayEnum type);
