// The resolvers of the C API, one row each: the collection a selector's
// names are looked up in and the interface the caller wants of each item.
// Every output-phase resolver asks the same collection, whatever interface
// it keeps.
#pragma once

#include "acpwr/interfaces.h"
#include "ivic/item_resolver.h"
#include "outputphase/interfaces.h"
#include "sequence/interfaces.h"
#include "sequence/waveform_bank_interfaces.h"

// The output-phase collection's item lookup: every output-phase resolver
// asks the class-compliant collection and queries the item it answers for
// the interface the caller wants.
inline constexpr auto kOutputPhaseItem = &IIviACPwrOutputPhases::get_Item;

template <class Kept>
using OutputPhaseItems = ItemResolver<RepCap::OutputPhase, kOutputPhaseItem, Kept>;

using IviACPwrOutputPhaseItems = OutputPhaseItems<IIviACPwrOutputPhase>;
using IviACPwrCurrentProtectionItems = OutputPhaseItems<IIviACPwrCurrentProtection>;
using IviACPwrDCGenerationItems = OutputPhaseItems<IIviACPwrDCGeneration>;
using IviACPwrImpedanceItems = OutputPhaseItems<IIviACPwrImpedance>;
using IviACPwrVoltageProtectionItems = OutputPhaseItems<IIviACPwrVoltageProtection>;
using VarndelTolboOutputPhaseItems = OutputPhaseItems<IVarndelTolboOutputPhase>;
using VarndelTolboOutputPhaseStatusOperationItems = OutputPhaseItems<IVarndelTolboOutputPhaseStatusOperation>;
using VarndelTolboOutputPhaseStatusQuestionableItems = OutputPhaseItems<IVarndelTolboOutputPhaseStatusQuestionable>;

using VarndelTolboStepItems = ItemResolver<RepCap::Step, &IVarndelTolboSteps::get_Item>;
using VarndelTolboWaveformBankItems =
    ItemResolver<RepCap::WaveformBank, &IVarndelTolboWaveformBanks::get_Item>;
