// Enum types of the driver's type library and the one class enum whose values
// travel through the command vocabulary. Members stand in type-library order;
// names the instrument's vocabulary spells oddly ("Gourp", "Frequencey",
// "Arbitary") are kept as published.
#pragma once

#include <cstdint>

enum VarndelTolboChannelEnum : int32_t {
  VarndelTolboChannelA = 0,
  VarndelTolboChannelB = 1,
  VarndelTolboChannelC = 2,
};

enum VarndelTolboCurrentLimitBehaviorEnum : int32_t {
  VarndelTolboCurrentLimitBehaviorRegulate = 0,
  VarndelTolboCurrentLimitBehaviorTrip = 1,
};

enum VarndelTolboFunctionModeEnum : int32_t {
  VarndelTolboFunctionModeOff = 0,
  VarndelTolboFunctionModeExternalDC = 1,
  VarndelTolboFunctionModeVProgram = 2,
};

enum VarndelTolboHarmItemEnum : int32_t {
  VarndelTolboHarmItemCurrentAmplitude = 0,
  VarndelTolboHarmItemCurrentPhase = 1,
  VarndelTolboHarmItemVoltageAmplitude = 2,
  VarndelTolboHarmItemVoltagePhase = 3,
};

enum VarndelTolboMeasItemEnum : int32_t {
  VarndelTolboMeasItemAll = 0,
  VarndelTolboMeasItemCurrentAC = 1,
  VarndelTolboMeasItemCurrentACDC = 2,
  VarndelTolboMeasItemCurrentAmplitudeMax = 3,
  VarndelTolboMeasItemCurrentAmplitudeMaxHold = 4,
  VarndelTolboMeasItemCurrentCrestfactor = 5,
  VarndelTolboMeasItemCurrentDC = 6,
  VarndelTolboMeasItemFrequencey = 8,
  VarndelTolboMeasItemPowerDC = 21,
  VarndelTolboMeasItemPowerACReal = 20,
  VarndelTolboMeasItemPowerACApparent = 13,
  VarndelTolboMeasItemPowerACReactive = 19,
  VarndelTolboMeasItemPowerACPowerFactor = 18,
  VarndelTolboMeasItemPowerACDCReal = 17,
  VarndelTolboMeasItemPowerACDCApparent = 14,
  VarndelTolboMeasItemPowerACDCReactive = 16,
  VarndelTolboMeasItemPowerACDCPowerFactor = 15,
  VarndelTolboMeasItemVoltageDC = 26,
  VarndelTolboMeasItemVoltageAC = 22,
  VarndelTolboMeasItemVoltageACDC = 23,
  VarndelTolboMeasItemVoltageAmplitudeMax = 24,
  VarndelTolboMeasItemVoltageAmplitudeMaxHold = 25,
  VarndelTolboMeasItemLTLVoltageDC = 12,
  VarndelTolboMeasItemLTLVoltageAC = 9,
  VarndelTolboMeasItemLTLVoltageACDC = 10,
  VarndelTolboMeasItemLTLVoltageAmplitudeMax = 11,
  VarndelTolboMeasItemCurrentHarmonicTHD = 7,
  VarndelTolboMeasItemVoltageHarmonicTHD = 27,
};

enum VarndelTolboMeasItemTotalEnum : int32_t {
  VarndelTolboMeasItemTotalPowerDC = 0,
  VarndelTolboMeasItemTotalPowerACReal = 1,
  VarndelTolboMeasItemTotalPowerACApparent = 2,
  VarndelTolboMeasItemTotalPowerACReactive = 3,
  VarndelTolboMeasItemTotalPowerACPowerFactor = 4,
  VarndelTolboMeasItemTotalPowerACDCReal = 5,
  VarndelTolboMeasItemTotalPowerACDCApparent = 6,
  VarndelTolboMeasItemTotalPowerACDCReactive = 7,
  VarndelTolboMeasItemTotalPowerACDCPowerFactor = 8,
};

enum VarndelTolboPhaseEnum : int32_t {
  VarndelTolboPhaseU = 0,
  VarndelTolboPhaseV = 1,
  VarndelTolboPhaseW = 2,
};

enum VarndelTolboPolarityEnum : int32_t {
  VarndelTolboPolarityNormal = 0,
  VarndelTolboPolarityInverted = 1,
};

enum VarndelTolboProgramStateEnum : int32_t {
  VarndelTolboProgramStateStop = 0,
  VarndelTolboProgramStateRun = 1,
  VarndelTolboProgramStatePause = 2,
  VarndelTolboProgramStateContinue = 3,
};

enum VarndelTolboRampEnum : int32_t {
  VarndelTolboRampOff = 0,
  VarndelTolboRampLeading = 1,
  VarndelTolboRampLagging = 2,
};

enum VarndelTolboResponseSpeedEnum : int32_t {
  VarndelTolboResponseSpeedSlow = 0,
  VarndelTolboResponseSpeedMedium = 1,
  VarndelTolboResponseSpeedFast = 2,
};

enum VarndelTolboSignalSourceEnum : int32_t {
  VarndelTolboSignalSourceExternal = 0,
  VarndelTolboSignalSourceInternalAndExternal = 1,
};

enum VarndelTolboSimulationStateEnum : int32_t {
  VarndelTolboSimulationStateStop = 0,
  VarndelTolboSimulationStateRun = 1,
};

enum VarndelTolboSoftSensTargetEnum : int32_t {
  VarndelTolboSoftSensTargetAC = 0,
  VarndelTolboSoftSensTargetDC = 1,
};

enum VarndelTolboSoftTerminalEnum : int32_t {
  VarndelTolboSoftTerminalOutput = 0,
  VarndelTolboSoftTerminalSensing = 1,
};

enum VarndelTolboSyncModeEnum : int32_t {
  VarndelTolboSyncModeLINE = 0,
  VarndelTolboSyncModeExternal = 1,
};

enum VarndelTolboTriggerSequenceGourpEnum : int32_t {
  VarndelTolboTriggerSequenceGourpTransient = 1,
  VarndelTolboTriggerSequenceGourpAcquire = 3,
  VarndelTolboTriggerSequenceGourpSimulation = 4,
  VarndelTolboTriggerSequenceGourpProgram = 0,
};

enum VarndelTolboTriggerSourceEnum : int32_t {
  VarndelTolboTriggerSourceImmediate = 0,
  VarndelTolboTriggerSourceBus = 1,
};

enum VarndelTolboVoltageCompModeEnum : int32_t {
  VarndelTolboVoltageCompModeDisabled = 0,
  VarndelTolboVoltageCompModeHard = 1,
  VarndelTolboVoltageCompModeSoft = 2,
  VarndelTolboVoltageCompModeRegAdjust = 3,
};

enum VarndelTolboVoltageTerminalModeEnum : int32_t {
  VarndelTolboVoltageTerminalModeOTerm = 0,
  VarndelTolboVoltageTerminalModeSTerm = 1,
};

enum VarndelTolboVprogramMapEnum : int32_t {
  VarndelTolboVprogramMapALL = 0,
  VarndelTolboVprogramMapACVoltage = 1,
  VarndelTolboVprogramMapDCVoltage = 2,
};

enum VarndelTolboWaveformTypeEnum : int32_t {
  VarndelTolboWaveformTypeSinusoid = 0,
  VarndelTolboWaveformTypeClip = 1,
  VarndelTolboWaveformTypeIECPclip = 2,
  VarndelTolboWaveformTypeArbitary = 3,
};

// The class measurement group. The driver never interprets its values (the
// measurement start sends no group), so only the 32-bit type is declared
// here; the class interfaces may add its named members.
enum IviACPwrMeasurementGroupEnum : int32_t {};

// The class measurement types of a single value and of an array, and the DC
// generation mode. The driver maps the measurement types to its own items
// by number (acpwr/measurement_types.cpp) and keeps the mode unread, so
// these too are the 32-bit types alone.
enum IviACPwrMeasurementTypeEnum : int32_t {};
enum IviACPwrMeasurementTypeArrayEnum : int32_t {};
enum IviACPwrDCGenerationEnum : int32_t {};

// The class waveform catalog type: handed on unread by the arbitrary
// waveform catalog query, so the 32-bit type alone.
enum IviACPwrWaveformCatalogEnum : int32_t {};
