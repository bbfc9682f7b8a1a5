// Every attribute of the C API is one row here: its id (the header's
// VATOLBO_ATTR_ name), the COM value, the interface and property it reaches
// and the access (RW, RO or WO). A row compiles only when the interface's
// accessors exist and carry that value. A property of the items a selector
// names adds its resolver (ivic/item_resolver.h):
//
//   ITEM(VOLTAGE_LEVEL2, R8, VarndelTolboOutputPhaseItems, IVarndelTolboOutputPhase, VoltageLevel, RW),
#include "ivic/attribute_rows.h"

#include <algorithm>
#include <array>

#include "acpwr/interfaces.h"
#include "core/ivi_interfaces.h"
#include "ivic/attribute_builders.h"
#include "ivic/inherent_strings.h"
#include "ivic/item_resolvers.h"
#include "outputphase/interfaces.h"
#include "sequence/interfaces.h"
#include "sequence/simulation_interfaces.h"
#include "sequence/waveform_bank_interfaces.h"
#include "status/status_interfaces.h"
#include "status/system_interfaces.h"

namespace {

// clang-format off
#define ROOT(Id, Value, I, P, Access) \
  RootAttribute<I, ComValue::Value, VATOLBO_ATTR_ACCESS_##Access(I, P)>(VATOLBO_ATTR_##Id, #I, #P)
#define ROOT_LATE_VALUE_TEST(Id, Value, I, P, Access) \
  RootAttributeLateValueTest<I, ComValue::Value, VATOLBO_ATTR_ACCESS_##Access(I, P)>(VATOLBO_ATTR_##Id, #I, #P)
// Has no Access argument, because RO is written into the expansion: a row made with this macro
// cannot ask for a setter. Value is still chosen per row, and both rows that use the macro pass
// I4. SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, for example, becomes
// RootAttributeNoSessionNeeded<IIviDriverIdentity, ComValue::I4,
// VATOLBO_ATTR_ACCESS_RO(IIviDriverIdentity, SpecificationMajorVersion)>, called with the pasted
// id and the two names as strings.
#define ROOT_NO_SESSION_NEEDED(Id, Value, I, P) \
  RootAttributeNoSessionNeeded<I, ComValue::Value, VATOLBO_ATTR_ACCESS_RO(I, P)>(VATOLBO_ATTR_##Id, #I, #P)
// Takes neither a COM value nor an access, since the builder gets the property's getter itself as
// a template argument. The pasted get_ prefix means P must be spelled as in the interface:
// INSTRUMENT_MODEL gives InherentStringAttribute<GetInstrumentModelImpl, IIviDriverIdentity,
// &IIviDriverIdentity::get_InstrumentModel>, and a misspelt property stops the build. Nothing in
// the macro ties Body to P, so check by eye that the two belong together when adding a row.
// SPECIFIC_DRIVER_PREFIX names no interface property, which is why its row calls the builder
// directly with the body alone.
#define INHERENT_TEXT(Id, Body, I, P) InherentStringAttribute<Body, I, &I::get_##P>(VATOLBO_ATTR_##Id, #I, #P)
#define ITEM(Id, Value, Resolver, I, P, Access) \
  ItemAttribute<Resolver, I, ComValue::Value, VATOLBO_ATTR_ACCESS_##Access(I, P)>(VATOLBO_ATTR_##Id, #I, #P)

// The array is constexpr, so it is complete before any code runs at load, and the index can be
// built from it without depending on the order of static initialisation. Each builder call must
// therefore stay a constant expression. Look-ups go by id, so rows may be grouped and ordered
// freely. Do not infer a target from a number at the end of an id: ENABLED2 reaches Enabled of the
// impedance interface, ENABLED3 reaches RiseEnabled of soft start, and NEGATIVE_TRANSITION5 stands
// above NEGATIVE_TRANSITION3. Widths differ too: the registers of
// IVarndelTolboStatusOperationInstrument are I4, while those of IVarndelTolboStatusOperation are
// I2.
constexpr AttributeRow kRows[] = {
    // IVI inherent
    ROOT(RANGE_CHECK,                             VariantBool, IIviDriverOperation, RangeCheck,            RW),
    ROOT_LATE_VALUE_TEST(QUERY_INSTRUMENT_STATUS, VariantBool, IIviDriverOperation, QueryInstrumentStatus, RW),
    ROOT(CACHE,                                   VariantBool, IIviDriverOperation, Cache,                 RW),
    ROOT(SIMULATE,                                VariantBool, IIviDriverOperation, Simulate,              RW),
    ROOT(RECORD_COERCIONS,                        VariantBool, IIviDriverOperation, RecordCoercions,       RW),
    ROOT(INTERCHANGE_CHECK,                       VariantBool, IIviDriverOperation, InterchangeCheck,      RW),
    INHERENT_TEXT(DRIVER_SETUP,                   GetDriverSetupImpl,                IIviDriverOperation, DriverSetup),
    InherentStringAttribute<GetSpecificDriverPrefixImpl>(VATOLBO_ATTR_SPECIFIC_DRIVER_PREFIX),
    INHERENT_TEXT(IO_RESOURCE_DESCRIPTOR,         GetIoResourceDescriptorImpl,       IIviDriverOperation, IoResourceDescriptor),
    INHERENT_TEXT(LOGICAL_NAME,                   GetLogicalNameImpl,                IIviDriverOperation, LogicalName),
    INHERENT_TEXT(SUPPORTED_INSTRUMENT_MODELS,    GetSupportedInstrumentModelsImpl,  IIviDriverIdentity,  SupportedInstrumentModels),
    INHERENT_TEXT(GROUP_CAPABILITIES,             GetGroupCapabilitiesImpl,          IIviDriverIdentity,  GroupCapabilities),
    INHERENT_TEXT(INSTRUMENT_FIRMWARE_REVISION,   GetInstrumentFirmwareRevisionImpl, IIviDriverIdentity,  InstrumentFirmwareRevision),
    INHERENT_TEXT(INSTRUMENT_MANUFACTURER,        GetInstrumentManufacturerImpl,     IIviDriverIdentity,  InstrumentManufacturer),
    INHERENT_TEXT(INSTRUMENT_MODEL,               GetInstrumentModelImpl,            IIviDriverIdentity,  InstrumentModel),
    INHERENT_TEXT(SPECIFIC_DRIVER_VENDOR,         GetVendorImpl,                     IIviDriverIdentity,  Vendor),
    INHERENT_TEXT(SPECIFIC_DRIVER_DESCRIPTION,    GetDescriptionImpl,                IIviDriverIdentity,  Description),
    INHERENT_TEXT(SPECIFIC_DRIVER_REVISION,       GetRevisionImpl,                   IIviDriverIdentity,  Revision),
    ROOT_NO_SESSION_NEEDED(SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, I4, IIviDriverIdentity, SpecificationMajorVersion),
    ROOT_NO_SESSION_NEEDED(SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION, I4, IIviDriverIdentity, SpecificationMinorVersion),

    // Output impedance, phase control and soft start of all phases
    ROOT(ENABLED2,     VariantBool, IVarndelTolboOutputPhasesImpedance,    Enabled,     RW),
    ROOT(OFF_ENABLED,  VariantBool, IVarndelTolboOutputPhasesPhaseControl, OffEnabled,  RW),
    ROOT(OFF_LEVEL,    R8,          IVarndelTolboOutputPhasesPhaseControl, OffLevel,    RW),
    ROOT(ON_ENABLED,   VariantBool, IVarndelTolboOutputPhasesPhaseControl, OnEnabled,   RW),
    ROOT(ON_LEVEL,     R8,          IVarndelTolboOutputPhasesPhaseControl, OnLevel,     RW),
    ROOT(ENABLED3,     VariantBool, IVarndelTolboOutputPhasesSoftStart,    RiseEnabled, RW),
    ROOT(RISE_TIME,    R8,          IVarndelTolboOutputPhasesSoftStart,    RiseTime,    RW),
    ROOT(FALL_TIME,    R8,          IVarndelTolboOutputPhasesSoftStart,    FallTime,    RW),
    ROOT(FALL_ENABLED, VariantBool, IVarndelTolboOutputPhasesSoftStart,    FallEnabled, RW),

    // All phases
    ROOT(AVERAGE_COUNT,                       I4,          IVarndelTolboOutputPhases, AverageCount,                   RW),
    ROOT(CURRENT_LIMIT_BEHAVIOR,              Enum,        IVarndelTolboOutputPhases, CurrentLimitBehavior,           RW),
    ROOT(ENABLED,                             VariantBool, IVarndelTolboOutputPhases, Enabled,                        RW),
    ROOT(FREQUENCY2,                          R8,          IVarndelTolboOutputPhases, Frequency,                      RW),
    ROOT(OVP,                                 R8,          IVarndelTolboOutputPhases, OVP,                            RW),
    ROOT(UVP,                                 R8,          IVarndelTolboOutputPhases, UVP,                            RW),
    ROOT(PEAK_HOLD_TIME,                      R8,          IVarndelTolboOutputPhases, PeakHoldTime,                   RW),
    ROOT(SYNC_ENABLED,                        VariantBool, IVarndelTolboOutputPhases, SyncEnabled,                    RW),
    ROOT(SYNC_PHASE_DELAY,                    R8,          IVarndelTolboOutputPhases, SyncPhaseDelay,                 RW),
    ROOT(SYNC_MODE,                           Enum,        IVarndelTolboOutputPhases, SyncMode,                       RW),
    ROOT(FREQUENCY_TRIGGER,                   R8,          IVarndelTolboOutputPhases, FrequencyTrigger,               RW),
    ROOT(TRIGGER_ACQUIRE_SOURCE,              Enum,        IVarndelTolboOutputPhases, TriggerAcquireSource,           RW),
    ROOT(TRIGGER_TRANSITION_SOURCE,           Enum,        IVarndelTolboOutputPhases, TriggerTransitionSource,        RW),
    ROOT(VOLTAGE_RANGE2,                      R8,          IVarndelTolboOutputPhases, VoltageRange,                   RW),
    ROOT(VOLTAGE_AVERAGE_COUNT,               I2,          IVarndelTolboOutputPhases, VoltageAverageCount,            RW),
    ROOT(VOLTAGE_PEAK_HOLD_TIME,              R8,          IVarndelTolboOutputPhases, VoltagePeakHoldTime,            RW),
    ROOT(CURRENT_LIMIT_TRIP_DELAY,            R8,          IVarndelTolboOutputPhases, CurrentLimitTripDelay,          RW),
    ROOT(VOLTAGE_COMP_MODE,                   Enum,        IVarndelTolboOutputPhases, VoltageCompMode,                RW),
    ROOT(VOLTAGE_COMP_REG_ADJUST,             R8,          IVarndelTolboOutputPhases, VoltageCompRegAdjust,           RW),
    ROOT(VOLTAGE_COMP_SOFT_CONTROL,           Enum,        IVarndelTolboOutputPhases, VoltageCompSoftControl,         RW),
    ROOT(VOLTAGE_COMP_SOFT_TERMINAL,          Enum,        IVarndelTolboOutputPhases, VoltageCompSoftTerminal,        RW),
    ROOT(VOLTAGE_EXT_INP_EXTDC_APERTURE,      R8,          IVarndelTolboOutputPhases, VoltageExtInpExtDCAperture,     RW),
    ROOT(VOLTAGE_EXT_INP_FUNC_MODE,           Enum,        IVarndelTolboOutputPhases, VoltageExtInpFuncMode,          RW),
    ROOT(VOLTAGE_EXT_INPV_PROG_MAP,           Enum,        IVarndelTolboOutputPhases, VoltageExtInpVProgMap,          RW),
    ROOT(VOLTAGE_LIMIT_LOWER,                 R8,          IVarndelTolboOutputPhases, VoltageLimitLower,              RW),
    ROOT(VOLTAGE_LIMIT_UPPER,                 R8,          IVarndelTolboOutputPhases, VoltageLimitUpper,              RW),
    ROOT(VOLTAGELT_LINE,                      R8,          IVarndelTolboOutputPhases, VoltageLTLine,                  RW),
    ROOT(VOLTAGE_OFFSET_LIMIT_LOWER,          R8,          IVarndelTolboOutputPhases, VoltageOffsetLimitLower,        RW),
    ROOT(VOLTAGE_OFFSET_LIMIT_UPPER,          R8,          IVarndelTolboOutputPhases, VoltageOffsetLimitUpper,        RW),
    ROOT(VOLTAGE_OFFSETLT_LINE,               R8,          IVarndelTolboOutputPhases, VoltageOffsetLTLine,            RW),
    ROOT(VOLTAGE_PROTECTION_PEAK_LOWER,       R8,          IVarndelTolboOutputPhases, VoltageProtectionPeakLower,     RW),
    ROOT(VOLTAGE_PROTECTION_PEAK_UPPER,       R8,          IVarndelTolboOutputPhases, VoltageProtectionPeakUpper,     RW),
    ROOT(VOLTAGE_PROTECTION_LOWER_STATE,      VariantBool, IVarndelTolboOutputPhases, VoltageProtectionLowerState,    RW),
    ROOT(VOLTAGE_RESPONSE,                    Enum,        IVarndelTolboOutputPhases, VoltageResponse,                RW),
    ROOT(VOLTAGE_EXT_INP_EXTDC_SIGNAL_SOURCE, Enum,        IVarndelTolboOutputPhases, VoltageExtInpExtDCSignalSource, RW),

    // Each phase
    ITEM(CURRENT_LIMIT2,           R8, VarndelTolboOutputPhaseItems, IVarndelTolboOutputPhase, CurrentLimit,           RW),
    ITEM(CURRENT_PEAK_LOWER,       R8, VarndelTolboOutputPhaseItems, IVarndelTolboOutputPhase, CurrentPeakLower,       RW),
    ITEM(CURRENT_PEAK_UPPER,       R8, VarndelTolboOutputPhaseItems, IVarndelTolboOutputPhase, CurrentPeakUpper,       RW),
    ITEM(IMPEDANCE_REAC,           R8, VarndelTolboOutputPhaseItems, IVarndelTolboOutputPhase, ImpedanceReac,          RW),
    ITEM(IMPEDANCE_REAL,           R8, VarndelTolboOutputPhaseItems, IVarndelTolboOutputPhase, ImpedanceReal,          RW),
    ITEM(TRIGGERED_VOLTAGE_LEVEL,  R8, VarndelTolboOutputPhaseItems, IVarndelTolboOutputPhase, TriggeredVoltageLevel,  RW),
    ITEM(VOLTAGE_LEVEL2,           R8, VarndelTolboOutputPhaseItems, IVarndelTolboOutputPhase, VoltageLevel,           RW),
    ITEM(VOLTAGE_OFFSET,           R8, VarndelTolboOutputPhaseItems, IVarndelTolboOutputPhase, VoltageOffset,          RW),
    ITEM(VOLTAGE_OFFSET_TRIGGERED2, R8, VarndelTolboOutputPhaseItems, IVarndelTolboOutputPhase, TriggeredVoltageOffset, RW),
    ITEM(FUNCTION_BANK,            I2, VarndelTolboOutputPhaseItems, IVarndelTolboOutputPhase, FunctionBank,           RW),

    // The status summary registers of each phase
    ITEM(CONDITION,            I2, VarndelTolboOutputPhaseStatusOperationItems,    IVarndelTolboOutputPhaseStatusOperation,    Condition,          RO),
    ITEM(ENABLE,               I2, VarndelTolboOutputPhaseStatusOperationItems,    IVarndelTolboOutputPhaseStatusOperation,    Enable,             RW),
    ITEM(NEGATIVE_TRANSITION,  I2, VarndelTolboOutputPhaseStatusOperationItems,    IVarndelTolboOutputPhaseStatusOperation,    NegativeTransition, RW),
    ITEM(POSITIVE_TRANSITION,  I2, VarndelTolboOutputPhaseStatusOperationItems,    IVarndelTolboOutputPhaseStatusOperation,    PositiveTransition, RW),
    ITEM(CONDITION2,           I2, VarndelTolboOutputPhaseStatusQuestionableItems, IVarndelTolboOutputPhaseStatusQuestionable, Condition,          RO),
    ITEM(ENABLE2,              I2, VarndelTolboOutputPhaseStatusQuestionableItems, IVarndelTolboOutputPhaseStatusQuestionable, Enable,             RW),
    ITEM(NEGATIVE_TRANSITION2, I2, VarndelTolboOutputPhaseStatusQuestionableItems, IVarndelTolboOutputPhaseStatusQuestionable, NegativeTransition, RW),
    ITEM(POSITIVE_TRANSITION2, I2, VarndelTolboOutputPhaseStatusQuestionableItems, IVarndelTolboOutputPhaseStatusQuestionable, PositiveTransition, RW),

    // Class-compliant, all phases
    ROOT(FREQUENCY,                  R8,          IIviACPwrOutputPhases, Frequency,              RW),
    ROOT(NUM_PHASES,                 I4,          IIviACPwrOutputPhases, NumPhases,              RO),
    ROOT(NUM_FREQUENCY_RANGES,       I4,          IIviACPwrOutputPhases, NumFrequencyRanges,     RO),
    ROOT(FREQUENCY_RANGE,            R8,          IIviACPwrOutputPhases, FrequencyRange,         RW),
    ROOT(OUTPUT_PHASE_COUNT,         I4,          IIviACPwrOutputPhases, Count,                  RO),
    ROOT(FREQUENCY_RAMP_BUSY,        VariantBool, IIviACPwrOutputPhases, FrequencyRampBusy,      RO),
    ROOT(NUM_WAVEFORMS_MAX,          I4,          IIviACPwrArbWaveform,  NumWaveformsMax,        RO),
    ROOT(NUM_OPTIMAL_DATA_POINTS,    I4,          IIviACPwrArbWaveform,  NumOptimalDataPoints,   RO),
    ROOT(FIXED_WAVEFORM_COUNT,       I4,          IIviACPwrArbWaveform,  FixedWaveformCount,     RO),
    ROOT(USER_WAVEFORM_COUNT,        I4,          IIviACPwrArbWaveform,  UserWaveformCount,      RO),
    ROOT(AVAILABLE_WAVEFORM_COUNT,   I4,          IIviACPwrArbWaveform,  AvailableWaveformCount, RO),
    ROOT(EXTERNAL_SYNC_ENABLED,      VariantBool, IIviACPwrExternalSync, Enabled,                RW),
    ROOT(EXTERNAL_SYNC_PHASE_OFFSET, R8,          IIviACPwrExternalSync, PhaseOffset,            RW),
    ROOT(EXTERNAL_SYNC_LOCKED,       VariantBool, IIviACPwrExternalSync, Locked,                 RO),

    // Class-compliant, each phase
    ITEM(CURRENT_LIMIT,                    R8,          IviACPwrOutputPhaseItems,       IIviACPwrOutputPhase,       CurrentLimit,     RW),
    ITEM(OUTPUT_ENABLED,                   VariantBool, IviACPwrOutputPhaseItems,       IIviACPwrOutputPhase,       Enabled,          RW),
    ITEM(NUM_VOLTAGE_RANGES,               I4,          IviACPwrOutputPhaseItems,       IIviACPwrOutputPhase,       NumVoltageRanges, RO),
    ITEM(VOLTAGE_LEVEL,                    R8,          IviACPwrOutputPhaseItems,       IIviACPwrOutputPhase,       VoltageLevel,     RW),
    ITEM(WAVEFORM,                         Bstr,        IviACPwrOutputPhaseItems,       IIviACPwrOutputPhase,       Waveform,         RW),
    ITEM(VOLTAGE_RANGE,                    R8,          IviACPwrOutputPhaseItems,       IIviACPwrOutputPhase,       VoltageRange,     RW),
    ITEM(PHASE_ANGLE,                      R8,          IviACPwrOutputPhaseItems,       IIviACPwrOutputPhase,       PhaseAngle,       RW),
    ITEM(VOLTAGE_RAMP_BUSY,                VariantBool, IviACPwrOutputPhaseItems,       IIviACPwrOutputPhase,       VoltageRampBusy,  RO),
    ITEM(CURRENT_RAMP_BUSY,                VariantBool, IviACPwrOutputPhaseItems,       IIviACPwrOutputPhase,       CurrentRampBusy,  RO),
    ITEM(IMPEDANCE_INDUCTIVE,              R8,          IviACPwrImpedanceItems,         IIviACPwrImpedance,         Inductive,        RW),
    ITEM(IMPEDANCE_ENABLED,                VariantBool, IviACPwrImpedanceItems,         IIviACPwrImpedance,         Enabled,          RW),
    ITEM(IMPEDANCE_RESISTIVE,              R8,          IviACPwrImpedanceItems,         IIviACPwrImpedance,         Resistive,        RW),
    ITEM(CURRENT_PROTECTION_DELAY,         R8,          IviACPwrCurrentProtectionItems, IIviACPwrCurrentProtection, Delay,            RW),
    ITEM(CURRENT_PROTECTION_ENABLED,       VariantBool, IviACPwrCurrentProtectionItems, IIviACPwrCurrentProtection, Enabled,          RW),
    ITEM(CURRENT_PROTECTION_THRESHOLD,     R8,          IviACPwrCurrentProtectionItems, IIviACPwrCurrentProtection, Threshold,        RW),
    ITEM(CURRENT_PROTECTION_TRIPPED,       VariantBool, IviACPwrCurrentProtectionItems, IIviACPwrCurrentProtection, Tripped,          RO),
    ITEM(VOLTAGE_PROTECTION_OVER_ENABLED,  VariantBool, IviACPwrVoltageProtectionItems, IIviACPwrVoltageProtection, OverEnabled,      RW),
    ITEM(VOLTAGE_PROTECTION_OVER_LIMIT,    R8,          IviACPwrVoltageProtectionItems, IIviACPwrVoltageProtection, OverLimit,        RW),
    ITEM(VOLTAGE_PROTECTION_UNDER_ENABLED, VariantBool, IviACPwrVoltageProtectionItems, IIviACPwrVoltageProtection, UnderEnabled,     RW),
    ITEM(VOLTAGE_PROTECTION_UNDER_LIMIT,   R8,          IviACPwrVoltageProtectionItems, IIviACPwrVoltageProtection, UnderLimit,       RW),
    ITEM(VOLTAGE_PROTECTION_TRIPPED,       VariantBool, IviACPwrVoltageProtectionItems, IIviACPwrVoltageProtection, Tripped,          RO),
    ITEM(DCGENERATION_MODE,                I4,          IviACPwrDCGenerationItems,      IIviACPwrDCGeneration,      Mode,             RW),
    ITEM(DCGENERATION_DCVOLTAGE_LEVEL,     R8,          IviACPwrDCGenerationItems,      IIviACPwrDCGeneration,      DCVoltageLevel,   RW),
    ITEM(DCGENERATION_NUM_RANGES,          I4,          IviACPwrDCGenerationItems,      IIviACPwrDCGeneration,      NumRanges,        RO),
    ITEM(DCGENERATION_RANGE_MIN,           R8,          IviACPwrDCGenerationItems,      IIviACPwrDCGeneration,      RangeMin,         RO),
    ITEM(DCGENERATION_RANGE_MAX,           R8,          IviACPwrDCGenerationItems,      IIviACPwrDCGeneration,      RangeMax,         RO),

    // Sequences
    ROOT(END_POSITION,   I8,   IVarndelTolboProgram, EndPosition,   RW),
    ROOT(LOOP,           I8,   IVarndelTolboProgram, Loop,          RW),
    ROOT(START_POSITION, I8,   IVarndelTolboProgram, StartPosition, RW),
    ROOT(STATE,          Enum, IVarndelTolboProgram, State,         WO),
    ROOT(STEP_COUNT,     I4,   IVarndelTolboSteps,   Count,         RO),
    ITEM(EDIT_IMP_STATE, VariantBool, VarndelTolboStepItems, IVarndelTolboStep, EditImpState, RW),

    // Line abnormality simulation
    ROOT(POLARITY,       Enum,        IVarndelTolboSimulation, Polarity,     RW),
    ROOT(REPEAT_COUNT,   I8,          IVarndelTolboSimulation, RepeatCount,  RW),
    ROOT(T1_PHASE,       R8,          IVarndelTolboSimulation, T1Phase,      RW),
    ROOT(T1_PHASE_STATE, VariantBool, IVarndelTolboSimulation, T1PhaseState, RW),
    ROOT(T1_TIME,        R8,          IVarndelTolboSimulation, T1Time,       RW),
    ROOT(T2_TIME,        R8,          IVarndelTolboSimulation, T2Time,       RW),
    ROOT(T3_TIME,        R8,          IVarndelTolboSimulation, T3Time,       RW),
    ROOT(T3_VOLTAGE,     R8,          IVarndelTolboSimulation, T3Voltage,    RW),
    ROOT(T4_TIME,        R8,          IVarndelTolboSimulation, T4Time,       RW),
    ROOT(T5_CYCLE,       R8,          IVarndelTolboSimulation, T5Cycle,      RW),
    ROOT(T5_CYCLE_STATE, VariantBool, IVarndelTolboSimulation, T5CycleState, RW),
    ROOT(T5_TIME,        R8,          IVarndelTolboSimulation, T5Time,       RW),
    ROOT(EXECUTE_STATE,  Enum,        IVarndelTolboSimulation, ExecuteState, WO),
    // Waveform banks
    ROOT(WAVEFORM_BANK_COUNT, I4,   IVarndelTolboWaveformBanks, Count, RO),
    ITEM(DATA_TYPE,           Enum, VarndelTolboWaveformBankItems, IVarndelTolboWaveformBank, DataType, RO),

    // Status registers
    ROOT(CONDITION_REGISTER,   UI1, IVarndelTolboStatusStatusByte,             ConditionRegister,  RO),
    ROOT(ENABLE_REGISTER,      UI1, IVarndelTolboStatusStatusByte,             EnableRegister,     RW),
    ROOT(ENABLE_REGISTER2,     UI1, IVarndelTolboStatusStandardEvent,          EnableRegister,     RW),
    ROOT(EVENT_REGISTER,       UI1, IVarndelTolboStatusStandardEvent,          EventRegister,      RO),
    ROOT(CONDITION_REGISTER2,  I2,  IVarndelTolboStatusQuestionable,           ConditionRegister,  RO),
    ROOT(ENABLE_REGISTER3,     I2,  IVarndelTolboStatusQuestionable,           EnableRegister,     RW),
    ROOT(EVENT_REGISTER2,      I2,  IVarndelTolboStatusQuestionable,           EventRegister,      RO),
    ROOT(CONDITION_REGISTER3,  I2,  IVarndelTolboStatusQuestionableInstrument, ConditionRegister,  RO),
    ROOT(ENABLE_REGISTER4,     I2,  IVarndelTolboStatusQuestionableInstrument, EnableRegister,     RW),
    ROOT(EVENT_REGISTER3,      I2,  IVarndelTolboStatusQuestionableInstrument, EventRegister,      RO),
    ROOT(NEGATIVE_TRANSITION5, I2,  IVarndelTolboStatusQuestionableInstrument, NegativeTransition, RW),
    ROOT(POSITIVE_TRANSITION5, I2,  IVarndelTolboStatusQuestionableInstrument, PositiveTransition, RW),
    ROOT(SUMMARY4,             I2,  IVarndelTolboStatusQuestionableInstrument, Summary1,           RO),
    ROOT(SUMMARY5,             I2,  IVarndelTolboStatusQuestionableInstrument, Summary2,           RO),
    ROOT(SUMMARY6,             I2,  IVarndelTolboStatusQuestionableInstrument, Summary3,           RO),
    ROOT(EVENT_REGISTER4,      I2,  IVarndelTolboStatusOperation,              EventRegister,      RO),
    ROOT(CONDITION_REGISTER4,  I2,  IVarndelTolboStatusOperation,              ConditionRegister,  RO),
    ROOT(ENABLE_REGISTER5,     I2,  IVarndelTolboStatusOperation,              EnableRegister,     RW),
    ROOT(NEGATIVE_TRANSITION3, I2,  IVarndelTolboStatusOperation,              NegativeTransition, RW),
    ROOT(POSITIVE_TRANSITION3, I2,  IVarndelTolboStatusOperation,              PositiveTransition, RW),
    ROOT(CONDITION_REGISTER5,  I4,  IVarndelTolboStatusOperationInstrument,    ConditionRegister,  RO),
    ROOT(EVENT_REGISTER5,      I4,  IVarndelTolboStatusOperationInstrument,    EventRegister,      RO),
    ROOT(ENABLE_REGISTER6,     I4,  IVarndelTolboStatusOperationInstrument,    EnableRegister,     RW),
    ROOT(NEGATIVE_TRANSITION4, I4,  IVarndelTolboStatusOperationInstrument,    NegativeTransition, RW),
    ROOT(POSITIVE_TRANSITION4, I4,  IVarndelTolboStatusOperationInstrument,    PositiveTransition, RW),
    ROOT(SUMMARY1,             I4,  IVarndelTolboStatusOperationInstrument,    Summary1,           RO),
    ROOT(SUMMARY2,             I4,  IVarndelTolboStatusOperationInstrument,    Summary2,           RO),
    ROOT(SUMMARY3,             I4,  IVarndelTolboStatusOperationInstrument,    Summary3,           RO),

    // System
    ROOT(IO_TIMEOUT,                  I4,          IVarndelTolboSystem,              IOTimeout,                 RW),
    ROOT(AC_COUPLING_STATE,           VariantBool, IVarndelTolboSystemConfiguration, ACCouplingState,           RW),
    ROOT(ADJUST_VOLTAGE_TERMINAL_MODE, Enum,       IVarndelTolboSystemConfiguration, AdjustVoltageTerminalMode, RW),
    ROOT(WIRING,                      I4,          IVarndelTolboSystemConfiguration, Wiring,                    RW),
};
// clang-format on

#undef ROOT
#undef ROOT_LATE_VALUE_TEST
#undef ROOT_NO_SESSION_NEEDED
#undef INHERENT_TEXT
#undef ITEM

// Tells whether each id occurs once, by sorting a copy of the ids and looking for equal
// neighbours. It compares the numeric values and not the names, so it also catches two differently
// named ids that the header defines as the same number. Sorting first means one pass over
// neighbours is enough, instead of comparing each row with all the others, which keeps the work of
// the compile-time evaluation small as the table grows.
constexpr bool IdsAreUnique() {
  // The size comes from the table itself, so a new row is covered without any count to update. The
  // array holds bare ids rather than rows because the check needs nothing else from a row, and
  // because kRows is const and cannot be sorted in place.
  std::array<ViAttr, std::size(kRows)> ids{};
  // Fills each element before the sort reads it: ids and kRows have the same length by
  // construction, so the one index is in range for both. A slot left at its initial zero would
  // show up as a false duplicate as soon as there were two of them.
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = kRows[i].id;
  // Needed because adjacent_find compares only direct neighbours, so equal ids must first be
  // brought together. With the ids 7, 3, 7 the unsorted array has no equal neighbours and the
  // repeat would go unnoticed; sorted, it is 3, 7, 7 and the pair stands side by side. std::sort
  // can be used in a constant expression from C++20 on, which the static_assert below relies on.
  std::sort(ids.begin(), ids.end());
  // adjacent_find returns the first element of an equal pair, or end() when there is none, so
  // reaching end() means that all ids differ. For 3, 7, 7 it stops at the second element and the
  // result is false; for 3, 7, 9 it reaches end() and the result is true.
  return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}
// Stops the build on a repeated id, which would otherwise go unnoticed at run time: AttributeIndex
// keeps the first row it meets for an id and passes over later ones, so the second attribute could
// never be found and calls for it would reach the first one's property. The message does not name
// the id. When it fires after an edit, compare the new row's id with the others by its number in
// the header, since two different names can carry the same value.
static_assert(IdsAreUnique(), "two attribute rows share an id");

}  // namespace

// The only way to the table from outside, as kRows is local to this source. The span refers to the
// array itself and copies nothing, taking its length from the array's type. That matters to the
// caller: AttributeIndex stores the address of each row, FindAttribute hands those addresses out,
// and callbacks receive the row by reference. The rows must therefore keep their place for the
// life of the process, which static storage gives them; a span over a local or a rebuilt container
// would leave the index with dangling pointers. The elements are const, so threads can read them
// at the same time without a lock.
std::span<const AttributeRow> AttributeRows() { return kRows; }
