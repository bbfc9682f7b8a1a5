// The attribute functions by name, one line each: the name after
// vatolbo_Get and vatolbo_Set, the C type, the id's VATOLBO_ATTR_ name, the
// functions that exist (GetSet, Get, Set) and whether they pass the caller's
// selector on (Selector) or VI_NULL (Session).
#pragma once

// clang-format off
#define VATOLBO_FIXED_ID_FUNCTIONS(X)                                                           \
  /* IVarndelTolboOutputPhases */                                                           \
  X(AverageCount, ViInt32, AVERAGE_COUNT, GetSet, Session)                                  \
  X(CurrentLimitBehavior, ViInt32, CURRENT_LIMIT_BEHAVIOR, GetSet, Session)                 \
  X(Enabled, ViBoolean, ENABLED, GetSet, Session)                                           \
  X(Frequency2, ViReal64, FREQUENCY2, GetSet, Session)                                      \
  X(Ovp, ViReal64, OVP, GetSet, Session)                                                    \
  X(Uvp, ViReal64, UVP, GetSet, Session)                                                    \
  X(PeakHoldTime, ViReal64, PEAK_HOLD_TIME, GetSet, Session)                                \
  X(SyncEnabled, ViBoolean, SYNC_ENABLED, GetSet, Session)                                  \
  X(SyncPhaseDelay, ViReal64, SYNC_PHASE_DELAY, GetSet, Session)                            \
  X(SyncMode, ViInt32, SYNC_MODE, GetSet, Session)                                          \
  X(FrequencyTrigger, ViReal64, FREQUENCY_TRIGGER, GetSet, Session)                         \
  X(TriggerAcquireSource, ViInt32, TRIGGER_ACQUIRE_SOURCE, GetSet, Session)                 \
  X(TriggerTransitionSource, ViInt32, TRIGGER_TRANSITION_SOURCE, GetSet, Session)           \
  X(VoltageRange2, ViReal64, VOLTAGE_RANGE2, GetSet, Session)                               \
  X(VoltageAverageCount, ViInt32, VOLTAGE_AVERAGE_COUNT, GetSet, Session)                   \
  X(VoltagePeakHoldTime, ViReal64, VOLTAGE_PEAK_HOLD_TIME, GetSet, Session)                 \
  X(CurrentLimitTripDelay, ViReal64, CURRENT_LIMIT_TRIP_DELAY, GetSet, Session)             \
  X(VoltageCompMode, ViInt32, VOLTAGE_COMP_MODE, GetSet, Session)                           \
  X(VoltageCompRegAdjust, ViReal64, VOLTAGE_COMP_REG_ADJUST, GetSet, Session)               \
  X(VoltageCompSoftControl, ViInt32, VOLTAGE_COMP_SOFT_CONTROL, GetSet, Session)            \
  X(VoltageCompSoftTerminal, ViInt32, VOLTAGE_COMP_SOFT_TERMINAL, GetSet, Session)          \
  X(VoltageExtInpExtdcAperture, ViReal64, VOLTAGE_EXT_INP_EXTDC_APERTURE, GetSet, Session)  \
  X(VoltageExtInpFuncMode, ViInt32, VOLTAGE_EXT_INP_FUNC_MODE, GetSet, Session)             \
  X(VoltageExtInpvProgMap, ViInt32, VOLTAGE_EXT_INPV_PROG_MAP, GetSet, Session)             \
  X(VoltageLimitLower, ViReal64, VOLTAGE_LIMIT_LOWER, GetSet, Session)                      \
  X(VoltageLimitUpper, ViReal64, VOLTAGE_LIMIT_UPPER, GetSet, Session)                      \
  X(VoltageltLine, ViReal64, VOLTAGELT_LINE, GetSet, Session)                               \
  X(VoltageOffsetLimitLower, ViReal64, VOLTAGE_OFFSET_LIMIT_LOWER, GetSet, Session)         \
  X(VoltageOffsetLimitUpper, ViReal64, VOLTAGE_OFFSET_LIMIT_UPPER, GetSet, Session)         \
  X(VoltageOffsetltLine, ViReal64, VOLTAGE_OFFSETLT_LINE, GetSet, Session)                  \
  X(VoltageProtectionPeakLower, ViReal64, VOLTAGE_PROTECTION_PEAK_LOWER, GetSet, Session)   \
  X(VoltageProtectionPeakUpper, ViReal64, VOLTAGE_PROTECTION_PEAK_UPPER, GetSet, Session)   \
  X(VoltageProtectionLowerState, ViBoolean, VOLTAGE_PROTECTION_LOWER_STATE, GetSet, Session)\
  X(VoltageResponse, ViInt32, VOLTAGE_RESPONSE, GetSet, Session)                            \
  X(VoltageExtInpExtdcSignalSource, ViInt32, VOLTAGE_EXT_INP_EXTDC_SIGNAL_SOURCE, GetSet, Session)\
  /* IVarndelTolboOutputPhasesImpedance */                                                  \
  X(Enabled2, ViBoolean, ENABLED2, GetSet, Session)                                         \
  /* IVarndelTolboOutputPhasesPhaseControl */                                               \
  X(OffEnabled, ViBoolean, OFF_ENABLED, GetSet, Session)                                    \
  X(OffLevel, ViReal64, OFF_LEVEL, GetSet, Session)                                         \
  X(OnEnabled, ViBoolean, ON_ENABLED, GetSet, Session)                                      \
  X(OnLevel, ViReal64, ON_LEVEL, GetSet, Session)                                           \
  /* IVarndelTolboOutputPhasesSoftStart */                                                  \
  X(Enabled3, ViBoolean, ENABLED3, GetSet, Session)                                         \
  X(RiseTime, ViReal64, RISE_TIME, GetSet, Session)                                         \
  X(FallTime, ViReal64, FALL_TIME, GetSet, Session)                                         \
  X(FallEnabled, ViBoolean, FALL_ENABLED, GetSet, Session)                                  \
  /* IVarndelTolboOutputPhase */                                                            \
  X(CurrentLimit2, ViReal64, CURRENT_LIMIT2, GetSet, Selector)                              \
  X(CurrentPeakLower, ViReal64, CURRENT_PEAK_LOWER, GetSet, Selector)                       \
  X(CurrentPeakUpper, ViReal64, CURRENT_PEAK_UPPER, GetSet, Selector)                       \
  X(ImpedanceReac, ViReal64, IMPEDANCE_REAC, GetSet, Selector)                              \
  X(ImpedanceReal, ViReal64, IMPEDANCE_REAL, GetSet, Selector)                              \
  X(TriggeredVoltageLevel, ViReal64, TRIGGERED_VOLTAGE_LEVEL, GetSet, Selector)             \
  X(VoltageLevel2, ViReal64, VOLTAGE_LEVEL2, GetSet, Selector)                              \
  X(VoltageOffset, ViReal64, VOLTAGE_OFFSET, GetSet, Selector)                              \
  X(VoltageOffsetTriggered2, ViReal64, VOLTAGE_OFFSET_TRIGGERED2, GetSet, Selector)         \
  X(FunctionBank, ViInt32, FUNCTION_BANK, GetSet, Selector)                                 \
  /* IVarndelTolboOutputPhaseStatusOperation */                                             \
  X(Condition, ViInt32, CONDITION, Get, Selector)                                           \
  X(Enable, ViInt32, ENABLE, GetSet, Selector)                                              \
  X(NegativeTransition, ViInt32, NEGATIVE_TRANSITION, GetSet, Selector)                     \
  X(PositiveTransition, ViInt32, POSITIVE_TRANSITION, GetSet, Selector)                     \
  /* IVarndelTolboOutputPhaseStatusQuestionable */                                          \
  X(Condition2, ViInt32, CONDITION2, Get, Selector)                                         \
  X(Enable2, ViInt32, ENABLE2, GetSet, Selector)                                            \
  X(NegativeTransition2, ViInt32, NEGATIVE_TRANSITION2, GetSet, Selector)                   \
  X(PositiveTransition2, ViInt32, POSITIVE_TRANSITION2, GetSet, Selector)                   \
  /* IVarndelTolboProgram */                                                                \
  X(EndPosition, ViInt64, END_POSITION, GetSet, Session)                                    \
  X(Loop, ViInt64, LOOP, GetSet, Session)                                                   \
  X(StartPosition, ViInt64, START_POSITION, GetSet, Session)                                \
  X(State, ViInt32, STATE, Set, Session)                                                    \
  /* IVarndelTolboSimulation */                                                             \
  X(Polarity, ViInt32, POLARITY, GetSet, Session)                                           \
  X(RepeatCount, ViInt64, REPEAT_COUNT, GetSet, Session)                                    \
  X(T1Phase, ViReal64, T1_PHASE, GetSet, Session)                                           \
  X(T1PhaseState, ViBoolean, T1_PHASE_STATE, GetSet, Session)                               \
  X(T1Time, ViReal64, T1_TIME, GetSet, Session)                                             \
  X(T2Time, ViReal64, T2_TIME, GetSet, Session)                                             \
  X(T3Time, ViReal64, T3_TIME, GetSet, Session)                                             \
  X(T3Voltage, ViReal64, T3_VOLTAGE, GetSet, Session)                                       \
  X(T4Time, ViReal64, T4_TIME, GetSet, Session)                                             \
  X(T5Cycle, ViReal64, T5_CYCLE, GetSet, Session)                                           \
  X(T5CycleState, ViBoolean, T5_CYCLE_STATE, GetSet, Session)                               \
  X(T5Time, ViReal64, T5_TIME, GetSet, Session)                                             \
  X(ExecuteState, ViInt32, EXECUTE_STATE, Set, Session)                                     \
  /* IVarndelTolboStep */                                                                   \
  X(EditImpState, ViBoolean, EDIT_IMP_STATE, GetSet, Selector)                              \
  /* IVarndelTolboWaveformBank */                                                           \
  X(DataType, ViInt32, DATA_TYPE, Get, Selector)                                            \
  /* IVarndelTolboStatusStatusByte */                                                       \
  X(ConditionRegister, ViInt32, CONDITION_REGISTER, Get, Session)                           \
  X(EnableRegister, ViInt32, ENABLE_REGISTER, GetSet, Session)                              \
  /* IVarndelTolboStatusStandardEvent */                                                    \
  X(EnableRegister2, ViInt32, ENABLE_REGISTER2, GetSet, Session)                            \
  X(EventRegister, ViInt32, EVENT_REGISTER, Get, Session)                                   \
  /* IVarndelTolboStatusQuestionable */                                                     \
  X(ConditionRegister2, ViInt32, CONDITION_REGISTER2, Get, Session)                         \
  X(EnableRegister3, ViInt32, ENABLE_REGISTER3, GetSet, Session)                            \
  X(EventRegister2, ViInt32, EVENT_REGISTER2, Get, Session)                                 \
  /* IVarndelTolboStatusQuestionableInstrument */                                           \
  X(ConditionRegister3, ViInt32, CONDITION_REGISTER3, Get, Session)                         \
  X(EnableRegister4, ViInt32, ENABLE_REGISTER4, GetSet, Session)                            \
  X(EventRegister3, ViInt32, EVENT_REGISTER3, Get, Session)                                 \
  X(NegativeTransition5, ViInt32, NEGATIVE_TRANSITION5, GetSet, Session)                    \
  X(PositiveTransition5, ViInt32, POSITIVE_TRANSITION5, GetSet, Session)                    \
  X(Summary4, ViInt32, SUMMARY4, Get, Session)                                              \
  X(Summary5, ViInt32, SUMMARY5, Get, Session)                                              \
  X(Summary6, ViInt32, SUMMARY6, Get, Session)                                              \
  /* IVarndelTolboStatusOperation */                                                        \
  X(EventRegister4, ViInt32, EVENT_REGISTER4, Get, Session)                                 \
  X(ConditionRegister4, ViInt32, CONDITION_REGISTER4, Get, Session)                         \
  X(EnableRegister5, ViInt32, ENABLE_REGISTER5, GetSet, Session)                            \
  X(NegativeTransition3, ViInt32, NEGATIVE_TRANSITION3, GetSet, Session)                    \
  X(PositiveTransition3, ViInt32, POSITIVE_TRANSITION3, GetSet, Session)                    \
  /* IVarndelTolboStatusOperationInstrument */                                              \
  X(ConditionRegister5, ViInt32, CONDITION_REGISTER5, Get, Session)                         \
  X(EventRegister5, ViInt32, EVENT_REGISTER5, Get, Session)                                 \
  X(EnableRegister6, ViInt32, ENABLE_REGISTER6, GetSet, Session)                            \
  X(NegativeTransition4, ViInt32, NEGATIVE_TRANSITION4, GetSet, Session)                    \
  X(PositiveTransition4, ViInt32, POSITIVE_TRANSITION4, GetSet, Session)                    \
  X(Summary1, ViInt32, SUMMARY1, Get, Session)                                              \
  X(Summary2, ViInt32, SUMMARY2, Get, Session)                                              \
  X(Summary3, ViInt32, SUMMARY3, Get, Session)                                              \
  /* IVarndelTolboSystemConfiguration */                                                    \
  X(AcCouplingState, ViBoolean, AC_COUPLING_STATE, GetSet, Session)                         \
  X(AdjustVoltageTerminalMode, ViInt32, ADJUST_VOLTAGE_TERMINAL_MODE, GetSet, Session)      \
  X(Wiring, ViInt32, WIRING, GetSet, Session)
// clang-format on
