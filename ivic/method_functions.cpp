// The driver method functions: one row each, the C signature, the family
// with its resolver and member, and the C arguments in the member's
// parameter order. OUT, ARRAY_OUT and TEXT_OUT name the C parameters the
// null-pointer texts quote ("Parameter Min is VI_NULL."); a selector is the
// first argument of an item family.
//
//   METHOD(ConfigureVoltageLevel, (ViSession Vi, ViConstString OutputPhaseName, ViReal64 VoltageLevel),
//          (AllItems<IviACPwrOutputPhaseItems, &IIviACPwrOutputPhase::put_VoltageLevel>),
//          OutputPhaseName, VoltageLevel)
#include "acpwr/interfaces.h"
#include "include/vatolbo.h"
#include "ivic/export_guard.h"
#include "ivic/item_resolvers.h"
#include "ivic/method_families.h"
#include "outputphase/interfaces.h"
#include "sequence/interfaces.h"
#include "sequence/simulation_interfaces.h"
#include "sequence/waveform_bank_interfaces.h"
#include "status/status_interfaces.h"
#include "status/system_interfaces.h"

// clang-format off
#define METHOD(Name, Params, Family, ...)                                                                    \
  ViStatus vatolbo_##Name Params {                                                                           \
    return SessionExport(Vi, [&] { return Family(Vi, "vatolbo_" #Name __VA_OPT__(,) __VA_ARGS__); });        \
  }
// Marks a scalar result pointer. CheckArguments tests these in row order and keeps the first
// failure, so with both Min and Max null in QueryReactivesMinMax the text names Min and the driver
// is never reached. Each mark fills one parameter of the member: QueryFrequencyRangeCapabilities
// passes Range and two marks for a three-parameter member, and a missing mark fails the arity
// assertion in Invoke. Rows with results use Direct or FirstItem; under AllItems every item would
// store through the same pointer, leaving only a later item's value.
#define OUT VATOLBO_OUT
// Groups the three C parameters of a returned array into one argument, since the arity assertion
// counts one argument or group per member parameter. Rows name only the array, and each signature
// spells the other two from it: Values goes with ValuesBufferSize and ValuesActualSize, so keep
// that pattern in a new row. FetchMeasurementArray thus has six C parameters, but after the
// session and the selector only MeasurementType and this group reach the member. Sizes are tested
// after the pointers of the whole row, so a null pointer is reported ahead of a bad size even when
// the size comes first.
#define ARRAY_OUT VATOLBO_ARRAY_OUT
// Groups a caller's array with its element count, which is named explicitly here because the
// signature has no buffer-size and actual-size pair: ConfigureUserData passes Block and BlockSize
// as the one argument its member takes besides the selector. That row runs under AllItems, where
// Invoke builds the converted arguments anew for each item, so a selector naming three banks
// converts the same block three times and sends it once to each, stopping at the first non-zero
// status. Banks handled before that point have already had their call.
#define ARRAY_IN VATOLBO_ARRAY_IN
// Groups a character buffer with its size. Unlike the array group there is no actual-size
// parameter in the signatures: GetStepName declares just NameBufferSize and Name, and the row
// passes Name alone. The pair counts as one argument, so Index and this group match the two
// parameters of get_Name. The text is written back by the Store step, which InvokeWith runs after
// the member has returned and which receives the status so far, so the write-back can take part in
// the status the caller sees.
#define TEXT_OUT VATOLBO_TEXT_OUT

using IPhases = IVarndelTolboOutputPhases;
using IImpedances = IVarndelTolboOutputPhasesImpedance;

extern "C" {

// Output impedance of all phases
METHOD(QueryReactives, (ViSession Vi, ViInt32 ReactivesBufferSize, ViReal64 Reactives[], ViInt32* ReactivesActualSize),
       (Direct<&IImpedances::QueryReactives>), ARRAY_OUT(Reactives))
METHOD(QueryReactivesMinMax, (ViSession Vi, ViReal64* Min, ViReal64* Max),
       (Direct<&IImpedances::QueryReactivesMinMax>), OUT(Min), OUT(Max))
METHOD(QueryReals, (ViSession Vi, ViInt32 RealsBufferSize, ViReal64 Reals[], ViInt32* RealsActualSize),
       (Direct<&IImpedances::QueryReals>), ARRAY_OUT(Reals))
METHOD(QueryRealsMinMax, (ViSession Vi, ViReal64* Min, ViReal64* Max),
       (Direct<&IImpedances::QueryRealsMinMax>), OUT(Min), OUT(Max))
METHOD(Reactives, (ViSession Vi, ViReal64 U, ViReal64 V, ViReal64 W), (Direct<&IImpedances::Reactives>), U, V, W)
METHOD(Reals,     (ViSession Vi, ViReal64 U, ViReal64 V, ViReal64 W), (Direct<&IImpedances::Reals>),     U, V, W)

// All phases
METHOD(ClearCurrentPeakHold,     (ViSession Vi), (Direct<&IPhases::ClearCurrentPeakHold>))
METHOD(ClearOutputProtection,    (ViSession Vi), (Direct<&IPhases::ClearOutputProtection>))
METHOD(ClearPeakVoltageHoldTime, (ViSession Vi), (Direct<&IPhases::ClearPeakVoltageHoldTime>))
METHOD(InitiateMeasurement2,     (ViSession Vi), (Direct<&IPhases::InitiateMeasurement>))
METHOD(InitiateProgram2,         (ViSession Vi), (Direct<&IPhases::InitiateProgram>))
METHOD(InitiateSimulation,       (ViSession Vi), (Direct<&IPhases::InitiateSimulation>))
METHOD(InitiateTransition,       (ViSession Vi), (Direct<&IPhases::InitiateTransition>))
METHOD(FetchTotal,   (ViSession Vi, ViInt32 MeasItem, ViReal64* Value), (Direct<&IPhases::FetchTotal>),   MeasItem, OUT(Value))
METHOD(MeasureTotal, (ViSession Vi, ViInt32 MeasItem, ViReal64* Value), (Direct<&IPhases::MeasureTotal>), MeasItem, OUT(Value))
METHOD(QueryCurrentLimitMinMax, (ViSession Vi, ViReal64* Min, ViReal64* Max),
       (Direct<&IPhases::QueryCurrentLimitMinMax>), OUT(Min), OUT(Max))
METHOD(QueryFrequencyMinMax,    (ViSession Vi, ViReal64* Min, ViReal64* Max),
       (Direct<&IPhases::QueryFrequencyMinMax>), OUT(Min), OUT(Max))
METHOD(QueryVoltageLevelMinMax, (ViSession Vi, ViReal64* Min, ViReal64* Max),
       (Direct<&IPhases::QueryVoltageLevelMinMax>), OUT(Min), OUT(Max))
METHOD(QueryVoltageExtInpExtDCAdjustGain,   (ViSession Vi, ViInt32 Channel, ViReal64* Gain),
       (Direct<&IPhases::QueryVoltageExtInpExtDCAdjustGain>), Channel, OUT(Gain))
METHOD(QueryVoltageExtInpExtDCAdjustOffset, (ViSession Vi, ViInt32 Channel, ViReal64* Offset),
       (Direct<&IPhases::QueryVoltageExtInpExtDCAdjustOffset>), Channel, OUT(Offset))
METHOD(QueryVoltageExtInpExtDCSignalPol,    (ViSession Vi, ViInt32 Channel, ViInt32* Polarity),
       (Direct<&IPhases::QueryVoltageExtInpExtDCSignalPol>), Channel, OUT(Polarity))
METHOD(QueryVoltageExtInpExtDCSignalSource, (ViSession Vi, ViInt32* Source),
       (Direct<&IPhases::QueryVoltageExtInpExtDCSignalSource>), OUT(Source))
METHOD(QueryVoltageExtInpVProgAdjGain,      (ViSession Vi, ViInt32 Channel, ViReal64* Gain),
       (Direct<&IPhases::QueryVoltageExtInpVProgAdjGain>), Channel, OUT(Gain))
METHOD(QueryVoltageExtInpVProgAdjOffset,    (ViSession Vi, ViInt32 Channel, ViReal64* Offset),
       (Direct<&IPhases::QueryVoltageExtInpVProgAdjOffset>), Channel, OUT(Offset))
METHOD(QueryVoltageExtInpVProgState,        (ViSession Vi, ViInt32 Channel, ViBoolean* On),
       (Direct<&IPhases::QueryVoltageExtInpVProgState>), Channel, OUT(On))
METHOD(VoltageExtInpExtDCAdjustGain,   (ViSession Vi, ViInt32 Channel, ViReal64 Gain),
       (Direct<&IPhases::VoltageExtInpExtDCAdjustGain>), Channel, Gain)
METHOD(VoltageExtInpExtDCAdjustOffset, (ViSession Vi, ViInt32 Channel, ViReal64 Offset),
       (Direct<&IPhases::VoltageExtInpExtDCAdjustOffset>), Channel, Offset)
METHOD(VoltageExtInpExtDCSignalPol,    (ViSession Vi, ViInt32 Channel, ViInt32 Polarity),
       (Direct<&IPhases::VoltageExtInpExtDCSignalPol>), Channel, Polarity)
METHOD(VoltageExtInpVProgAdjGain,      (ViSession Vi, ViInt32 Channel, ViReal64 Gain),
       (Direct<&IPhases::VoltageExtInpVProgAdjGain>), Channel, Gain)
METHOD(VoltageExtInpVProgAdjOffset,    (ViSession Vi, ViInt32 Channel, ViReal64 Offset),
       (Direct<&IPhases::VoltageExtInpVProgAdjOffset>), Channel, Offset)
METHOD(VoltageExtInpVProgState,        (ViSession Vi, ViInt32 Channel, ViBoolean On),
       (Direct<&IPhases::VoltageExtInpVProgState>), Channel, On)

// All phases, class-compliant
METHOD(ConfigureExternalSync, (ViSession Vi, ViBoolean Enabled, ViReal64 PhaseOffset),
       (Direct<&IIviACPwrExternalSync::Configure>), Enabled, PhaseOffset)
METHOD(ConfigureFrequency, (ViSession Vi, ViReal64 Frequency),
       (Direct<&IIviACPwrOutputPhases::put_Frequency>), Frequency)
METHOD(ConfigureFrequencyRange, (ViSession Vi, ViReal64 FrequencyRange),
       (Direct<&IIviACPwrOutputPhases::put_FrequencyRange>), FrequencyRange)
METHOD(GetOutputPhaseName, (ViSession Vi, ViInt32 Index, ViInt32 NameBufferSize, ViChar Name[]),
       (Direct<&IIviACPwrOutputPhases::get_Name>), Index, TEXT_OUT(Name))
METHOD(InitiateMeasurement, (ViSession Vi, ViInt32 Group),
       (Direct<&IIviACPwrOutputPhases::InitiateMeasurement>), Group)
METHOD(QueryFrequencyRangeCapabilities,
       (ViSession Vi, ViInt32 Range, ViReal64* MinFrequency, ViReal64* MaxFrequency),
       (Direct<&IIviACPwrOutputPhases::QueryFrequencyRangeCapabilities>), Range, OUT(MinFrequency), OUT(MaxFrequency))

// Output phases, class-compliant
METHOD(ConfigureCurrentLimit, (ViSession Vi, ViConstString OutputPhaseName, ViReal64 CurrentLimit),
       (AllItems<IviACPwrOutputPhaseItems, &IIviACPwrOutputPhase::put_CurrentLimit>), OutputPhaseName, CurrentLimit)
METHOD(ConfigureCurrentProtection,
       (ViSession Vi, ViConstString OutputPhaseName, ViBoolean Enabled, ViReal64 Threshold, ViReal64 Delay),
       (AllItems<IviACPwrCurrentProtectionItems, &IIviACPwrCurrentProtection::Configure>),
       OutputPhaseName, Enabled, Threshold, Delay)
METHOD(ConfigureOutputEnabled, (ViSession Vi, ViConstString OutputPhaseName, ViBoolean Enabled),
       (AllItems<IviACPwrOutputPhaseItems, &IIviACPwrOutputPhase::put_Enabled>), OutputPhaseName, Enabled)
METHOD(ConfigureOutputImpedance,
       (ViSession Vi, ViConstString OutputPhaseName, ViBoolean Enabled, ViReal64 ResistiveValue, ViReal64 InductiveValue),
       (AllItems<IviACPwrImpedanceItems, &IIviACPwrImpedance::Configure>),
       OutputPhaseName, Enabled, ResistiveValue, InductiveValue)
METHOD(ConfigureVoltageLevel, (ViSession Vi, ViConstString OutputPhaseName, ViReal64 VoltageLevel),
       (AllItems<IviACPwrOutputPhaseItems, &IIviACPwrOutputPhase::put_VoltageLevel>), OutputPhaseName, VoltageLevel)
METHOD(ConfigureVoltageProtection,
       (ViSession Vi, ViConstString OutputPhaseName, ViBoolean UnderEnabled, ViBoolean OverEnabled, ViReal64 UnderLimit,
        ViReal64 OverLimit),
       (AllItems<IviACPwrVoltageProtectionItems, &IIviACPwrVoltageProtection::Configure>),
       OutputPhaseName, UnderEnabled, OverEnabled, UnderLimit, OverLimit)
METHOD(ConfigureVoltageRange, (ViSession Vi, ViConstString OutputPhaseName, ViReal64 VoltageRange),
       (AllItems<IviACPwrOutputPhaseItems, &IIviACPwrOutputPhase::put_VoltageRange>), OutputPhaseName, VoltageRange)
METHOD(ResetCurrentProtection, (ViSession Vi, ViConstString OutputPhaseName),
       (AllItems<IviACPwrCurrentProtectionItems, &IIviACPwrCurrentProtection::Reset>), OutputPhaseName)
METHOD(ResetVoltageProtection, (ViSession Vi, ViConstString OutputPhaseName),
       (AllItems<IviACPwrVoltageProtectionItems, &IIviACPwrVoltageProtection::Reset>), OutputPhaseName)
METHOD(FetchMeasurement, (ViSession Vi, ViConstString OutputPhaseName, ViInt32 MeasurementType, ViReal64* Measurement),
       (FirstItem<IviACPwrOutputPhaseItems, &IIviACPwrOutputPhase::FetchMeasurement>),
       OutputPhaseName, MeasurementType, OUT(Measurement))
METHOD(FetchMeasurementArray,
       (ViSession Vi, ViConstString OutputPhaseName, ViInt32 MeasurementType, ViInt32 MeasurementBufferSize,
        ViReal64 Measurement[], ViInt32* MeasurementActualSize),
       (FirstItem<IviACPwrOutputPhaseItems, &IIviACPwrOutputPhase::FetchMeasurementArray>),
       OutputPhaseName, MeasurementType, ARRAY_OUT(Measurement))
METHOD(QueryCurrentProtectionTripped, (ViSession Vi, ViConstString OutputPhaseName, ViBoolean* Tripped),
       (FirstItem<IviACPwrCurrentProtectionItems, &IIviACPwrCurrentProtection::get_Tripped>),
       OutputPhaseName, OUT(Tripped))
METHOD(QueryOutputImpedanceCapabilities,
       (ViSession Vi, ViConstString OutputPhaseName, ViReal64* ResistiveMin, ViReal64* ResistiveMax,
        ViReal64* InductiveMin, ViReal64* InductiveMax),
       (FirstItem<IviACPwrImpedanceItems, &IIviACPwrImpedance::QueryCapabilities>),
       OutputPhaseName, OUT(ResistiveMin), OUT(ResistiveMax), OUT(InductiveMin), OUT(InductiveMax))
METHOD(QueryVoltageProtectionTripped, (ViSession Vi, ViConstString OutputPhaseName, ViBoolean* Tripped),
       (FirstItem<IviACPwrVoltageProtectionItems, &IIviACPwrVoltageProtection::get_Tripped>),
       OutputPhaseName, OUT(Tripped))
METHOD(QueryVoltageRangeCapabilities,
       (ViSession Vi, ViConstString OutputPhaseName, ViInt32 Range, ViConstString WaveformName, ViReal64* MinVoltage,
        ViReal64* MaxVoltage),
       (FirstItem<IviACPwrOutputPhaseItems, &IIviACPwrOutputPhase::QueryVoltageRangeCapabilities>),
       OutputPhaseName, Range, WaveformName, OUT(MinVoltage), OUT(MaxVoltage))

// Output phases, instrument-specific measurements
METHOD(Fetch,
       (ViSession Vi, ViConstString OutputPhaseName, ViInt32 MeasItem, ViInt32 ValuesBufferSize, ViReal64 Values[],
        ViInt32* ValuesActualSize),
       (FirstItem<VarndelTolboOutputPhaseItems, &IVarndelTolboOutputPhase::Fetch>), OutputPhaseName, MeasItem,
       ARRAY_OUT(Values))
METHOD(FetchArray,
       (ViSession Vi, ViConstString OutputPhaseName, ViInt32 HarmItem, ViInt32 ValuesBufferSize, ViReal64 Values[],
        ViInt32* ValuesActualSize),
       (FirstItem<VarndelTolboOutputPhaseItems, &IVarndelTolboOutputPhase::FetchArray>), OutputPhaseName, HarmItem,
       ARRAY_OUT(Values))
METHOD(Measure,
       (ViSession Vi, ViConstString OutputPhaseName, ViInt32 MeasItem, ViInt32 ValuesBufferSize, ViReal64 Values[],
        ViInt32* ValuesActualSize),
       (FirstItem<VarndelTolboOutputPhaseItems, &IVarndelTolboOutputPhase::Measure>), OutputPhaseName, MeasItem,
       ARRAY_OUT(Values))
METHOD(MeasureArray,
       (ViSession Vi, ViConstString OutputPhaseName, ViInt32 HarmItem, ViInt32 ValuesBufferSize, ViReal64 Values[],
        ViInt32* ValuesActualSize),
       (FirstItem<VarndelTolboOutputPhaseItems, &IVarndelTolboOutputPhase::MeasureArray>), OutputPhaseName, HarmItem,
       ARRAY_OUT(Values))

// Program
METHOD(Clear,           (ViSession Vi), (Direct<&IVarndelTolboProgram::Clear>))
METHOD(InitiateProgram, (ViSession Vi), (Direct<&IVarndelTolboProgram::InitiateProgram>))
METHOD(QueryExecutionState,
       (ViSession Vi, ViInt32* State, ViReal64* ElapsedStepTime, ViInt32* RepetitionNumber, ViInt32* StepNumber),
       (Direct<&IVarndelTolboProgram::QueryExecutionState>),
       OUT(State), OUT(ElapsedStepTime), OUT(RepetitionNumber), OUT(StepNumber))
METHOD(GetStepName, (ViSession Vi, ViInt32 Index, ViInt32 NameBufferSize, ViChar Name[]),
       (Direct<&IVarndelTolboSteps::get_Name>), Index, TEXT_OUT(Name))

// Steps
METHOD(EditFuncBank, (ViSession Vi, ViConstString StepName, ViInt16 Bank, ViInt32 Phase),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditFuncBank>), StepName, Bank, Phase)
METHOD(EditImpReactive, (ViSession Vi, ViConstString StepName, ViReal64 Reactance, ViInt32 Phase),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditImpReactive>), StepName, Reactance, Phase)
METHOD(EditImpReal, (ViSession Vi, ViConstString StepName, ViReal64 Real, ViInt32 Phase),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditImpReal>), StepName, Real, Phase)
METHOD(EditJump, (ViSession Vi, ViConstString StepName, ViBoolean Enable, ViInt16 JumpStep, ViInt32 Count),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditJump>), StepName, Enable, JumpStep, Count)
METHOD(EditPhaseRamp, (ViSession Vi, ViConstString StepName, ViInt32 PhaseU, ViInt32 PhaseV, ViInt32 PhaseW),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditPhaseRamp>), StepName, PhaseU, PhaseV, PhaseW)
METHOD(EditPhaseStart,
       (ViSession Vi, ViConstString StepName, ViBoolean Enable, ViReal64 Phase, ViBoolean RapidChange),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditPhaseStart>), StepName, Enable, Phase, RapidChange)
METHOD(EditPhaseStop, (ViSession Vi, ViConstString StepName, ViBoolean Enable, ViReal64 Phase),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditPhaseStop>), StepName, Enable, Phase)
METHOD(EditPhaseUOffset, (ViSession Vi, ViConstString StepName, ViBoolean Enabled, ViReal64 Phase),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditPhaseUOffset>), StepName, Enabled, Phase)
METHOD(EditPhaseUVDifference, (ViSession Vi, ViConstString StepName, ViBoolean Enabled, ViReal64 Phase),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditPhaseUVDifference>), StepName, Enabled, Phase)
METHOD(EditPhaseUWDifference, (ViSession Vi, ViConstString StepName, ViBoolean Enabled, ViReal64 Phase),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditPhaseUWDifference>), StepName, Enabled, Phase)
METHOD(EditVolt, (ViSession Vi, ViConstString StepName, ViReal64 Volt, ViInt32 Phase),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditVolt>), StepName, Volt, Phase)
METHOD(EditVoltOffset, (ViSession Vi, ViConstString StepName, ViReal64 Volt, ViInt32 Phase),
       (AllItems<VarndelTolboStepItems, &IVarndelTolboStep::EditVoltOffset>), StepName, Volt, Phase)
METHOD(QueryEditFuncBank, (ViSession Vi, ViConstString StepName, ViInt32 Phase, ViInt16* Bank),
       (FirstItem<VarndelTolboStepItems, &IVarndelTolboStep::QueryEditFuncBank>), StepName, Phase, OUT(Bank))
METHOD(QueryEditImpReactive, (ViSession Vi, ViConstString StepName, ViInt32 Phase, ViReal64* Reactance),
       (FirstItem<VarndelTolboStepItems, &IVarndelTolboStep::QueryEditImpReactive>), StepName, Phase, OUT(Reactance))
METHOD(QueryEditImpReal, (ViSession Vi, ViConstString StepName, ViInt32 Phase, ViReal64* Real),
       (FirstItem<VarndelTolboStepItems, &IVarndelTolboStep::QueryEditImpReal>), StepName, Phase, OUT(Real))
METHOD(QueryEditJump, (ViSession Vi, ViConstString StepName, ViBoolean* Enable, ViInt64* JumpStep, ViInt64* Count),
       (FirstItem<VarndelTolboStepItems, &IVarndelTolboStep::QueryEditJump>),
       StepName, OUT(Enable), OUT(JumpStep), OUT(Count))
METHOD(QueryEditPhaseRamp,
       (ViSession Vi, ViConstString StepName, ViInt32 RampBufferSize, ViInt32 Ramp[], ViInt32* RampActualSize),
       (FirstItem<VarndelTolboStepItems, &IVarndelTolboStep::QueryEditPhaseRamp>), StepName, ARRAY_OUT(Ramp))
METHOD(QueryEditVolt, (ViSession Vi, ViConstString StepName, ViReal64* Volt),
       (FirstItem<VarndelTolboStepItems, &IVarndelTolboStep::QueryEditVolt>), StepName, OUT(Volt))
METHOD(QueryEditVoltOffset, (ViSession Vi, ViConstString StepName, ViReal64* Volt),
       (FirstItem<VarndelTolboStepItems, &IVarndelTolboStep::QueryEditVoltOffset>), StepName, OUT(Volt))

// Line abnormality simulation and trigger
METHOD(Initiate, (ViSession Vi), (Direct<&IVarndelTolboSimulation::Initiate>))
METHOD(QueryExecutionState2, (ViSession Vi, ViInt32* State, ViInt32* Loop),
       (Direct<&IVarndelTolboSimulation::QueryExecutionState>), OUT(State), OUT(Loop))
METHOD(Abort,               (ViSession Vi), (Direct<&IVarndelTolboTrigger::Abort>))
METHOD(Initiate2,           (ViSession Vi, ViInt32 SequenceGroup), (Direct<&IVarndelTolboTrigger::Initiate>),
       SequenceGroup)
METHOD(SendSoftwareTrigger, (ViSession Vi), (Direct<&IVarndelTolboTrigger::SendSoftwareTrigger>))
// Waveform banks
using IBank = IVarndelTolboWaveformBank;
// Asks the bank collection rather than a single bank, hence Direct and the plural interface
// instead of the IBank alias used by the rows below. Index is an ordinary member argument here,
// not a selector, so no resolver runs and the refusal for a selector that names nothing cannot
// occur; an index the driver does not accept shows up only through the status of the member call.
// The output buffer is checked first, then the interface is fetched from the session, and a
// failure in either returns before get_Name is called.
METHOD(GetWaveformBankName, (ViSession Vi, ViInt32 Index, ViInt32 NameBufferSize, ViChar Name[]),
       (Direct<&IVarndelTolboWaveformBanks::get_Name>), Index, TEXT_OUT(Name))
METHOD(ConfigureDataPoint, (ViSession Vi, ViConstString WaveformBankName, ViInt16 Point, ViInt16 Data),
       (AllItems<VarndelTolboWaveformBankItems, &IBank::ConfigureDataPoint>), WaveformBankName, Point, Data)
METHOD(ConfigureIECPClip, (ViSession Vi, ViConstString WaveformBankName, ViReal64 PClip),
       (AllItems<VarndelTolboWaveformBankItems, &IBank::ConfigureIECPClip>), WaveformBankName, PClip)
METHOD(ConfigurePeakClip, (ViSession Vi, ViConstString WaveformBankName, ViReal64 CrestFactor),
       (AllItems<VarndelTolboWaveformBankItems, &IBank::ConfigurePeakClip>), WaveformBankName, CrestFactor)
METHOD(ConfigureUserData, (ViSession Vi, ViConstString WaveformBankName, ViInt32 BlockSize, ViInt16 Block[]),
       (AllItems<VarndelTolboWaveformBankItems, &IBank::ConfigureUserData>), WaveformBankName,
       ARRAY_IN(Block, BlockSize))
METHOD(ResetToSinusoid, (ViSession Vi, ViConstString WaveformBankName),
       (AllItems<VarndelTolboWaveformBankItems, &IBank::ResetToSinusoid>), WaveformBankName)
METHOD(QueryDataPoint, (ViSession Vi, ViConstString WaveformBankName, ViReal64 Point, ViReal64* Data),
       (FirstItem<VarndelTolboWaveformBankItems, &IBank::QueryDataPoint>), WaveformBankName, Point, OUT(Data))
METHOD(QueryIECPClip, (ViSession Vi, ViConstString WaveformBankName, ViReal64* PClip),
       (FirstItem<VarndelTolboWaveformBankItems, &IBank::QueryIECPClip>), WaveformBankName, OUT(PClip))
METHOD(QueryPeakClip, (ViSession Vi, ViConstString WaveformBankName, ViReal64* CrestFactor),
       (FirstItem<VarndelTolboWaveformBankItems, &IBank::QueryPeakClip>), WaveformBankName, OUT(CrestFactor))
METHOD(QueryUserData,
       (ViSession Vi, ViConstString WaveformBankName, ViInt32 BlockBufferSize, ViInt16 Block[],
        ViInt32* BlockActualSize),
       (FirstItem<VarndelTolboWaveformBankItems, &IBank::QueryUserData>), WaveformBankName, ARRAY_OUT(Block))

// Status and system
METHOD(Clear2,       (ViSession Vi), (Direct<&IVarndelTolboStatus::Clear>))
METHOD(Preset,       (ViSession Vi), (Direct<&IVarndelTolboStatus::Preset>))
METHOD(ChangeWiring, (ViSession Vi, ViInt32 Wiring), (Direct<&IVarndelTolboSystemConfiguration::ChangeWiring>), Wiring)

}  // extern "C"
// clang-format on
