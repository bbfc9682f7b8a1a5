// The instrument's command vocabulary as the tests expect it: every enum type
// with the member keys that use it and their (value, token) rows. Groups of one
// type stand in the order in which the type's table compares its keys.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vocabulary_oracle {

using Rows = std::vector<std::pair<int32_t, const char*>>;

// One set of rows and the member keys that share it. The tests ask for a converter by typeName and
// each key in turn and hold all rows against it. A type whose members use different tokens has
// several groups: VARIANT_BOOL has four and VarndelTolboPhaseEnum six.
struct Group {
  // Repeated in each group of the type. The first group with a given name supplies the converter
  // that the empty key must select, so moving groups of one type changes what the tests expect.
  const char* typeName;
  // Written as interface, dot, member, without get_ or put_. A key may stand under two types, as
  // VoltageExtInpVProgState does under VARIANT_BOOL and VarndelTolboChannelEnum, but each pair of
  // type and key must have a converter object of its own.
  std::vector<const char*> keys;
  // The order counts when a token occurs twice: writing takes the token of the value's row,
  // reading gives the value of the last row with that token.
  Rows rows;
  // The length of the longest token without a terminator, and 0 when there are no rows.
  // CURR:AMPL:MAX:HOLD gives 18. Update it together with the rows.
  int maxLength;
};

// Both 1 and -1 write "1", so callers may pass either form of true. The -1 row must stay after the
// 1 row: "1" then reads back as -1, which is VARIANT_TRUE.
inline const Rows kPlain = {{1, "1"}, {-1, "1"}, {0, "0"}};
// Enum values count from 0 and the instrument's phases from 1, so value 2 is written as "3".
inline const Rows kPhaseNumber = {{0, "1"}, {1, "2"}, {2, "3"}};
// The same phases in list form: value 0 becomes "(@1)", four characters instead of one.
inline const Rows kPhaseList = {{0, "(@1)"}, {1, "(@2)"}, {2, "(@3)"}};
// The comma is part of the token, both in the command and in the reply that reads back, which
// makes the length 5. EditFuncBank uses the form without it, so the two lists cannot be swapped.
inline const Rows kPhaseCommaList = {{0, ",(@1)"}, {1, ",(@2)"}, {2, ",(@3)"}};

// Returns the one table that all vocabulary tests walk. It is filled on the first call and lives
// until the program ends, so references to groups and rows stay valid between loops.
inline const std::vector<Group>& Groups() {
  // Some entries break the usual pattern. PhaseControl.OnEnabled is inverted, so true writes "0"
  // and "0" reads as -1. ExternalSync.Locked uses EXT and LINE instead of digits. The measurement
  // items cover 0 to 27 without a gap but are not in order of value, and the trigger sequences
  // have no value 2. The last group has no rows, so loops over rows pass it by and it has a test
  // of its own.
  static const std::vector<Group> groups = {
      {"VARIANT_BOOL",
       {"IVarndelTolboOutputPhases.VoltageExtInpVProgState", "IVarndelTolboOutputPhases.QueryVoltageExtInpVProgState",
        "IVarndelTolboOutputPhases.Enabled", "IVarndelTolboOutputPhases.SyncEnabled",
        "IVarndelTolboOutputPhases.VoltageProtectionLowerState", "IVarndelTolboOutputPhasesImpedance.Enabled",
        "IVarndelTolboOutputPhasesPhaseControl.OffEnabled"},
       kPlain, 1},
      {"VARIANT_BOOL", {"IVarndelTolboOutputPhasesPhaseControl.OnEnabled"}, {{1, "0"}, {-1, "0"}, {0, "1"}}, 1},
      {"VARIANT_BOOL",
       {"IVarndelTolboOutputPhasesSoftStart.RiseEnabled", "IVarndelTolboOutputPhasesSoftStart.FallEnabled",
        "IVarndelTolboStep.EditPhaseStart", "IVarndelTolboStep.EditPhaseUOffset",
        "IVarndelTolboStep.EditPhaseUVDifference", "IVarndelTolboStep.EditPhaseUWDifference",
        "IVarndelTolboStep.EditJump", "IVarndelTolboStep.EditPhaseStop", "IVarndelTolboStep.EditImpState",
        "IVarndelTolboSimulation.T1PhaseState", "IVarndelTolboSimulation.T5CycleState",
        "IVarndelTolboSystemConfiguration.ACCouplingState", "IIviACPwrOutputPhase.Enabled",
        "IIviACPwrImpedance.Configure", "IIviACPwrImpedance.Enabled", "IIviACPwrCurrentProtection.Configure",
        "IIviACPwrCurrentProtection.Enabled", "IIviACPwrCurrentProtection.Tripped",
        "IIviACPwrVoltageProtection.Configure", "IIviACPwrVoltageProtection.UnderEnabled",
        "IIviACPwrExternalSync.Configure", "IIviACPwrExternalSync.Enabled"},
       kPlain, 1},
      {"VARIANT_BOOL", {"IIviACPwrExternalSync.Locked"}, {{1, "EXT"}, {-1, "EXT"}, {0, "LINE"}}, 4},
      {"VarndelTolboMeasItemEnum",
       {"IVarndelTolboOutputPhase.Fetch", "IVarndelTolboOutputPhase.Measure"},
       {{0, "ALL"},           {1, "CURR:AC"},        {2, "CURR:ACDC"},          {3, "CURR:AMPL:MAX"},
        {4, "CURR:AMPL:MAX:HOLD"}, {5, "CURR:CRES"}, {6, "CURR"},               {8, "FREQ"},
        {21, "POW"},          {20, "POW:AC"},        {13, "POW:AC:APP"},        {19, "POW:AC:REAC"},
        {18, "POW:AC:PFAC"},  {17, "POW:ACDC"},      {14, "POW:ACDC:APP"},      {16, "POW:ACDC:REAC"},
        {15, "POW:ACDC:PFAC"}, {26, "VOLT"},         {22, "VOLT:AC"},           {23, "VOLT:ACDC"},
        {24, "VOLT:AMPL:MAX"}, {25, "VOLT:AMPL:MAX:HOLD"}, {12, "LTLV:DC"},     {9, "LTLV:AC"},
        {10, "LTLV:ACDC"},    {11, "LTLV:AMPL:MAX"}, {7, "CURR:HARM:THD"},      {27, "VOLT:HARM:THD"}},
       18},
      {"VarndelTolboHarmItemEnum",
       {"IVarndelTolboOutputPhase.FetchArray", "IVarndelTolboOutputPhase.MeasureArray"},
       {{0, "CURR:HARM"}, {1, "CURR:HARM:PHAS"}, {2, "VOLT:HARM"}, {3, "VOLT:HARM:PHAS"}},
       14},
      {"VarndelTolboMeasItemTotalEnum",
       {"IVarndelTolboOutputPhases.MeasureTotal", "IVarndelTolboOutputPhases.FetchTotal"},
       {{0, "POW:TOT"}, {1, "POW:AC:TOT"}, {2, "POW:AC:APP:TOT"}, {3, "POW:AC:REAC:TOT"}, {4, "POW:AC:PFAC:TOT"},
        {5, "POW:ACDC:TOT"}, {6, "POW:ACDC:APP:TOT"}, {7, "POW:ACDC:REAC:TOT"}, {8, "POW:ACDC:PFAC:TOT"}},
       17},
      {"VarndelTolboCurrentLimitBehaviorEnum", {"IVarndelTolboOutputPhases.CurrentLimitBehavior"}, {{0, "1"}, {1, "0"}}, 1},
      {"VarndelTolboResponseSpeedEnum", {"IVarndelTolboOutputPhases.VoltageResponse"},
       {{0, "SLOW"}, {1, "MED"}, {2, "FAST"}}, 4},
      {"VarndelTolboVoltageCompModeEnum", {"IVarndelTolboOutputPhases.VoltageCompMode"},
       {{0, "DIS"}, {1, "HARD"}, {2, "SOFT"}, {3, "RADJ"}}, 4},
      {"VarndelTolboSoftSensTargetEnum", {"IVarndelTolboOutputPhases.VoltageCompSoftControl"}, {{0, "AC"}, {1, "DC"}}, 2},
      {"VarndelTolboSoftTerminalEnum", {"IVarndelTolboOutputPhases.VoltageCompSoftTerminal"},
       {{0, "OUTP"}, {1, "SENS"}}, 4},
      {"VarndelTolboSyncModeEnum", {"IVarndelTolboOutputPhases.SyncMode"}, {{0, "LINE"}, {1, "EXT"}}, 4},
      {"VarndelTolboTriggerSourceEnum",
       {"IVarndelTolboOutputPhases.TriggerAcquireSource", "IVarndelTolboOutputPhases.TriggerTransitionSource"},
       {{0, "IMM"}, {1, "BUS"}}, 3},
      {"VarndelTolboChannelEnum",
       {"IVarndelTolboOutputPhases.VoltageExtInpExtDCSignalPol",
        "IVarndelTolboOutputPhases.QueryVoltageExtInpExtDCSignalPol",
        "IVarndelTolboOutputPhases.VoltageExtInpVProgAdjGain", "IVarndelTolboOutputPhases.QueryVoltageExtInpVProgAdjGain",
        "IVarndelTolboOutputPhases.VoltageExtInpVProgAdjOffset",
        "IVarndelTolboOutputPhases.QueryVoltageExtInpVProgAdjOffset",
        "IVarndelTolboOutputPhases.VoltageExtInpVProgState",
        "IVarndelTolboOutputPhases.QueryVoltageExtInpExtDCAdjustGain",
        "IVarndelTolboOutputPhases.QueryVoltageExtInpExtDCAdjustOffset",
        "IVarndelTolboOutputPhases.VoltageExtInpExtDCAdjustGain",
        "IVarndelTolboOutputPhases.VoltageExtInpExtDCAdjustOffset",
        "IVarndelTolboOutputPhases.QueryVoltageExtInpVProgState"},
       {{0, "0"}, {1, "1"}, {2, "2"}}, 1},
      {"VarndelTolboSignalSourceEnum",
       {"IVarndelTolboOutputPhases.QueryVoltageExtInpExtDCSignalSource",
        "IVarndelTolboOutputPhases.VoltageExtInpExtDCSignalSource"},
       {{0, "EXT"}, {1, "INT_EXT"}}, 7},
      {"VarndelTolboFunctionModeEnum", {"IVarndelTolboOutputPhases.VoltageExtInpFuncMode"},
       {{0, "OFF"}, {1, "EXTDC"}, {2, "VPR"}}, 5},
      {"VarndelTolboVprogramMapEnum", {"IVarndelTolboOutputPhases.VoltageExtInpVProgMap"},
       {{0, "ALL"}, {1, "ACV"}, {2, "DCV"}}, 3},
      {"VarndelTolboPolarityEnum",
       {"IVarndelTolboOutputPhases.VoltageExtInpExtDCSignalPol",
        "IVarndelTolboOutputPhases.QueryVoltageExtInpExtDCSignalPol", "IVarndelTolboSimulation.Polarity"},
       {{0, "NORM"}, {1, "INV"}}, 4},
      {"VarndelTolboPhaseEnum", {"IVarndelTolboStep.EditVolt", "IVarndelTolboStep.EditVoltOffset"}, kPhaseNumber, 1},
      {"VarndelTolboPhaseEnum", {"IVarndelTolboStep.EditFuncBank"}, kPhaseList, 4},
      {"VarndelTolboPhaseEnum", {"IVarndelTolboStep.QueryEditFuncBank"}, kPhaseNumber, 1},
      {"VarndelTolboPhaseEnum", {"IVarndelTolboStep.EditImpReactive"}, kPhaseCommaList, 5},
      {"VarndelTolboPhaseEnum", {"IVarndelTolboStep.QueryEditImpReactive"}, kPhaseNumber, 1},
      {"VarndelTolboPhaseEnum", {"IVarndelTolboStep.EditImpReal", "IVarndelTolboStep.QueryEditImpReal"},
       kPhaseCommaList, 5},
      {"VarndelTolboRampEnum", {"IVarndelTolboStep.EditPhaseRamp", "IVarndelTolboStep.QueryEditPhaseRamp"},
       {{0, "OFF"}, {1, "LEAD"}, {2, "LAG"}}, 4},
      {"VarndelTolboProgramStateEnum", {"IVarndelTolboProgram.State"},
       {{0, "STOP"}, {1, "RUN"}, {2, "PAUS"}, {3, "CONT"}}, 4},
      {"VarndelTolboSimulationStateEnum", {"IVarndelTolboSimulation.ExecuteState"}, {{0, "STOP"}, {1, "RUN"}}, 4},
      {"VarndelTolboTriggerSequenceGourpEnum", {"IVarndelTolboTrigger.Initiate"},
       {{1, "TRAN"}, {3, "ACQ"}, {4, "SIM"}, {0, "PROG"}}, 4},
      {"VarndelTolboWaveformTypeEnum", {"IVarndelTolboWaveformBank.DataType"},
       {{0, "SIN"}, {1, "CLIP"}, {2, "IECP"}, {3, "ARB"}}, 4},
      {"VarndelTolboVoltageTerminalModeEnum", {"IVarndelTolboSystemConfiguration.AdjustVoltageTerminalMode"},
       {{0, "OTERM"}, {1, "STERM"}}, 5},
      {"IviACPwrMeasurementGroupEnum", {"IIviACPwrOutputPhases.InitiateMeasurement"}, {}, 0},
  };
  return groups;
}

}  // namespace vocabulary_oracle
