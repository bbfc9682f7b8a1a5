// VARIANT_BOOL tokens per member, and the class measurement group (no tokens).
#include "model/converter_select.h"
#include "model/enum_tables.h"

namespace {

using vatolbo_model::MemberRows;
using vatolbo_model::SelectConverter;
using BoolRow = CEnumCommandRow<int16_t>;
using BoolKey = MemberRows<int16_t>;

// The token shared by 1 and -1 reads back as -1: the later row wins.
constexpr BoolRow kPlain[] = {{1, {"1"}}, {-1, {"1"}}, {0, {"0"}}};
// On and off change places: 1 and -1 both send "0", and a reply of "0" reads back as -1, "1" as 0.
constexpr BoolRow kInverted[] = {{1, {"0"}}, {-1, {"0"}}, {0, {"1"}}};
// A reply of "EXT" reads as true (-1) and "LINE" as false. Tokens match byte for byte, so "ext" is
// not found.
constexpr BoolRow kSyncSource[] = {{1, {"EXT"}}, {-1, {"EXT"}}, {0, {"LINE"}}};

// The first row also serves an empty member key, so keep a plain member there. Only the kInverted
// and kSyncSource rows give tokens other than the default would; without its row such a member
// would silently use "1" and "0".
constexpr BoolKey kBoolKeys[] = {
    {"IVarndelTolboOutputPhases.VoltageExtInpVProgState", kPlain},
    {"IVarndelTolboOutputPhases.QueryVoltageExtInpVProgState", kPlain},
    {"IVarndelTolboOutputPhases.Enabled", kPlain},
    {"IVarndelTolboOutputPhases.SyncEnabled", kPlain},
    {"IVarndelTolboOutputPhases.VoltageProtectionLowerState", kPlain},
    {"IVarndelTolboOutputPhasesImpedance.Enabled", kPlain},
    {"IVarndelTolboOutputPhasesPhaseControl.OffEnabled", kPlain},
    {"IVarndelTolboOutputPhasesPhaseControl.OnEnabled", kInverted},
    {"IVarndelTolboOutputPhasesSoftStart.RiseEnabled", kPlain},
    {"IVarndelTolboOutputPhasesSoftStart.FallEnabled", kPlain},
    {"IVarndelTolboStep.EditPhaseStart", kPlain},
    {"IVarndelTolboStep.EditPhaseUOffset", kPlain},
    {"IVarndelTolboStep.EditPhaseUVDifference", kPlain},
    {"IVarndelTolboStep.EditPhaseUWDifference", kPlain},
    {"IVarndelTolboStep.EditJump", kPlain},
    {"IVarndelTolboStep.EditPhaseStop", kPlain},
    {"IVarndelTolboStep.EditImpState", kPlain},
    {"IVarndelTolboSimulation.T1PhaseState", kPlain},
    {"IVarndelTolboSimulation.T5CycleState", kPlain},
    {"IVarndelTolboSystemConfiguration.ACCouplingState", kPlain},
    {"IIviACPwrOutputPhase.Enabled", kPlain},
    {"IIviACPwrImpedance.Configure", kPlain},
    {"IIviACPwrImpedance.Enabled", kPlain},
    {"IIviACPwrCurrentProtection.Configure", kPlain},
    {"IIviACPwrCurrentProtection.Enabled", kPlain},
    {"IIviACPwrCurrentProtection.Tripped", kPlain},
    {"IIviACPwrVoltageProtection.Configure", kPlain},
    {"IIviACPwrVoltageProtection.UnderEnabled", kPlain},
    {"IIviACPwrExternalSync.Configure", kPlain},
    {"IIviACPwrExternalSync.Enabled", kPlain},
    {"IIviACPwrExternalSync.Locked", kSyncSource},
};

// Every other non-empty key.
constexpr BoolKey kBoolDefault[] = {{"", kPlain}};

// With no rows the vocabulary is empty: FindCommand gives null for every value and the longest
// token has length 0. The key is listed so that the member still gets a converter.
constexpr MemberRows<IviACPwrMeasurementGroupEnum> kMeasurementGroupKeys[] = {
    {"IIviACPwrOutputPhases.InitiateMeasurement", {}},
};

}  // namespace

// Never null: a key not in the list gets the plain default. Case is ignored, so
// "iiviacpwrexternalsync.locked" still finds EXT and LINE.
CEnumCommandConverter<int16_t>* GetVariantBoolConverter(std::string_view memberKey) {
  return SelectConverter<kBoolKeys>(memberKey, &vatolbo_model::ConverterBranch<kBoolDefault, 0>);
}

// There is no fallback here, so an unlisted key gives null and the caller must test for it; an
// empty key gives the one listed converter.
IEnumCommandConverter* GetIviACPwrMeasurementGroupConverter(std::string_view memberKey) {
  return SelectConverter<kMeasurementGroupKeys>(memberKey);
}
