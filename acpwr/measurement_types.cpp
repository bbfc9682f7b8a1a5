/*
 * Two constant tables translate class measurement numbers into instrument items, and each lookup
 * walks its table from the front until a number matches. The lookups differ on a miss: the
 * single-value one returns an empty optional that the caller has to test, while the harmonics one
 * falls back to a default item. Neither keeps state, so calls may come in any order.
 */
#include "acpwr/measurement_types.h"

#include <array>
#include <cstdint>

namespace {

struct TypeToItem {
  int32_t type;
  VarndelTolboMeasItemEnum item;
};

// Rows are matched by their number and not by their position, so gaps are allowed: the row at
// index 11 holds type 12.
constexpr std::array kMeasItems{
    TypeToItem{0, VarndelTolboMeasItemVoltageAC},
    TypeToItem{1, VarndelTolboMeasItemCurrentAC},
    TypeToItem{2, VarndelTolboMeasItemFrequencey},
    TypeToItem{3, VarndelTolboMeasItemVoltageDC},
    TypeToItem{4, VarndelTolboMeasItemCurrentDC},
    TypeToItem{5, VarndelTolboMeasItemPowerACPowerFactor},
    TypeToItem{6, VarndelTolboMeasItemCurrentCrestfactor},
    TypeToItem{7, VarndelTolboMeasItemCurrentAmplitudeMax},
    TypeToItem{8, VarndelTolboMeasItemPowerACApparent},
    TypeToItem{9, VarndelTolboMeasItemPowerACReal},
    TypeToItem{10, VarndelTolboMeasItemPowerDC},
    TypeToItem{12, VarndelTolboMeasItemLTLVoltageAC},
    TypeToItem{15, VarndelTolboMeasItemCurrentHarmonicTHD},
    TypeToItem{18, VarndelTolboMeasItemVoltageHarmonicTHD},
};

struct TypeToHarmonics {
  int32_t type;
  VarndelTolboHarmItemEnum item;
};

constexpr std::array kHarmItems{
    TypeToHarmonics{0, VarndelTolboHarmItemCurrentPhase},
    TypeToHarmonics{3, VarndelTolboHarmItemVoltagePhase},
    TypeToHarmonics{4, VarndelTolboHarmItemVoltageAmplitude},
};

}  // namespace

std::optional<VarndelTolboMeasItemEnum> MeasItemOfType(IviACPwrMeasurementTypeEnum type) {
  for (const TypeToItem& row : kMeasItems)
    if (row.type == type) return row.item;
  return std::nullopt;
}

VarndelTolboHarmItemEnum HarmItemOfType(IviACPwrMeasurementTypeArrayEnum type) {
  for (const TypeToHarmonics& row : kHarmItems)
    if (row.type == type) return row.item;
  // Type 1, for example, matches no row and ends here.
  return VarndelTolboHarmItemCurrentAmplitude;
}
