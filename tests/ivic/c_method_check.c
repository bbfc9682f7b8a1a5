/* The driver method functions of the public header from C (C99, pedantic):
 * every one is called on a simulated session through the shared library,
 * with every pointer given, so none may answer a null-pointer refusal.
 * Exit status 0 when every check holds. */
#include <stdio.h>
#include <string.h>

#include "vatolbo.h"

/* Called and the closing checks of main add to this count, and it is read only at the end, so one
   failed check does not keep the later ones from running. */
static int failures = 0;

/* The driver call is evaluated as the argument, so it has already returned when its status is
   judged here. Only the two argument refusals count as failures; any other status passes, an error
   included, so a pass does not show that the function did its work. The cast gives %X the unsigned
   type it requires, and a negative status prints as its bit pattern: -1 would show as 0xFFFFFFFF. */
static void Called(ViStatus status, const char* function) {
  if (status == VATOLBO_ERROR_NULL_POINTER || status == VATOLBO_ERROR_INVALID_VALUE) {
    printf("FAILED: vatolbo_%s answered 0x%08X\n", function, (unsigned int)status);
    ++failures;
  }
}

/* One session and one set of variables serve the whole run. Each call may overwrite what an
   earlier one stored, so no output is looked at until the step name is read again near the end. */
int main(void) {
  ViSession vi = VI_NULL;
  ViReal64 real = 0;
  /* The calls that fill reals or longs pass 4 as the array size. Shrinking either array without
     changing those arguments would let the library write past its end. */
  ViReal64 reals[4];
  ViInt32 long32 = 0;
  ViInt32 longs[4];
  ViInt16 short16 = 0;
  ViInt64 long64 = 0;
  ViBoolean flag = VI_FALSE;
  /* Must stay an array in this function: the last name check takes its size with sizeof, which
     would give the size of a pointer if text became one. */
  ViChar text[VATOLBO_TEXT_BUFFER_SIZE];
  /* Four characters with no terminating null, so the length always has to travel beside the array
     and it must not be handed to a string function. */
  ViByte bytes[4] = {'*', 'C', 'L', 'S'};

  /* Nothing below can run without a session, so this failure ends the program at once instead of
     being counted. Simulation is what lets the check run with no instrument at the address. */
  if (vatolbo_InitWithOptions("GPIB0::1::INSTR", VI_FALSE, VI_FALSE, "Simulate=true", &vi) != VI_SUCCESS) {
    printf("FAILED: InitWithOptions\n");
    return 1;
  }
  Called(vatolbo_QueryReactives(vi, 4, reals, &long32), "QueryReactives");
  /* Both results go to the same variable, which is enough here: the pointers only have to be
     non-null and of the right type, and the values are not compared. */
  Called(vatolbo_QueryReactivesMinMax(vi, &real, &real), "QueryReactivesMinMax");
  Called(vatolbo_QueryReals(vi, 4, reals, &long32), "QueryReals");
  Called(vatolbo_QueryRealsMinMax(vi, &real, &real), "QueryRealsMinMax");
  Called(vatolbo_Reactives(vi, 1.0, 1.0, 1.0), "Reactives");
  Called(vatolbo_Reals(vi, 1.0, 1.0, 1.0), "Reals");
  Called(vatolbo_ClearCurrentPeakHold(vi), "ClearCurrentPeakHold");
  Called(vatolbo_ClearOutputProtection(vi), "ClearOutputProtection");
  Called(vatolbo_ClearPeakVoltageHoldTime(vi), "ClearPeakVoltageHoldTime");
  Called(vatolbo_InitiateMeasurement2(vi), "InitiateMeasurement2");
  Called(vatolbo_InitiateProgram2(vi), "InitiateProgram2");
  Called(vatolbo_InitiateSimulation(vi), "InitiateSimulation");
  Called(vatolbo_InitiateTransition(vi), "InitiateTransition");
  Called(vatolbo_FetchTotal(vi, 0, &real), "FetchTotal");
  Called(vatolbo_MeasureTotal(vi, 0, &real), "MeasureTotal");
  Called(vatolbo_QueryCurrentLimitMinMax(vi, &real, &real), "QueryCurrentLimitMinMax");
  Called(vatolbo_QueryFrequencyMinMax(vi, &real, &real), "QueryFrequencyMinMax");
  Called(vatolbo_QueryVoltageLevelMinMax(vi, &real, &real), "QueryVoltageLevelMinMax");
  Called(vatolbo_QueryVoltageExtInpExtDCAdjustGain(vi, 0, &real), "QueryVoltageExtInpExtDCAdjustGain");
  Called(vatolbo_QueryVoltageExtInpExtDCAdjustOffset(vi, 0, &real), "QueryVoltageExtInpExtDCAdjustOffset");
  Called(vatolbo_QueryVoltageExtInpExtDCSignalPol(vi, 0, &long32), "QueryVoltageExtInpExtDCSignalPol");
  Called(vatolbo_QueryVoltageExtInpExtDCSignalSource(vi, &long32), "QueryVoltageExtInpExtDCSignalSource");
  Called(vatolbo_QueryVoltageExtInpVProgAdjGain(vi, 0, &real), "QueryVoltageExtInpVProgAdjGain");
  Called(vatolbo_QueryVoltageExtInpVProgAdjOffset(vi, 0, &real), "QueryVoltageExtInpVProgAdjOffset");
  Called(vatolbo_QueryVoltageExtInpVProgState(vi, 0, &flag), "QueryVoltageExtInpVProgState");
  Called(vatolbo_VoltageExtInpExtDCAdjustGain(vi, 0, 1.0), "VoltageExtInpExtDCAdjustGain");
  Called(vatolbo_VoltageExtInpExtDCAdjustOffset(vi, 0, 1.0), "VoltageExtInpExtDCAdjustOffset");
  Called(vatolbo_VoltageExtInpExtDCSignalPol(vi, 0, 0), "VoltageExtInpExtDCSignalPol");
  Called(vatolbo_VoltageExtInpVProgAdjGain(vi, 0, 1.0), "VoltageExtInpVProgAdjGain");
  Called(vatolbo_VoltageExtInpVProgAdjOffset(vi, 0, 1.0), "VoltageExtInpVProgAdjOffset");
  Called(vatolbo_VoltageExtInpVProgState(vi, 0, VI_TRUE), "VoltageExtInpVProgState");
  Called(vatolbo_ConfigureExternalSync(vi, VI_TRUE, 1.0), "ConfigureExternalSync");
  Called(vatolbo_ConfigureFrequency(vi, 50.0), "ConfigureFrequency");
  Called(vatolbo_ConfigureFrequencyRange(vi, 5000.0), "ConfigureFrequencyRange");
  /* The 4 is the room offered for the name, less than text really has, so the library is told a
     smaller limit than the true one and cannot overrun the buffer. */
  Called(vatolbo_GetOutputPhaseName(vi, 1, 4, text), "GetOutputPhaseName");
  Called(vatolbo_InitiateMeasurement(vi, 0), "InitiateMeasurement");
  Called(vatolbo_QueryFrequencyRangeCapabilities(vi, 0, &real, &real), "QueryFrequencyRangeCapabilities");
  Called(vatolbo_ConfigureCurrentLimit(vi, "OutputPhase1", 1.0), "ConfigureCurrentLimit");
  Called(vatolbo_ConfigureCurrentProtection(vi, "OutputPhase1", VI_TRUE, 1.0, 1.0), "ConfigureCurrentProtection");
  Called(vatolbo_ConfigureOutputEnabled(vi, "OutputPhase1", VI_TRUE), "ConfigureOutputEnabled");
  Called(vatolbo_ConfigureOutputImpedance(vi, "OutputPhase1", VI_TRUE, 1.0, 1.0), "ConfigureOutputImpedance");
  Called(vatolbo_ConfigureVoltageLevel(vi, "OutputPhase1", 1.0), "ConfigureVoltageLevel");
  Called(vatolbo_ConfigureVoltageProtection(vi, "OutputPhase1", VI_TRUE, VI_TRUE, 1.0, 1.0), "ConfigureVoltageProtection");
  Called(vatolbo_ConfigureVoltageRange(vi, "OutputPhase1", 1.0), "ConfigureVoltageRange");
  Called(vatolbo_ResetCurrentProtection(vi, "OutputPhase1"), "ResetCurrentProtection");
  Called(vatolbo_ResetVoltageProtection(vi, "OutputPhase1"), "ResetVoltageProtection");
  Called(vatolbo_FetchMeasurement(vi, "OutputPhase1", 0, &real), "FetchMeasurement");
  Called(vatolbo_FetchMeasurementArray(vi, "OutputPhase1", 0, 4, reals, &long32), "FetchMeasurementArray");
  Called(vatolbo_QueryCurrentProtectionTripped(vi, "OutputPhase1", &flag), "QueryCurrentProtectionTripped");
  Called(vatolbo_QueryOutputImpedanceCapabilities(vi, "OutputPhase1", &real, &real, &real, &real), "QueryOutputImpedanceCapabilities");
  Called(vatolbo_QueryVoltageProtectionTripped(vi, "OutputPhase1", &flag), "QueryVoltageProtectionTripped");
  Called(vatolbo_QueryVoltageRangeCapabilities(vi, "OutputPhase1", 0, "", &real, &real), "QueryVoltageRangeCapabilities");
  Called(vatolbo_Fetch(vi, "OutputPhase1", 0, 4, reals, &long32), "Fetch");
  Called(vatolbo_FetchArray(vi, "OutputPhase1", 0, 4, reals, &long32), "FetchArray");
  Called(vatolbo_Measure(vi, "OutputPhase1", 0, 4, reals, &long32), "Measure");
  Called(vatolbo_MeasureArray(vi, "OutputPhase1", 0, 4, reals, &long32), "MeasureArray");
  Called(vatolbo_Clear(vi), "Clear");
  Called(vatolbo_InitiateProgram(vi), "InitiateProgram");
  Called(vatolbo_QueryExecutionState(vi, &long32, &real, &long32, &long32), "QueryExecutionState");
  /* "Step0" takes 6 bytes with its terminator, so 4 is too little for the whole name. Called
     accepts whatever status reports that, as long as it is not one of the two refusals; the full
     name is checked after the calls. */
  Called(vatolbo_GetStepName(vi, 1, 4, text), "GetStepName");
  /* The step edited and queried from here on is the one the closing check expects at index 1, so
     the two names have to change together. */
  Called(vatolbo_EditFuncBank(vi, "Step0", 0, 0), "EditFuncBank");
  Called(vatolbo_EditImpReactive(vi, "Step0", 1.0, 0), "EditImpReactive");
  Called(vatolbo_EditImpReal(vi, "Step0", 1.0, 0), "EditImpReal");
  Called(vatolbo_EditJump(vi, "Step0", VI_TRUE, 0, 0), "EditJump");
  Called(vatolbo_EditPhaseRamp(vi, "Step0", 0, 0, 0), "EditPhaseRamp");
  Called(vatolbo_EditPhaseStart(vi, "Step0", VI_TRUE, 1.0, VI_TRUE), "EditPhaseStart");
  Called(vatolbo_EditPhaseStop(vi, "Step0", VI_TRUE, 1.0), "EditPhaseStop");
  Called(vatolbo_EditPhaseUOffset(vi, "Step0", VI_TRUE, 1.0), "EditPhaseUOffset");
  Called(vatolbo_EditPhaseUVDifference(vi, "Step0", VI_TRUE, 1.0), "EditPhaseUVDifference");
  Called(vatolbo_EditPhaseUWDifference(vi, "Step0", VI_TRUE, 1.0), "EditPhaseUWDifference");
  Called(vatolbo_EditVolt(vi, "Step0", 1.0, 0), "EditVolt");
  Called(vatolbo_EditVoltOffset(vi, "Step0", 1.0, 0), "EditVoltOffset");
  Called(vatolbo_QueryEditFuncBank(vi, "Step0", 0, &short16), "QueryEditFuncBank");
  Called(vatolbo_QueryEditImpReactive(vi, "Step0", 0, &real), "QueryEditImpReactive");
  Called(vatolbo_QueryEditImpReal(vi, "Step0", 0, &real), "QueryEditImpReal");
  Called(vatolbo_QueryEditJump(vi, "Step0", &flag, &long64, &long64), "QueryEditJump");
  Called(vatolbo_QueryEditPhaseRamp(vi, "Step0", 4, longs, &long32), "QueryEditPhaseRamp");
  Called(vatolbo_QueryEditVolt(vi, "Step0", &real), "QueryEditVolt");
  Called(vatolbo_QueryEditVoltOffset(vi, "Step0", &real), "QueryEditVoltOffset");
  Called(vatolbo_Initiate(vi), "Initiate");
  Called(vatolbo_QueryExecutionState2(vi, &long32, &long32), "QueryExecutionState2");
  /* Comes between the two initiations, so that the second does not follow directly on the first. */
  Called(vatolbo_Abort(vi), "Abort");
  Called(vatolbo_Initiate2(vi, 0), "Initiate2");
  Called(vatolbo_SendSoftwareTrigger(vi), "SendSoftwareTrigger");
  Called(vatolbo_GetWaveformBankName(vi, 1, 4, text), "GetWaveformBankName");
  Called(vatolbo_ConfigureDataPoint(vi, "Bank0", 0, 0), "ConfigureDataPoint");
  Called(vatolbo_ConfigureIECPClip(vi, "Bank0", 1.0), "ConfigureIECPClip");
  Called(vatolbo_ConfigurePeakClip(vi, "Bank0", 1.0), "ConfigurePeakClip");
  /* A single ViInt16 stands in for an array of one element, so the size has to stay 1 here and in
     QueryUserData below. */
  Called(vatolbo_ConfigureUserData(vi, "Bank0", 1, &short16), "ConfigureUserData");
  Called(vatolbo_ResetToSinusoid(vi, "Bank0"), "ResetToSinusoid");
  Called(vatolbo_QueryDataPoint(vi, "Bank0", 0.0, &real), "QueryDataPoint");
  Called(vatolbo_QueryIECPClip(vi, "Bank0", &real), "QueryIECPClip");
  Called(vatolbo_QueryPeakClip(vi, "Bank0", &real), "QueryPeakClip");
  Called(vatolbo_QueryUserData(vi, "Bank0", 1, &short16, &long32), "QueryUserData");
  Called(vatolbo_Clear2(vi), "Clear2");
  Called(vatolbo_Preset(vi), "Preset");
  Called(vatolbo_ChangeWiring(vi, 0), "ChangeWiring");
  Called(vatolbo_viWrite(vi, 4, bytes, &long64), "viWrite");
  /* Reads into the array that was just written, so the command bytes may be gone afterwards. The
     limit of 4 fills the array exactly and leaves no room for a terminator. */
  Called(vatolbo_viRead(vi, 4, bytes, &long64), "viRead");

  /* The one place where an output is compared. The status is tested first, so after a failed call
     the text left by earlier calls is not mistaken for an answer. The cast is needed because
     sizeof yields a size_t while the parameter is a ViInt32. */
  if (vatolbo_GetStepName(vi, 1, (ViInt32)sizeof text, text) != VI_SUCCESS || strcmp(text, "Step0") != 0) {
    printf("FAILED: GetStepName\n");
    ++failures;
  }
  /* Has to come last, since the calls above all use the session. Unlike Called, this check accepts
     nothing but success. */
  if (vatolbo_close(vi) != VI_SUCCESS) {
    printf("FAILED: close\n");
    ++failures;
  }
  /* The count is reduced to 0 or 1 because a process exit status keeps only its low eight bits on
     POSIX systems: 256 failures returned as they are would read as success. */
  return failures == 0 ? 0 : 1;
}
