// The attribute functions by name as published: the name after vatolbo_Get
// and vatolbo_Set, the attribute id, the C type, whether the selector is
// passed on, and which of the two functions exist.
#pragma once

#include <string_view>

#include "include/vatolbo.h"
#include "ivic/attribute_row.h"

// A constant table with no code to run: each row ties the common part of a getter's and setter's
// name to the attribute they work on, and the row type gives the columns their meaning. Rows fill
// the fields by position, so reordering fields or inserting one shifts the values of every row,
// and the three adjacent flags would swap without a compile error. The array is inline constexpr,
// so sources that include the header share one array, usable at compile time. Rows run
// alphabetically with case ignored, so EnableRegister follows Enabled3. A byte-wise comparison
// would put it before Enabled, so a binary search with plain string comparison could miss rows.
struct ExpectedFunctionByName {
  // Holds only the middle of the C name, with neither the prefix nor Get or Set: "T1Phase" stands
  // for vatolbo_GetT1Phase and vatolbo_SetT1Phase. It views a string literal, which lives as long
  // as the program, so the row owns nothing and can be copied freely. A trailing digit is part of
  // the name and makes a different row: Condition is 1150016 and Condition2 is 1150021.
  std::string_view name;
  // Written as a plain number and not through a constant of the C header, so a constant changed
  // there leaves the row as it is and the two can be compared. No id occurs twice. The ids run
  // from 1150002 to 1150123 with gaps, such as 1150015 and 1150020, and do not follow the row
  // order, so an id can't be worked out from a row's position or its neighbour's id.
  ViAttr id;
  // One type serves both directions, so a row can't describe a getter and a setter of different
  // types. The rows use Boolean, Int32, Int64 and Real64. Int64 is easily missed among the many
  // Int32 rows: it belongs to EndPosition, Loop, RepeatCount and StartPosition.
  AttributeType type;
  // Set for each row on its own, since similar names differ: NegativeTransition and
  // NegativeTransition2 have true, NegativeTransition3 to NegativeTransition5 have false. Likewise
  // CurrentLimit2 has true and CurrentLimitBehavior false.
  bool selector;
  // False only for ExecuteState and State, which can be written but not read by name. Every row
  // has at least one of this flag and the next true, so no row names an attribute without a
  // function.
  bool get;
  // False for the read-only rows: the Condition, ConditionRegister, EventRegister and Summary
  // families and DataType. The enable and transition rows beside them keep true, so a
  // register-like name alone doesn't mean read-only.
  bool set;
};

namespace expected_functions_by_name {
using T = AttributeType;

// clang-format off
inline constexpr ExpectedFunctionByName kAll[] = {
    {"AcCouplingState", 1150120, T::Boolean, false, true, true},
    {"AdjustVoltageTerminalMode", 1150121, T::Int32, false, true, true},
    {"AverageCount", 1150002, T::Int32, false, true, true},
    {"Condition", 1150016, T::Int32, true, true, false},
    {"Condition2", 1150021, T::Int32, true, true, false},
    {"ConditionRegister", 1150063, T::Int32, false, true, false},
    {"ConditionRegister2", 1150067, T::Int32, false, true, false},
    {"ConditionRegister3", 1150070, T::Int32, false, true, false},
    {"ConditionRegister4", 1150101, T::Int32, false, true, false},
    {"ConditionRegister5", 1150106, T::Int32, false, true, false},
    {"CurrentLimit2", 1150007, T::Real64, true, true, true},
    {"CurrentLimitBehavior", 1150003, T::Int32, false, true, true},
    {"CurrentLimitTripDelay", 1150078, T::Real64, false, true, true},
    {"CurrentPeakLower", 1150008, T::Real64, true, true, true},
    {"CurrentPeakUpper", 1150009, T::Real64, true, true, true},
    {"DataType", 1150074, T::Int32, true, true, false},
    {"EditImpState", 1150049, T::Boolean, true, true, true},
    {"Enable", 1150017, T::Int32, true, true, true},
    {"Enable2", 1150022, T::Int32, true, true, true},
    {"Enabled", 1150004, T::Boolean, false, true, true},
    {"Enabled2", 1150006, T::Boolean, false, true, true},
    {"Enabled3", 1150034, T::Boolean, false, true, true},
    {"EnableRegister", 1150064, T::Int32, false, true, true},
    {"EnableRegister2", 1150065, T::Int32, false, true, true},
    {"EnableRegister3", 1150068, T::Int32, false, true, true},
    {"EnableRegister4", 1150071, T::Int32, false, true, true},
    {"EnableRegister5", 1150102, T::Int32, false, true, true},
    {"EnableRegister6", 1150108, T::Int32, false, true, true},
    {"EndPosition", 1150045, T::Int64, false, true, true},
    {"EventRegister", 1150066, T::Int32, false, true, false},
    {"EventRegister2", 1150069, T::Int32, false, true, false},
    {"EventRegister3", 1150072, T::Int32, false, true, false},
    {"EventRegister4", 1150100, T::Int32, false, true, false},
    {"EventRegister5", 1150107, T::Int32, false, true, false},
    {"ExecuteState", 1150062, T::Int32, false, false, true},
    {"FallEnabled", 1150037, T::Boolean, false, true, true},
    {"FallTime", 1150036, T::Real64, false, true, true},
    {"Frequency2", 1150005, T::Real64, false, true, true},
    {"FrequencyTrigger", 1150041, T::Real64, false, true, true},
    {"FunctionBank", 1150123, T::Int32, true, true, true},
    {"ImpedanceReac", 1150010, T::Real64, true, true, true},
    {"ImpedanceReal", 1150011, T::Real64, true, true, true},
    {"Loop", 1150046, T::Int64, false, true, true},
    {"NegativeTransition", 1150018, T::Int32, true, true, true},
    {"NegativeTransition2", 1150023, T::Int32, true, true, true},
    {"NegativeTransition3", 1150103, T::Int32, false, true, true},
    {"NegativeTransition4", 1150109, T::Int32, false, true, true},
    {"NegativeTransition5", 1150111, T::Int32, false, true, true},
    {"OffEnabled", 1150030, T::Boolean, false, true, true},
    {"OffLevel", 1150031, T::Real64, false, true, true},
    {"OnEnabled", 1150032, T::Boolean, false, true, true},
    {"OnLevel", 1150033, T::Real64, false, true, true},
    {"Ovp", 1150012, T::Real64, false, true, true},
    {"PeakHoldTime", 1150029, T::Real64, false, true, true},
    {"Polarity", 1150050, T::Int32, false, true, true},
    {"PositiveTransition", 1150019, T::Int32, true, true, true},
    {"PositiveTransition2", 1150024, T::Int32, true, true, true},
    {"PositiveTransition3", 1150104, T::Int32, false, true, true},
    {"PositiveTransition4", 1150110, T::Int32, false, true, true},
    {"PositiveTransition5", 1150112, T::Int32, false, true, true},
    {"RepeatCount", 1150051, T::Int64, false, true, true},
    {"RiseTime", 1150035, T::Real64, false, true, true},
    {"StartPosition", 1150047, T::Int64, false, true, true},
    {"State", 1150075, T::Int32, false, false, true},
    {"Summary1", 1150113, T::Int32, false, true, false},
    {"Summary2", 1150114, T::Int32, false, true, false},
    {"Summary3", 1150115, T::Int32, false, true, false},
    {"Summary4", 1150116, T::Int32, false, true, false},
    {"Summary5", 1150117, T::Int32, false, true, false},
    {"Summary6", 1150118, T::Int32, false, true, false},
    {"SyncEnabled", 1150038, T::Boolean, false, true, true},
    {"SyncMode", 1150040, T::Int32, false, true, true},
    {"SyncPhaseDelay", 1150039, T::Real64, false, true, true},
    {"T1Phase", 1150052, T::Real64, false, true, true},
    {"T1PhaseState", 1150053, T::Boolean, false, true, true},
    {"T1Time", 1150054, T::Real64, false, true, true},
    {"T2Time", 1150055, T::Real64, false, true, true},
    {"T3Time", 1150056, T::Real64, false, true, true},
    {"T3Voltage", 1150057, T::Real64, false, true, true},
    {"T4Time", 1150058, T::Real64, false, true, true},
    {"T5Cycle", 1150059, T::Real64, false, true, true},
    {"T5CycleState", 1150060, T::Boolean, false, true, true},
    {"T5Time", 1150061, T::Real64, false, true, true},
    {"TriggerAcquireSource", 1150042, T::Int32, false, true, true},
    {"TriggeredVoltageLevel", 1150013, T::Real64, true, true, true},
    {"TriggerTransitionSource", 1150043, T::Int32, false, true, true},
    {"Uvp", 1150028, T::Real64, false, true, true},
    {"VoltageAverageCount", 1150076, T::Int32, false, true, true},
    {"VoltageCompMode", 1150079, T::Int32, false, true, true},
    {"VoltageCompRegAdjust", 1150080, T::Real64, false, true, true},
    {"VoltageCompSoftControl", 1150081, T::Int32, false, true, true},
    {"VoltageCompSoftTerminal", 1150082, T::Int32, false, true, true},
    {"VoltageExtInpExtdcAperture", 1150083, T::Real64, false, true, true},
    {"VoltageExtInpExtdcSignalSource", 1150119, T::Int32, false, true, true},
    {"VoltageExtInpFuncMode", 1150084, T::Int32, false, true, true},
    {"VoltageExtInpvProgMap", 1150085, T::Int32, false, true, true},
    {"VoltageLevel2", 1150014, T::Real64, true, true, true},
    {"VoltageLimitLower", 1150086, T::Real64, false, true, true},
    {"VoltageLimitUpper", 1150087, T::Real64, false, true, true},
    {"VoltageltLine", 1150088, T::Real64, false, true, true},
    {"VoltageOffset", 1150089, T::Real64, true, true, true},
    {"VoltageOffsetLimitLower", 1150091, T::Real64, false, true, true},
    {"VoltageOffsetLimitUpper", 1150092, T::Real64, false, true, true},
    {"VoltageOffsetltLine", 1150093, T::Real64, false, true, true},
    {"VoltageOffsetTriggered2", 1150095, T::Real64, true, true, true},
    {"VoltagePeakHoldTime", 1150077, T::Real64, false, true, true},
    {"VoltageProtectionLowerState", 1150098, T::Boolean, false, true, true},
    {"VoltageProtectionPeakLower", 1150096, T::Real64, false, true, true},
    {"VoltageProtectionPeakUpper", 1150097, T::Real64, false, true, true},
    {"VoltageRange2", 1150044, T::Real64, false, true, true},
    {"VoltageResponse", 1150099, T::Int32, false, true, true},
    {"Wiring", 1150122, T::Int32, false, true, true},
};
// clang-format on
}  // namespace expected_functions_by_name
